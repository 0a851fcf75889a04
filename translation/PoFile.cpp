/*
 * Turns source entries into the text of a gettext PO or POT catalog, and reads a translated
 * catalog back into a list of entries. Writing appends to one string: the header first, then the
 * entries, each text converted to UTF-8, split at its line breaks and escaped. Reading hands the
 * file to parsePo, whose callback filters the entries and passes them on one at a time; readPo is
 * the caller that collects them. An item's index travels as msgctxt and comes back as the key that
 * ties a translation to its item. Errors are gathered and thrown together after parsing, so the
 * callbacks may already have run.
 */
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
bool needsEscape(char c) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there,
    // pass the test for < 0x20 and be escaped.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\' || c == '"';
}

void appendEscaped(std::string& out, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Most of a text needs no escape: taken in runs.
        std::size_t end = i;
        while (end < bytes.size() && !needsEscape(bytes[end])) ++end;
        out.append(bytes.substr(i, end - i));
        // The run reached the end, so there is no byte left to escape; going on would read past
        // bytes.
        if (end == bytes.size()) break;
        // i now stands on the byte to escape, and the loop's ++i steps over it to start the next
        // run.
        i = end;
        const char c = bytes[i];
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
                    // Three octal digits in every case, since the reader takes up to three: byte
                    // 0x01 before the character 7 becomes \0017, read as \001 and then 7. Byte
                    // 0x1B (27) gives 0, 3, 3, so \033.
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
    // A single break at the very end stays on the keyword's line: "abc\n" has its break at 3 and
    // size 4. An empty text comes here too and gives an empty pair of quotes.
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
        // The break stays with the line it ends, so the joined parts give the text again. "a\nb\n"
        // is cut at 2 and 4, and the loop then stops without an empty last string.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        out += '"';
        appendEscaped(out, text.substr(start, next - start));
        out += "\"\n";
        start = next;
    }
}

// Continues the string that the header's empty msgstr opened, so it may only follow that line or
// another field. The break goes through the escaping as \n and ends the field within the string,
// as headerField expects.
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
    // An empty msgid without msgctxt is what marks the header entry when the file is read.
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

// The "#." line is for people: the reader drops such comments, so offset, position and size do not
// come back.
void appendPoEntry(std::string& out, const SourceEntry& entry) {
    out += "\n#. Offset ";
    appendNumber(out, entry.offset);
    out += ", Position ";
    appendNumber(out, entry.position);
    out += ", Size ";
    appendNumber(out, entry.size);
    out += '\n';
    if (isPrintfFormat(entry.text)) out += "#, c-format\n";
    std::string text;
    appendNumber(text, entry.index);
    appendKeyword(out, "msgctxt", text);
    for (const auto& [keyword, shown] :
         {std::pair{"msgid", &entry.text}, std::pair{"msgstr", &entry.translation}}) {
        text.clear();
        if (shown->find(kPoReservedChar) == std::u16string::npos) {
            appendUtf8(text, *shown);
        } else {
            std::u16string replaced = *shown;
            std::replace(replaced.begin(), replaced.end(), kPoReservedChar, kPoReservedCharStandIn);
            appendUtf8(text, replaced);
        }
        appendKeyword(out, keyword, text);
    }
}

namespace {

// Every character kept, a U+FEFF at the start too. The reader has refused text that is not
// UTF-8.
std::u16string decodeUtf8(std::string_view bytes) {
    // parsePo still calls back for an entry whose bytes it has just refused. The empty fallback
    // serves that case, and the list is lost when readPoTranslations throws.
    return utf::utf8ToUtf16(bytes).value_or(std::u16string());
}

// errors must not be empty, or pop_back, which drops the last line break, would have nothing to
// remove.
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
        // A last line without a break is handled by the two min calls: find gives npos, end
        // becomes the size, and the header is left empty.
        const std::size_t end = std::min(header.find('\n'), header.size());
        std::string_view line = header.substr(0, end);
        header.remove_prefix(std::min(end + 1, header.size()));
        const std::size_t colon = line.find(':');
        // The name must match exactly, case included, and the first match wins. Only the first
        // colon splits the line, so a value may hold more.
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

void readPoTranslations(const std::string& path,
                        const std::function<void(std::string_view)>& onHeader,
                        const std::function<void(const PoTranslation&)>& onEntry) {
    ByteBuffer text = readFileBytes(path);  // also tells an unreadable file plainly
    // Checked before parsing, as the parser would meet 0xEF outside a string and stop with a bare
    // syntax error.
    if (text.view().starts_with("\xEF\xBB\xBF")) {
        throw TranslationError(path +
                               ":1: the file starts with a byte order mark (U+FEFF), which "
                               "gettext's tools do not read either; remove it, for example "
                               "with: sed -i '1s/^\\xEF\\xBB\\xBF//' " +
                               path);
    }
    std::vector<std::string> errors;  // of the entries, told when the file has no other error
    const PoFileContent content = parsePo(std::move(text), path, [&](PoEntry& read) {
        // Comes first, so an obsolete entry raises no complaint about a missing msgctxt or a
        // plural.
        if (read.obsolete) return;
        const auto where = [&] { return path + ":" + std::to_string(read.line) + ": "; };
        if (!read.context) {
            if (read.id.empty()) {  // the header
                // The string made here lives only until onHeader returns, so a callee that needs
                // the value must copy it.
                onHeader(read.translations.empty()
                             ? std::string()
                             : headerField(read.translations.front(), kPoCodePageField));
                return;
            }
            errors.push_back(where() +
                             "an entry without msgctxt; restext keeps the item's index "
                             "there");
            return;
        }
        if (read.idPlural) {
            errors.push_back(where() + "entry " + std::string(*read.context) +
                             ": plural entries are not supported");
            return;
        }
        // front() is there to take: the parser hands on an entry without a plural only after
        // reading its msgstr.
        onEntry({*read.context, read.translations.front(), read.fuzzy, read.line});
    });
    for (const std::string& warning : content.warnings) {
        std::cerr << "restext: warning: " << warning << '\n';
    }
    // Any problem refuses the file, also one marked as accepted by gettext.
    if (!content.errors.empty()) {
        std::vector<std::string> problems;
        for (const PoProblem& error : content.errors) problems.push_back(error.message);
        throwAll(problems);
    }
    if (!errors.empty()) throwAll(errors);
}

std::vector<TranslationEntry> readPo(const std::string& path, std::string* codePage) {
    // A file without a header entry never calls onHeader, so a value from an earlier call would
    // otherwise remain.
    if (codePage != nullptr) codePage->clear();
    // Each entry taken as it is read: the file's entries are never all held twice.
    std::vector<TranslationEntry> entries;
    readPoTranslations(
        path,
        [codePage](std::string_view named) {
            if (codePage != nullptr) *codePage = named;
        },
        [&entries](const PoTranslation& read) {
            // The views end with the call, so the key is copied and the translation decoded here.
            entries.push_back(
                {std::string(read.key), decodeUtf8(read.translation), read.fuzzy, read.line});
        });
    return entries;
}

}  // namespace zarn
