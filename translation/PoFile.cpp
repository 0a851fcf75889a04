#include "PoFile.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "Placeholders.h"
#include "PoReader.h"
#include "Utf.h"

namespace zarn {

namespace {

// The body of a PO string: C escapes for the characters the format needs escaped, control
// characters in octal, everything else (UTF-8) as it is.
void appendEscaped(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\v':
                out += "\\v";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    const auto value = static_cast<unsigned char>(c);
                    out += '\\';
                    out += static_cast<char>('0' + (value >> 6));
                    out += static_cast<char>('0' + ((value >> 3) & 7));
                    out += static_cast<char>('0' + (value & 7));
                } else {
                    out += c;
                }
        }
    }
}

// `keyword "text"`, or, for a text with line breaks before its end, gettext's usual form: an
// empty first string, then one string per line.
void appendKeyword(std::string& out, const char* keyword, std::string_view text) {
    out += keyword;
    const std::size_t firstBreak = text.find('\n');
    if (firstBreak == std::string_view::npos || firstBreak + 1 == text.size()) {
        out += " \"";
        appendEscaped(out, text);
        out += "\"\n";
        return;
    }
    out += " \"\"\n";
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        out += '"';
        appendEscaped(out, text.substr(start, next - start));
        out += "\"\n";
        start = next;
    }
}

void appendHeaderField(std::string& out, const std::string& field, const std::string& value) {
    out += '"';
    appendEscaped(out, field + ": " + value + "\n");
    out += "\"\n";
}

}  // namespace

std::string writePo(const std::vector<SourceEntry>& entries, const PoHeader& header) {
    std::string out = poHeaderText(header);
    for (const SourceEntry& entry : entries) appendPoEntry(out, entry);
    return out;
}

std::string poHeaderText(const PoHeader& header) {
    std::string out;
    out += "# Texts of " + header.containerName + " (code page " + header.codePage +
           "), one entry per item; msgctxt is the item's index.\n";
    out += "msgid \"\"\nmsgstr \"\"\n";
    const bool pot = header.templateFile;
    appendHeaderField(out, "Project-Id-Version", header.containerName);
    appendHeaderField(out, "Report-Msgid-Bugs-To", "");
    appendHeaderField(out, "POT-Creation-Date", header.creationDate);
    appendHeaderField(out, "PO-Revision-Date", pot ? "YEAR-MO-DA HO:MI+ZONE" : header.creationDate);
    appendHeaderField(out, "Last-Translator", pot ? "FULL NAME <EMAIL@ADDRESS>" : "");
    appendHeaderField(out, "Language-Team", pot ? "LANGUAGE <LL@li.org>" : "");
    appendHeaderField(out, "Language", "");
    appendHeaderField(out, "MIME-Version", "1.0");
    appendHeaderField(out, "Content-Type", "text/plain; charset=UTF-8");
    appendHeaderField(out, "Content-Transfer-Encoding", "8bit");
    if (!header.codePage.empty()) appendHeaderField(out, kPoCodePageField, header.codePage);
    return out;
}

void appendPoEntry(std::string& out, SourceEntry entry) {
    out += "\n#. Offset " + std::to_string(entry.offset) + ", Position " +
           std::to_string(entry.position) + ", Size " + std::to_string(entry.size) + "\n";
    if (isPrintfFormat(entry.text)) out += "#, c-format\n";
    appendKeyword(out, "msgctxt", std::to_string(entry.index));
    for (std::u16string* text : {&entry.text, &entry.translation}) {
        std::replace(text->begin(), text->end(), kPoReservedChar, kPoReservedCharStandIn);
    }
    appendKeyword(out, "msgid", utf8Of(std::exchange(entry.text, std::u16string())));
    appendKeyword(out, "msgstr", utf8Of(std::exchange(entry.translation, std::u16string())));
}

namespace {

// Every character kept, a U+FEFF at the start too. The reader has refused text that is not
// UTF-8.
std::u16string decodeUtf8(const std::string& bytes) {
    return utf::utf8ToUtf16(bytes).value_or(std::u16string());
}

[[noreturn]] void throwAll(const std::vector<std::string>& errors) {
    std::string message;
    for (const std::string& error : errors) message += error + "\n";
    message.pop_back();
    throw TranslationError(message);
}

}  // namespace

namespace {

// The value of a header field ("Name: value" lines), trimmed; "" when the header lacks it.
std::string headerField(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const std::size_t end = std::min(header.find('\n'), header.size());
        std::string_view line = header.substr(0, end);
        header.remove_prefix(std::min(end + 1, header.size()));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.substr(0, colon) != name) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' ||
                                  value.back() == '\r')) {
            value.remove_suffix(1);
        }
        return std::string(value);
    }
    return {};
}

}  // namespace

std::vector<TranslationEntry> readPo(const std::string& path, std::string* codePage) {
    if (codePage != nullptr) codePage->clear();
    const std::string text = readWholeFile(path);  // also tells an unreadable file plainly
    if (text.starts_with("\xEF\xBB\xBF")) {
        throw TranslationError(path +
                               ":1: the file starts with a byte order mark (U+FEFF), which "
                               "gettext's tools do not read either; remove it, for example "
                               "with: sed -i '1s/^\\xEF\\xBB\\xBF//' " +
                               path);
    }
    const PoFileContent content = parsePo(text, path);
    for (const std::string& warning : content.warnings) {
        std::cerr << "restext: warning: " << warning << '\n';
    }
    std::vector<std::string> errors;
    for (const PoProblem& error : content.errors) errors.push_back(error.message);
    if (!errors.empty()) throwAll(errors);

    std::vector<TranslationEntry> entries;
    for (const PoEntry& read : content.entries) {
        if (read.obsolete) continue;
        const std::string where = path + ":" + std::to_string(read.line) + ": ";
        if (!read.context) {
            if (read.id.empty()) {  // the header
                if (codePage != nullptr && !read.translations.empty()) {
                    *codePage = headerField(read.translations.front(), kPoCodePageField);
                }
                continue;
            }
            errors.push_back(where +
                             "an entry without msgctxt; restext keeps the item's index "
                             "there");
            continue;
        }
        if (read.idPlural) {
            errors.push_back(where + "entry " + *read.context +
                             ": plural entries are not supported");
            continue;
        }
        TranslationEntry entry;
        entry.line = read.line;
        entry.fuzzy = read.fuzzy;
        entry.key = *read.context;
        entry.translation = decodeUtf8(read.translations.front());
        entries.push_back(std::move(entry));
    }
    if (!errors.empty()) throwAll(errors);
    return entries;
}

}  // namespace zarn
