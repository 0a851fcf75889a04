/*
 * Answers both character questions straight from ICU's property data, keeping no state here.
 */
#include <unicode/uchar.h>

#include "TextFold.h"

namespace zarn {

char16_t foldCase(char16_t c) { return static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)); }

bool isLetterOrNumber(char16_t c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0; }

}  // namespace zarn
