// A text as the detail pane shows it, with either edit control's line break: a break after each
// line-break mark, and back.
#include <gtest/gtest.h>

#include "PaneText.h"

namespace zarn {
namespace {

TEST(PaneText, LineBreakMarksBreakTheLineWithTheControlsOwnBreak) {
    struct Case {
        std::u16string shown;
        std::u16string pane;
    };
    const Case cases[] = {
        {u"one\u21B5two", u"one\u21B5|two"},
        {u"one\u21A4\u21B5two", u"one\u21A4\u21B5|two"},  // CR LF: one break
        {u"one\u21A4two", u"one\u21A4|two"},              // a lone CR breaks too
        {u"\u21B5\u21B5", u"\u21B5|\u21B5|"},
        {u"tab\u21E5and\u2205", u"tab\u21E5and\u2205"},  // other marks stay in the line
        {u"", u""},
    };
    for (const std::u16string lineBreak : {u"\n", u"\r\n"}) {
        for (const Case& c : cases) {
            std::u16string pane;
            for (const char16_t ch : c.pane) {
                if (ch == u'|') {
                    pane += lineBreak;
                } else {
                    pane += ch;
                }
            }
            EXPECT_EQ(PaneText::withBreaks(c.shown, lineBreak), pane);
            EXPECT_EQ(PaneText::withoutBreaks(pane, lineBreak), c.shown);
        }
    }
    // A line break typed or pasted into the pane is a line feed.
    EXPECT_EQ(PaneText::withoutBreaks(u"a\r\nb\u21B5\r\n\r\nc", u"\r\n"), u"a\u21B5b\u21B5\u21B5c");
    EXPECT_EQ(PaneText::withoutBreaks(u"\r\nx", u"\r\n"), u"\u21B5x");
}

}  // namespace
}  // namespace zarn
