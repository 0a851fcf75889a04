/*
 * Writes source texts as gettext PO and reads translations back from it. Writing builds one
 * string, the header and then an entry per item, with the item's index as msgctxt. Reading goes
 * over the file twice: its raw text is scanned for what libgettextpo does not report, the entries'
 * lines and zero escapes, and the library then parses the same path. The library's callbacks reach
 * the current read through a file-wide pointer, so only one read can run at a time. Problems are
 * gathered and thrown together, and no entries are returned if there are any.
 */
#include "PoFile.h"

#include <gettext-po.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <type_traits>
#include <utility>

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
                // The cast matters where char is signed: bytes of UTF-8 sequences would be
                // negative there, pass as smaller than 0x20 and be escaped.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    const auto value = static_cast<unsigned char>(c);
                    out += '\\';
                    // Always three octal digits, so that a digit following in the text cannot be
                    // read as part of the escape. Byte 0x1B is 27, which gives 0, 3 and 3: \033.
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
    // An empty text and one whose only line break is its last character stay on the keyword's
    // line: "a\n" becomes msgid "a\n".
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
        // Each piece keeps its line break. "a\nb" gives the strings "a\n" and "b"; a text that
        // ends in a break gets no empty string after it, since start has then reached the end.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        out += '"';
        appendEscaped(out, text.substr(start, next - start));
        out += "\"\n";
        start = next;
    }
}

void appendHeaderField(std::string& out, const std::string& field, const std::string& value) {
    out += '"';
    // The line break goes through the escaping and comes out as \n inside the quotes. PO joins
    // adjacent strings, so the fields form one msgstr with a field on each line.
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
    // The entry with an empty msgid and no msgctxt is the PO header, and readPo skips it by
    // exactly these two signs. The field strings that follow continue this msgstr, so nothing may
    // be put between them.
    out += "msgid \"\"\nmsgstr \"\"\n";
    // A template gets gettext's usual placeholders for the translator to fill in; otherwise the
    // creation date also serves as the revision date.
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
    return out;
}

// Takes the entry by value because the text is changed and then given up here; the caller's entry
// stays as it was.
void appendPoEntry(std::string& out, SourceEntry entry) {
    out += "\n#. Offset " + std::to_string(entry.offset) + ", Position " +
           std::to_string(entry.position) + ", Size " + std::to_string(entry.size) + "\n";
    // Written for an empty text too: its msgid is then empty like the header's, and only the
    // msgctxt tells the two apart.
    appendKeyword(out, "msgctxt", std::to_string(entry.index));
    std::replace(entry.text.begin(), entry.text.end(), kPoReservedChar, kPoReservedCharStandIn);
    // The UTF-16 text is moved out of the entry, so its memory is released once the UTF-8 form
    // exists, before the escaped copy is appended.
    const std::string text = utf8Of(std::exchange(entry.text, std::u16string()));
    appendKeyword(out, "msgid", text);
    out += "msgstr \"\"\n";
}

