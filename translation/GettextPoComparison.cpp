/*
 * Runs a text through libgettextpo and checks parsePo's result against what it found.
 * readWithGettext puts the text in a memory file, lets the library read it by path, and copies the
 * messages, header charset and errors into a GettextPoRead. The library's callbacks take no user
 * data, so they reach the current read through a global pointer, which is why two reads must not
 * overlap. differenceFromGettext then takes both results and reports the first disagreement,
 * deciding acceptance before it looks at entries.
 */
#include "GettextPoComparison.h"

#include <gettext-po.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace zarn {

namespace {

// libgettextpo reports problems through callbacks; a fatal one must not return to it.
struct Problems {
    std::vector<std::string> errors;
    std::jmp_buf fatal;
};
// Set only while po_file_read runs, null otherwise; both callbacks dereference it unchecked.
Problems* currentRead = nullptr;

// Builds "FILE:LINE: message". A line of -1 means the position is unknown and is left out, a null
// file drops the whole prefix, and trailing newlines are cut so that errors can be joined.
std::string located(const char* file, std::size_t line, const char* text) {
    std::string where = file != nullptr ? file : "";
    if (file != nullptr && line != static_cast<std::size_t>(-1)) {
        // Appended in order: a string put in front of another trips a false -Wrestrict of
        // GCC 12 in a Release build.
        where += ':';
        where += std::to_string(line);
    }
    std::string message = text != nullptr ? text : "";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return where.empty() ? message : where + ": " + message;
}

void onProblem(int severity, po_message_t, const char* file, std::size_t line, std::size_t, int,
               const char* text) {
    // Warnings are dropped, so a text that only causes warnings still counts as accepted. The
    // temporary string is gone by the end of this statement, before the jump below could skip its
    // destructor.
    if (severity != PO_SEVERITY_WARNING) currentRead->errors.push_back(located(file, line, text));
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(currentRead->fatal, 1);
}

void onTwoPlaceProblem(int severity, po_message_t, const char* file1, std::size_t line1,
                       std::size_t, int, const char* text1, po_message_t, const char* file2,
                       std::size_t line2, std::size_t, int, const char* text2) {
    if (severity != PO_SEVERITY_WARNING) {
        // Both places go into one error, as in "a.po:3: first (a.po:9: second)".
        currentRead->errors.push_back(located(file1, line1, text1) + " (" +
                                      located(file2, line2, text2) + ")");
    }
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(currentRead->fatal, 1);
}

// Kept apart so that nothing with a destructor lives between setjmp and longjmp.
po_file_t readWithHandler(const char* path, Problems& problems) {
    static const po_xerror_handler handler = {onProblem, onTwoPlaceProblem};
    currentRead = &problems;
    po_file_t file = nullptr;
    // A fatal problem jumps back here with a nonzero value; file has not been assigned then and
    // stays null, which tells the caller that nothing was read.
    if (setjmp(problems.fatal) == 0) file = po_file_read(path, &handler);
    currentRead = nullptr;
    return file;
}

// One memory file for every read: libgettextpo opens files by name.
struct MemoryFile {
    int fd = -1;
    std::string path;
};

// Created on first use and kept open until the process ends. The /proc/self/fd path gives the
// nameless file a name to open; if creation fails, the next call tries again.
const MemoryFile& memoryFile() {
    static const MemoryFile file = [] {
        const int fd = ::memfd_create("gettext-po-input.po", 0);
        if (fd < 0) throw std::runtime_error("memfd_create failed");
        return MemoryFile{fd, "/proc/self/fd/" + std::to_string(fd)};
    }();
    return file;
}

std::string charsetOf(const char* header) {
    if (header == nullptr) return {};
    const std::string text = header;
    const std::size_t at = text.find("charset=");
    if (at == std::string::npos) return {};
    const std::size_t start = at + 8;
    // Skips the 8 characters of "charset=" and stops at the first blank, tab or newline. Without
    // one, the count is larger than the rest and substr takes everything to the end.
    return text.substr(start, text.find_first_of(" \t\n", start) - start);
}

// Keeps an absent field, (none), apart from an empty one, "".
std::string shown(const std::optional<std::string_view>& text) {
    return text ? "\"" + std::string(*text) + "\"" : "(none)";
}

}  // namespace

