/*
 * Adds an edit control's line breaks to a shown text and takes them out again, going by the
 * character before each break. `lineBreak` must not be empty, since withoutBreaks advances by its
 * length.
 */
#include "PaneText.h"

#include "VisibleText.h"

namespace zarn::PaneText {

namespace {

bool isLineBreakMark(char16_t c) {
    return c == VisibleText::kLineFeedMark || c == VisibleText::kCarriageReturnMark;
}

}  // namespace

std::u16string withBreaks(std::u16string_view shown, std::u16string_view lineBreak) {
    std::u16string out;
    out.reserve(shown.size() + shown.size() / 8);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        out += shown[i];
        if (!isLineBreakMark(shown[i])) continue;
        // The pair breaks once, after its line feed mark, so the two marks stay together.
        const bool crBeforeLf = shown[i] == VisibleText::kCarriageReturnMark &&
                                i + 1 < shown.size() && shown[i + 1] == VisibleText::kLineFeedMark;
        if (!crBeforeLf) out += lineBreak;
    }
    return out;
}

std::u16string withoutBreaks(std::u16string_view paneText, std::u16string_view lineBreak) {
    std::u16string out;
    out.reserve(paneText.size());
    for (std::size_t i = 0; i < paneText.size();) {
        // Of two breaks after one mark, only the first follows the mark and goes; the second
        // becomes a line feed mark.
        if (paneText.substr(i, lineBreak.size()) != lineBreak) {
            out += paneText[i++];
            continue;
        }
        // The pane's own break follows a mark; any other was typed or pasted.
        if (i == 0 || !isLineBreakMark(paneText[i - 1])) out += VisibleText::kLineFeedMark;
        i += lineBreak.size();
    }
    return out;
}

}  // namespace zarn::PaneText
