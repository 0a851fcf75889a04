#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// One item as offered for translation.
struct SourceEntry {
    std::int32_t index = 0;
    std::int32_t offset = 0;
    std::int32_t position = 0;
    std::int32_t size = 0;
    std::u16string text;  // decoded from the container's code page
    // Its translation so far (msgstr, the CSV "translation" column); empty for none yet.
    std::u16string translation;
};

// One entry read back from a translation file.
struct TranslationEntry {
    std::string key;  // the item index as written (PO msgctxt, CSV "index" column), UTF-8
    std::u16string translation;
    bool fuzzy = false;
    long line = 0;  // where the entry starts in its file, from 1
};

// A translation file that cannot be read. what() holds one line per problem, each starting
// with "FILE:LINE: ".
class TranslationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TranslationFormat { Po, Pot, Csv };

// By the file name's extension (".po", ".pot", ".csv", any case); false for any other.
bool translationFormatOf(const std::string& path, TranslationFormat& format);

// Text as UTF-8. Text decoded from a code page or read from a UTF-8 file holds no unpaired
// surrogate; one that does shows it as U+FFFD rather than losing the rest.
std::string utf8Of(std::u16string_view text);
// The same, appended to out.
void appendUtf8(std::string& out, std::u16string_view text);

// UTF-8 that a reader checked as UTF-16, into out, whose room is kept for the next text. Only
// for checked text: a bad lead byte gives U+FFFD, other faults are not looked for.
void utf16OfUtf8(std::string_view utf8, std::u16string& out);

// A number in decimal, appended to out.
void appendNumber(std::string& out, std::int64_t number);

// Bytes that stay where they are while their owner moves, so that views of them stay valid:
// a file's text that a reader hands out in pieces.
class ByteBuffer {
public:
    ByteBuffer() = default;
    // Room for size bytes, not set.
    explicit ByteBuffer(std::size_t size) : m_bytes(allocate(size)), m_size(size) {}
    explicit ByteBuffer(std::string_view copied) : ByteBuffer(copied.size()) {
        std::copy(copied.begin(), copied.end(), m_bytes.get());
    }

    char* data() { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    std::string_view view() const { return {m_bytes.get(), m_size}; }

private:
    struct Release {
        void operator()(char* bytes) const;
    };
    static std::unique_ptr<char[], Release> allocate(std::size_t size);

    std::unique_ptr<char[], Release> m_bytes;
    std::size_t m_size = 0;
};

// The whole file read straight into one buffer (no copy on the way), or
// TranslationError("Cannot open file ...") when it cannot be read.
ByteBuffer readFileBytes(const std::string& path);

}  // namespace zarn
