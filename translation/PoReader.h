#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "TextArena.h"
#include "Translation.h"

namespace zarn {

// One entry of a PO file, its strings in UTF-8 as gettext's tools read them: views of the text
// read, or of the texts the reader pieced together (from escapes and continued lines), both
// owned by the PoFileContent the entry came with.
struct PoEntry {
    std::optional<std::string_view> context;  // msgctxt
    std::string_view id;                      // msgid; "" with no msgctxt is the header entry
    std::optional<std::string_view> idPlural;
    std::vector<std::string_view> translations;  // msgstr, or msgstr[0], msgstr[1], ... of a plural
    bool fuzzy = false;
    bool obsolete = false;  // written "#~ ..."
    long line = 0;          // of its msgctxt, else of its msgid, from 1
};

// A reason the file cannot be read. message is "NAME:LINE: what" (or "NAME: what").
// gettextAccepts marks the refusals that gettext's own reader does not make: the reader is
// stricter there on purpose (another charset than UTF-8, text that is not UTF-8 where gettext
// does not look, a zero byte that gettext would silently cut a msgctxt or msgstr at, a domain
// directive).
struct PoProblem {
    std::string message;
    bool gettextAccepts = false;
};

struct PoFileContent {
    std::vector<PoEntry> entries;  // in file order: the header, obsolete entries and all
    std::vector<PoProblem> errors;
    std::vector<std::string> warnings;  // "NAME: what", for a file that is read all the same
    // What the entries' strings view: the text read, and the strings that are not written in
    // it as they read (escapes, parts joined). Both stay where they are when the content moves.
    ByteBuffer text;
    TextArena pieced;
};

// Reads PO text the way gettext's tools do (the syntax msgfmt, msgmerge and msgcat read, with
// their messages for syntax errors): comments of every kind, flags ("#, fuzzy"), previous
// strings ("#|"), obsolete entries ("#~"), strings continued over lines and by
// backslash-newline, every C escape gettext accepts, CR LF line ends, plural entries.
// A quoted string is taken up to a zero byte in it, as gettext does; such a byte in a msgctxt
// or msgstr is an error. The file must be UTF-8: its header may name UTF-8, ASCII or no
// charset (gettext's placeholder CHARSET too); every string returned is valid UTF-8. Never
// throws for what the text holds; name is used in the messages only.
// The content keeps a copy of text.
PoFileContent parsePo(std::string_view text, const std::string& name);
// The same, handing each entry to onEntry as soon as it is taken in, rather than keeping it in
// the content's entries (which stay empty): the entries of a large file need not all be held
// at once. The strings of an entry handed on stay valid as long as the content returned.
PoFileContent parsePo(std::string_view text, const std::string& name,
                      const std::function<void(PoEntry&)>& onEntry);
// The same for text already in a buffer, which the content takes over (no copy).
PoFileContent parsePo(ByteBuffer text, const std::string& name,
                      const std::function<void(PoEntry&)>& onEntry);

// The same for a file. Throws PoFileError ("Cannot open file \"PATH\". REASON") when it
// cannot be read.
PoFileContent readPoFile(const std::string& path);

class PoFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zarn
