#pragma once

// What a search needs to know of a character beyond the code page, from the system's Unicode
// tables (ICU on Linux, TextFoldIcu.cpp; the Win32 functions on Windows, TextFoldWin32.cpp).
// Both take one UTF-16 unit: the code pages decode to the Basic Multilingual Plane only.

namespace zarn {

// The character that `c` compares as when case does not matter: Unicode's simple case folding
// ('A' and 'a' give 'a'; the final sigma, the micro sign and the long s fold like the letters
// they are forms of; the dotted capital I stays itself). Characters without case stay.
char16_t foldCase(char16_t c);

// True for letters and digits of any script (Unicode's general categories L and N): the
// characters that, with the underscore, make up a word.
bool isLetterOrNumber(char16_t c);

}  // namespace zarn
