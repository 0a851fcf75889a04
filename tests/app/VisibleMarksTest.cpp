// The window's marks come from editing/: the characters it takes for invisible are the ones
// Qt's Unicode tables call control, format or private-use characters.
#include <gtest/gtest.h>

#include <QChar>

#include "QtVisibleText.h"

namespace zarn {
namespace {

TEST(VisibleMarks, InvisibleCharactersAgreeWithQt) {
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // halves of pairs, never a character
        const QChar::Category category = QChar::category(c);
        const bool invisible = category == QChar::Other_Control ||
                               category == QChar::Other_Format ||
                               category == QChar::Other_PrivateUse;
        EXPECT_EQ(VisibleText::isInvisible(static_cast<char16_t>(c)), invisible) << int(c);
    }
}

TEST(VisibleMarks, QStringFormIsTheSameRule) {
    const auto cp1252 = CodePage::byName("windows-1252");
    ASSERT_TRUE(cp1252);
    const std::string bytes("a\n\t\x81\xAD\0z", 7);
    const QString shown = VisibleText::shown(qt::decode(*cp1252, bytes), *cp1252);
    EXPECT_EQ(qt::view(shown), VisibleText::shownBytes(bytes, *cp1252));
    std::string back;
    ASSERT_TRUE(qt::encode(*cp1252, VisibleText::decoded(shown, *cp1252), back));
    EXPECT_EQ(back, bytes);
}

}  // namespace
}  // namespace zarn
