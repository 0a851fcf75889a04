#pragma once

// gettext's own PO reader (libgettextpo) on the same text as parsePo, and the comparison of
// the two. Only the differential fuzz target and the tests use it; restext does not link
// libgettextpo.

#include <string>
#include <string_view>
#include <vector>

#include "PoReader.h"

namespace zarn {

struct GettextPoRead {
    bool accepted = false;  // no error, only warnings at most
    std::vector<std::string> errors;
    std::vector<PoEntry> entries;  // of the default domain, line left 0
    TextArena strings;             // what the entries view
    std::string charset;           // as the header names it, "" without one
};

// Reads text with libgettextpo (through a memory file, reused; not thread-safe).
GettextPoRead readWithGettext(std::string_view text);

// "" when parsePo's reading agrees with gettext's, else what differs. They agree when:
// - gettext refuses the text and parsePo does too;
// - gettext accepts it and parsePo gives the same entries (msgctxt, msgid, msgid_plural,
//   msgstr, fuzzy, obsolete), its errors being only the ones it makes beyond gettext on
//   purpose (PoProblem::gettextAccepts). Entries are not compared when parsePo refused
//   another charset than UTF-8 (gettext then reads the strings in it) or a domain directive
//   (gettext then files the entries under other domains).
std::string differenceFromGettext(const PoFileContent& ours, const GettextPoRead& gettext);

}  // namespace zarn