GettextPoRead readWithGettext(std::string_view text) {
    const MemoryFile& memory = memoryFile();
    // Emptied first, or a shorter text would keep the tail of the previous one: 10 bytes written
    // over 50 would leave 40 old ones.
    if (::ftruncate(memory.fd, 0) != 0 ||
        ::pwrite(memory.fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot write the memory file");
    }
    GettextPoRead read;
    Problems problems;
    po_file_t file = readWithHandler(memory.path.c_str(), problems);
    // Declared before the header and the iterator, so it is destroyed after them: the file
    // outlives the iterator that walks it.
    std::unique_ptr<std::remove_pointer_t<po_file_t>, decltype(&po_file_free)> owner(file,
                                                                                     &po_file_free);
    read.errors = std::move(problems.errors);
    // Both tests are needed: the library can return a file despite errors, and its entries are
    // still collected below.
    read.accepted = file != nullptr && read.errors.empty();
    if (file == nullptr) return read;

    std::unique_ptr<char, decltype(&std::free)> header(
        const_cast<char*>(po_file_domain_header(file, nullptr)), &std::free);
    read.charset = charsetOf(header.get());
    std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>,
                    decltype(&po_message_iterator_free)>
        messages(po_message_iterator(file, nullptr), &po_message_iterator_free);
    while (po_message_t message = po_next_message(messages.get())) {
        PoEntry entry;
        // Kept: the strings are gettext's until the file is freed.
        const auto keep = [&read](const char* string) { return read.strings.keep(string); };
        if (const char* context = po_message_msgctxt(message)) entry.context = keep(context);
        entry.id = keep(po_message_msgid(message));
        if (const char* plural = po_message_msgid_plural(message)) {
            entry.idPlural = keep(plural);
            // Forms are asked for by rising index until the library returns null; a message
            // without msgid_plural gets exactly one translation instead.
            for (int i = 0; const char* form = po_message_msgstr_plural(message, i); ++i) {
                entry.translations.push_back(keep(form));
            }
        } else {
            entry.translations.push_back(keep(po_message_msgstr(message)));
        }
        entry.fuzzy = po_message_is_fuzzy(message) != 0;
        entry.obsolete = po_message_is_obsolete(message) != 0;
        read.entries.push_back(std::move(entry));
    }
    return read;
}

std::string differenceFromGettext(const PoFileContent& ours, const GettextPoRead& gettext) {
    if (!gettext.accepted) {
        // Two refusals agree whatever their messages say.
        if (!ours.errors.empty()) return {};
        std::string difference = "gettext refuses the text, parsePo reads it:";
        for (const std::string& error : gettext.errors) difference += "\n  " + error;
        return difference;
    }
    bool otherCharset = false;
    bool domain = false;
    for (const PoProblem& error : ours.errors) {
        // Checked for every error before the charset and domain exemptions apply, so one
        // unexpected refusal is reported even beside an exempt error.
        if (!error.gettextAccepts) {
            return "gettext reads the text, parsePo refuses it: " + error.message;
        }
        // These two cases are recognised by the wording of parsePo's messages; rewording them
        // there would turn the exemption off.
        otherCharset = otherCharset || error.message.find(": the charset ") != std::string::npos;
        domain = domain || error.message.find(": domain \"") != std::string::npos;
    }
    if (otherCharset || domain) return {};
    // Equal sizes make the shared index below valid for both lists.
    if (ours.entries.size() != gettext.entries.size()) {
        return "gettext reads " + std::to_string(gettext.entries.size()) + " entries, parsePo " +
               std::to_string(ours.entries.size());
    }
    for (std::size_t i = 0; i < ours.entries.size(); ++i) {
        const PoEntry& a = ours.entries[i];
        const PoEntry& b = gettext.entries[i];
        // The line comes from parsePo's entry, since gettext's entries carry none.
        const std::string which =
            "entry " + std::to_string(i) + " (line " + std::to_string(a.line) + "): ";
        if (a.context != b.context) {
            return which + "msgctxt " + shown(a.context) + ", gettext " + shown(b.context);
        }
        if (a.id != b.id) {
            return which + "msgid \"" + std::string(a.id) + "\", gettext \"" + std::string(b.id) +
                   "\"";
        }
        if (a.idPlural != b.idPlural) {
            return which + "msgid_plural " + shown(a.idPlural) + ", gettext " + shown(b.idPlural);
        }
        if (a.translations != b.translations) {
            std::string difference = which + "msgstr";
            for (const std::string_view form : a.translations)
                difference += " \"" + std::string(form) + "\"";
            difference += ", gettext";
            for (const std::string_view form : b.translations)
                difference += " \"" + std::string(form) + "\"";
            return difference;
        }
        if (a.fuzzy != b.fuzzy)
            return which + (a.fuzzy ? "fuzzy, gettext not" : "not fuzzy, gettext fuzzy");
        if (a.obsolete != b.obsolete) {
            return which +
                   (a.obsolete ? "obsolete, gettext not" : "not obsolete, gettext obsolete");
        }
    }
    return {};
}

}  // namespace zarn