namespace {

// libgettextpo reports problems through callbacks; a fatal one must not return to it.
struct PoReadProblems {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::jmp_buf fatal;
};
// The callbacks get no argument of the caller's own, so they find the read through this pointer.
// It is set only while po_file_read runs, and they must not be called outside that time.
PoReadProblems* currentRead = nullptr;

// Builds "de.po:12: message" from its parts. A line of -1 means the library knows none and is left
// out; without a file name only the message remains. Line breaks at the end are dropped because
// readPo puts each error on its own line.
std::string located(const char* file, std::size_t line, const char* text) {
    std::string where = file != nullptr ? file : "";
    if (file != nullptr && line != static_cast<std::size_t>(-1)) {
        where += ":" + std::to_string(line);
    }
    std::string message = text != nullptr ? text : "";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return where.empty() ? message : where + ": " + message;
}

// Everything except a warning counts as an error and makes readPo refuse the file, even when the
// library was able to go on.
void record(int severity, std::string message) {
    (severity == PO_SEVERITY_WARNING ? currentRead->warnings : currentRead->errors)
        .push_back(std::move(message));
}

void onProblem(int severity, po_message_t, const char* file, std::size_t line, std::size_t, int,
               const char* text) {
    record(severity, located(file, line, text));
    // The strings made for the message are already destroyed when the previous statement ends, so
    // the jump skips no destructors in this function.
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(currentRead->fatal, 1);
}

void onTwoPlaceProblem(int severity, po_message_t, const char* file1, std::size_t line1,
                       std::size_t, int, const char* text1, po_message_t, const char* file2,
                       std::size_t line2, std::size_t, int, const char* text2) {
    // Puts a problem that concerns two places on one line, the second in brackets: "a.po:3: first
    // (a.po:9: second)".
    record(severity, located(file1, line1, text1) + " (" + located(file2, line2, text2) + ")");
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(currentRead->fatal, 1);
}

// Kept apart so that nothing with a destructor lives between setjmp and longjmp.
po_file_t readPoFile(const char* path, PoReadProblems& problems) {
    static const po_xerror_handler handler = {onProblem, onTwoPlaceProblem};
    currentRead = &problems;
    po_file_t file = nullptr;
    // setjmp returns 0 on the direct call and 1 after a fatal problem. In the second case the
    // assignment never took place, so file is still null. The recorded messages survive because
    // problems belongs to the caller.
    if (setjmp(problems.fatal) == 0) file = po_file_read(path, &handler);
    currentRead = nullptr;
    return file;
}

// The line where each entry starts (its msgctxt, else its msgid), in file order. libgettextpo
// keeps no positions of entries, only of syntax errors; obsolete entries ("#~") are comments.
std::vector<long> entryStartLines(std::string_view text) {
    std::vector<long> starts;
    long line = 0;
    long pendingContext = 0;
    std::size_t begin = 0;
    // The character after the keyword has to be a blank, a tab or a quote, so msgid_plural does
    // not count as a second msgid of the same entry.
    auto isKeyword = [](std::string_view rest, std::string_view keyword) {
        return rest.substr(0, keyword.size()) == keyword && rest.size() > keyword.size() &&
               (rest[keyword.size()] == ' ' || rest[keyword.size()] == '\t' ||
                rest[keyword.size()] == '"');
    };
    while (begin <= text.size()) {
        ++line;
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        std::string_view content = text.substr(begin, end - begin);
        const std::size_t first = content.find_first_not_of(" \t");
        content = first == std::string_view::npos ? std::string_view() : content.substr(first);
        if (isKeyword(content, "msgctxt")) {
            pendingContext = line;
        } else if (isKeyword(content, "msgid")) {
            starts.push_back(pendingContext != 0 ? pendingContext : line);
            pendingContext = 0;
        }
        begin = end + 1;
    }
    return starts;
}

// The lines where a msgstr string holds an escape that stands for a zero byte (\0, \000,
// \x00, ...): libgettextpo hands the string over as C text, cut at that byte.
std::vector<long> zeroByteLines(std::string_view text) {
    std::vector<long> lines;
    long line = 0;
    bool inMsgstr = false;
    std::size_t begin = 0;
    while (begin < text.size()) {
        ++line;
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        std::string_view content = text.substr(begin, end - begin);
        begin = end + 1;
        const std::size_t first = content.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        content.remove_prefix(first);
        if (content.front() == '#') continue;
        // A line that begins with a quote continues the string before it and keeps the state; any
        // other keyword sets it anew. The prefix also matches plural forms such as msgstr[0].
        if (content.front() != '"') inMsgstr = content.starts_with("msgstr");
        if (!inMsgstr) continue;
        const std::size_t quote = content.find('"');
        if (quote == std::string_view::npos) continue;
        for (std::size_t i = quote + 1; i < content.size(); ++i) {
            if (content[i] == '"') break;
            if (content[i] != '\\' || i + 1 >= content.size()) continue;
            // Steps onto the character after the backslash. That way \" does not end the string,
            // and in \\0 the second backslash is used up, so the 0 is plain text.
            const char kind = content[++i];
            std::size_t digits = 0;
            bool zero = true;
            if (kind >= '0' && kind <= '7') {
                // Counts from the first digit itself and takes three at most: \0 and \000 are zero
                // bytes, \012 is not, and \0001 is a zero byte followed by the character 1.
                for (; digits < 3 && i + digits < content.size() && content[i + digits] >= '0' &&
                       content[i + digits] <= '7';
                     ++digits) {
                    zero = zero && content[i + digits] == '0';
                }
                // Leaves i on the last digit, as the loop's own step moves past it.
                i += digits - 1;
            } else if (kind == 'x') {
                while (i + 1 + digits < content.size() &&
                       std::isxdigit(static_cast<unsigned char>(content[i + 1 + digits]))) {
                    zero = zero && content[i + 1 + digits] == '0';
                    ++digits;
                }
                i += digits;
            }
            // An \x without digits has a count of 0 and is not reported, although zero is still
            // true.
            if (digits > 0 && zero) {
                lines.push_back(line);
                break;
            }
        }
    }
    return lines;
}

// The charset named in the header's Content-Type, or an empty string when the header, the field or
// the charset is absent. From "text/plain; charset=UTF-8" it returns "UTF-8".
std::string charsetOf(po_file_t file) {
    // Both come as fresh copies for the caller to free.
    std::unique_ptr<char, decltype(&std::free)> header(
        const_cast<char*>(po_file_domain_header(file, nullptr)), &std::free);
    if (!header) return {};
    std::unique_ptr<char, decltype(&std::free)> contentType(
        po_header_field(header.get(), "Content-Type"), &std::free);
    if (!contentType) return {};
    const std::string value = contentType.get();
    const std::size_t at = value.find("charset=");
    if (at == std::string::npos) return {};
    // Skips the eight characters of "charset=".
    const std::size_t start = at + 8;
    const std::size_t end = value.find_first_of("; \t", start);
    return value.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool isUtf8Charset(std::string charset) {
    // Compared in upper case, so "utf-8" passes as well.
    for (char& c : charset) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // No charset or gettext's placeholder: nothing claims another encoding, and ASCII is UTF-8.
    return charset.empty() || charset == "UTF-8" || charset == "UTF8" || charset == "CHARSET" ||
           charset == "ASCII" || charset == "US-ASCII" || charset == "ANSI_X3.4-1968";
}

// Every character kept, a U+FEFF at the start too.
bool decodeUtf8(const char* bytes, std::u16string& text) {
    auto decoded = utf::utf8ToUtf16(bytes != nullptr ? bytes : "");
    if (decoded) text = std::move(*decoded);
    return decoded.has_value();
}

bool decodeUtf8(const char* bytes, std::string& text) {
    text = bytes != nullptr ? bytes : "";
    return utf::isValidUtf8(text);
}

}  // namespace

std::vector<TranslationEntry> readPo(const std::string& path) {
    const std::string text = readWholeFile(path);  // also tells an unreadable file plainly
    if (text.starts_with("\xEF\xBB\xBF")) {
        throw TranslationError(path +
                               ":1: the file starts with a byte order mark (U+FEFF), which "
                               "gettext's tools do not read either; remove it, for example "
                               "with: sed -i '1s/^\\xEF\\xBB\\xBF//' " +
                               path);
    }
    // Has to come from the same file contents the library parses, because line numbers are matched
    // to entries by order alone.
    const std::vector<long> starts = entryStartLines(text);

    PoReadProblems problems;
    po_file_t file = readPoFile(path.c_str(), problems);
    // The owner runs po_file_free only for a file that is not null, so a failed read needs no
    // special case.
    std::unique_ptr<std::remove_pointer_t<po_file_t>, decltype(&po_file_free)> fileOwner(
        file, &po_file_free);
    // Printed before the errors are looked at, so warnings are shown even when the file is then
    // refused.
    for (const std::string& warning : problems.warnings) {
        std::cerr << "restext: warning: " << warning << '\n';
    }
    // A file can come back together with errors that were not fatal; it is refused all the same.
    // Null without a recorded error gets a general message, so the exception never has an empty
    // text.
    if (!problems.errors.empty() || file == nullptr) {
        if (problems.errors.empty()) problems.errors.push_back(path + ": cannot be read as PO");
        std::string message;
        for (const std::string& error : problems.errors) message += error + "\n";
        message.pop_back();
        throw TranslationError(message);
    }

    const std::string charset = charsetOf(file);
    if (!isUtf8Charset(charset)) {
        throw TranslationError(path + ": the charset " + charset +
                               " is not supported; convert the file to UTF-8 first "
                               "(msgconv -t UTF-8)");
    }

    std::vector<TranslationEntry> entries;
    std::vector<std::string> errors;
    // Found in the raw text, since the library's msgstr would just look shorter. These errors come
    // first in the message, ahead of those of single entries.
    for (const long line : zeroByteLines(text)) {
        errors.push_back(path + ":" + std::to_string(line) +
                         ": a zero byte (\\0) in a translation; gettext's tools end the text "
                         "there, so write it as \xE2\x90\x80 (U+2400), as restext exports it");
    }
    std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>,
                    decltype(&po_message_iterator_free)>
        messages(po_message_iterator(file, nullptr), &po_message_iterator_free);
    std::size_t position = 0;  // among the entries that are not obsolete
    while (po_message_t message = po_next_message(messages.get())) {
        if (po_message_is_obsolete(message)) continue;
        const long line = position < starts.size() ? starts[position] : 0;
        // Counted before any of the skips below, so that the header and refused entries use up
        // their line and later entries keep the right one.
        ++position;
        const std::string where = path + ":" + std::to_string(line) + ": ";
        const char* context = po_message_msgctxt(message);
        if (context == nullptr) {
            if (*po_message_msgid(message) == '\0') continue;  // the header
            errors.push_back(where +
                             "an entry without msgctxt; restext keeps the item's index "
                             "there");
            continue;
        }
        if (po_message_msgid_plural(message) != nullptr) {
            errors.push_back(where + "entry " + context + ": plural entries are not supported");
            continue;
        }
        TranslationEntry entry;
        entry.line = line;
        // Fuzzy entries and those with an empty translation are passed on as well; what to do with
        // them is left to the caller.
        entry.fuzzy = po_message_is_fuzzy(message) != 0;
        if (!decodeUtf8(context, entry.key) ||
            !decodeUtf8(po_message_msgstr(message), entry.translation)) {
            errors.push_back(where + "entry " + context + ": the text is not valid UTF-8");
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // Thrown only after the whole file has been gone through, so one run names every entry that
    // needs attention.
    if (!errors.empty()) {
        std::string message;
        for (const std::string& error : errors) message += error + "\n";
        message.pop_back();
        throw TranslationError(message);
    }
    return entries;
}

}  // namespace zarn
