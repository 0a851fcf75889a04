// The search folds case and finds word edges with the system's Unicode tables (codepage/
// TextFold.h), the same for the Qt window as Qt's own tables did: checked over the whole Basic
// Multilingual Plane.
#include <gtest/gtest.h>

#include <QChar>

#include "TextFold.h"

namespace zarn {
namespace {

TEST(TextFold, AgreesWithQt) {
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // halves of pairs, never a character
        const auto unit = static_cast<char16_t>(c);
        EXPECT_EQ(foldCase(unit), QChar::toCaseFolded(c)) << int(c);
        EXPECT_EQ(isLetterOrNumber(unit), QChar::isLetterOrNumber(c)) << int(c);
    }
}

}  // namespace
}  // namespace zarn
