/*
 * Finds a translation file's format from its name, converts text between UTF-16 and UTF-8, writes
 * numbers and reads whole files into memory. Both converters first size the output for the worst
 * case, write into it in place and then cut it to what was written. A file's bytes land in a
 * ByteBuffer, whose memory comes from allocate and goes back through Release. Nothing here keeps
 * state between calls.
 */
#include "Translation.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "FileSystem.h"
#include "ResError.h"

namespace zarn {

bool translationFormatOf(const std::string& path, TranslationFormat& format) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "out.po/texts" has its dot at 3 and its
    // slash at 6, so it names no format. On false, format is left untouched.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = path.substr(dot + 1);
    // The lambda takes an unsigned char because tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "po") {
        format = TranslationFormat::Po;
    } else if (extension == "pot") {
        format = TranslationFormat::Pot;
    } else if (extension == "csv") {
        format = TranslationFormat::Csv;
    } else {
        return false;
    }
    return true;
}

std::string utf8Of(std::u16string_view text) {
    std::string utf8;
    appendUtf8(utf8, text);
    return utf8;
}

void appendUtf8(std::string& out, std::u16string_view text) {
    const auto isHigh = [](char32_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    const auto isLow = [](char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    // Room for the longest form (three bytes a unit), written in place, then cut to size.
    const std::size_t start = out.size();
    // A surrogate pair takes four bytes for two units, so three bytes a unit is enough for it too.
    // The pointer is taken after the resize, which may move the string's memory.
    out.resize(start + 3 * text.size());
    char* at = out.data() + start;
    const auto put = [&at](char32_t value) { *at++ = static_cast<char>(value); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            put(c);
            continue;
        }
        if (isHigh(c) && i + 1 < text.size() && isLow(text[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as F0 9F 98
            // 80. The ++i consumes the low half, so the loop does not meet it again as an unpaired
            // one.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t{text[++i]} - 0xDC00);
        } else if (isHigh(c) || isLow(c)) {
            c = 0xFFFD;  // an unpaired surrogate
        }
        if (c < 0x800) {
            put(0xC0 | c >> 6);
        } else if (c < 0x10000) {
            put(0xE0 | c >> 12);
            put(0x80 | (c >> 6 & 0x3F));
        } else {
            put(0xF0 | c >> 18);
            put(0x80 | (c >> 12 & 0x3F));
            put(0x80 | (c >> 6 & 0x3F));
        }
        // The last six bits end every form longer than one byte: U+00E9 becomes C3 above and A9
        // here.
        put(0x80 | (c & 0x3F));
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

void utf16OfUtf8(std::string_view utf8, std::u16string& out) {
    out.resize(utf8.size());  // never more units than bytes
    std::size_t length = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Catches stray continuation bytes, leads that UTF-8 never uses, and a sequence cut off by
        // the end of the text. Only one byte is skipped, so E2 82 at the end gives two U+FFFD.
        if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4 || i + size > utf8.size())) {
            out[length++] = u'\uFFFD';
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. E2 82 AC starts with 2 and grows to 0x82, then 0x20AC.
        char32_t c = size == 1 ? lead : lead & (0x7F >> size);
        for (std::size_t k = 1; k < size; ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += size;
        if (c >= 0x10000) {
            out[length++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[length++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[length++] = static_cast<char16_t>(c);
        }
    }
    out.resize(length);
}

void appendNumber(std::string& out, std::int64_t number) {
    // The longest 64-bit number, the lowest negative one, takes 20 characters, so to_chars cannot
    // run out of room and its error code is not looked at.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    out.append(digits, end);
}

std::unique_ptr<char[], ByteBuffer::Release> ByteBuffer::allocate(std::size_t size) {
#if defined(__linux__)
    // A large buffer lies in huge pages where the system gives them on request: a 140 MiB file
    // read into pages of 4 KiB costs 35,000 page faults, into pages of 2 MiB 70.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (size >= 2 * kHugePage) {
        // aligned_alloc wants a multiple of the alignment, so 5 MiB becomes 6 MiB here. When it
        // fails, the plain malloc below is tried.
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        if (void* bytes = std::aligned_alloc(kHugePage, rounded)) {
            madvise(bytes, rounded, MADV_HUGEPAGE);  // only a wish: small pages work as well
            return std::unique_ptr<char[], Release>(static_cast<char*>(bytes));
        }
    }
#endif
    // malloc may answer a request for 0 bytes with null, which would look like a lack of memory,
    // so at least one byte is asked for.
    void* bytes = std::malloc(std::max<std::size_t>(size, 1));
    if (bytes == nullptr) throw std::bad_alloc();
    return std::unique_ptr<char[], Release>(static_cast<char*>(bytes));
}

// free fits both malloc and aligned_alloc; the delete[] that unique_ptr would use by default fits
// neither.
void ByteBuffer::Release::operator()(char* bytes) const { std::free(bytes); }

ByteBuffer readFileBytes(const std::string& path) {
    try {
        const auto file = systemFileSystem().openRead(path);
        const std::int64_t size = file->size();
        ByteBuffer bytes(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
        // Writers are denied while the file is open, so it holds what its size says; should a
        // system give less, the buffer is cut to what was read.
        const std::size_t read = file->readAt(0, bytes.data(), bytes.size());
        if (read < bytes.size()) return ByteBuffer(bytes.view().substr(0, read));
        return bytes;
    } catch (const ResError& error) {
        // Callers then have one exception type to catch for a translation that cannot be read;
        // bad_alloc still passes through as it is.
        throw TranslationError(error.what());
    }
}

}  // namespace zarn
