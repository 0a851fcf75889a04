#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The parts of a text that a translation must carry over unchanged, because the game fills
// them in or acts on them. Four kinds, each taken as written, longest form first:
//
// - printf conversions: "%" [argument "N$"] [flags of "-+#0'"] [width: digits or "*"]
//   [precision: "." digits or ".*"] [length: hh h ll l L q j z t] and a conversion letter of
//   "diouxXfFeEgGaAcspn", and "%%". A "%" that starts none of these ("100%", "50% off") is
//   plain text: a blank is not taken as a flag, so that "50% of" is no conversion.
// - numbered braces: "{" digits "}" ("{0}", "{12}").
// - the game's control codes: "^" and one ASCII letter or digit, followed by any digits
//   ("^C3" a colour, "^C" its end, "^7"); "^^" is a caret itself. A "^" before anything else
//   is plain text.
// - line breaks: "\r\n", "\n" or a lone "\r", each one placeholder, so that a translation
//   keeps the container's line ends byte for byte.
//
// The placeholders of a text in order of appearance.
std::vector<std::u16string> placeholdersOf(std::u16string_view text);

// Whether text holds at least one printf conversion other than "%%" and every "%" in it
// starts a conversion: a text that a C format check may read.
bool isPrintfFormat(std::u16string_view text);

// The placeholders a translation lost or added against its original. Counts matter, order
// does not: a translation may move "%s" before "%d".
struct PlaceholderCheck {
    std::vector<std::u16string> lost;   // in the original, missing from the translation
    std::vector<std::u16string> added;  // in the translation, not in the original
    bool ok() const { return lost.empty() && added.empty(); }
    // One line for the user, e.g. "lost %d; added {1}" (line breaks shown as \n and \r);
    // empty when ok().
    std::string describe() const;
};

PlaceholderCheck checkPlaceholders(std::u16string_view original, std::u16string_view translation);

// The same as checkPlaceholders(original, translation).ok(), quicker: for a check of every text
// of a large table.
bool placeholdersAgree(std::u16string_view original, std::u16string_view translation);

}  // namespace zarn
