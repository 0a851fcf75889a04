#include <windows.h>

#include <algorithm>
#include <iterator>

#include "TextFold.h"

namespace zarn {

namespace {

// The characters whose simple case folding is not their lower case, which is what Windows
// offers: each character of a range folds to itself plus `delta`. Taken from Unicode's
// CaseFolding.txt for the Basic Multilingual Plane.
struct FoldRange {
    char16_t first;
    char16_t last;
    int delta;
};
constexpr FoldRange kFoldNotLower[] = {
    {0x00B5, 0x00B5, 0x03BC - 0x00B5},  // micro sign: Greek mu
    {0x0130, 0x0130, 0},                // dotted capital I: stays
    {0x017F, 0x017F, 0x0073 - 0x017F},  // long s: s
    {0x0345, 0x0345, 0x03B9 - 0x0345},
    {0x03C2, 0x03C2, 1},  // final sigma: sigma
    {0x03D0, 0x03D0, 0x03B2 - 0x03D0},
    {0x03D1, 0x03D1, 0x03B8 - 0x03D1},
    {0x03D5, 0x03D5, 0x03C6 - 0x03D5},
    {0x03D6, 0x03D6, 0x03C0 - 0x03D6},
    {0x03F0, 0x03F0, 0x03BA - 0x03F0},
    {0x03F1, 0x03F1, 0x03C1 - 0x03F1},
    {0x03F5, 0x03F5, 0x03B5 - 0x03F5},
    {0x13A0, 0x13F5, 0},  // Cherokee folds to its capitals
    {0x13F8, 0x13FD, -8},
    {0x1C80, 0x1C80, 0x0432 - 0x1C80},
    {0x1C81, 0x1C81, 0x0434 - 0x1C81},
    {0x1C82, 0x1C82, 0x043E - 0x1C82},
    {0x1C83, 0x1C83, 0x0441 - 0x1C83},
    {0x1C84, 0x1C84, 0x0442 - 0x1C84},
    {0x1C85, 0x1C85, 0x0442 - 0x1C85},
    {0x1C86, 0x1C86, 0x044A - 0x1C86},
    {0x1C87, 0x1C87, 0x0463 - 0x1C87},
    {0x1C88, 0x1C88, 0xA64B - 0x1C88},
    {0x1E9B, 0x1E9B, 0x1E61 - 0x1E9B},
    {0x1FBE, 0x1FBE, 0x03B9 - 0x1FBE},
    {0xAB70, 0xABBF, 0x13A0 - 0xAB70},
};

}  // namespace

char16_t foldCase(char16_t c) {
    const auto after = std::upper_bound(std::begin(kFoldNotLower), std::end(kFoldNotLower), c,
                                        [](char16_t v, const FoldRange& r) { return v < r.first; });
    if (after != std::begin(kFoldNotLower)) {
        const FoldRange& range = *std::prev(after);
        if (c <= range.last) return static_cast<char16_t>(c + range.delta);
    }
    WCHAR lower = c;
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, reinterpret_cast<LPCWSTR>(&c), 1,
                      &lower, 1, nullptr, nullptr, 0) != 1)
        return c;
    return static_cast<char16_t>(lower);
}

bool isLetterOrNumber(char16_t c) {
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE1, reinterpret_cast<LPCWCH>(&c), 1, &type)) return false;
    return (type & (C1_ALPHA | C1_DIGIT)) != 0;
}

}  // namespace zarn
