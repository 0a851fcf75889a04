#pragma once

#include <string>
#include <string_view>

namespace zarn::PaneText {

// A text as a pane of several lines shows it (the detail pane of both windows): the shown text
// (VisibleText) with `lineBreak` (the edit control's own, "\n" or "\r\n") after each line-break
// mark, so that the text breaks where it holds a line break and the mark still shows which one.
// A carriage return mark directly before a line feed mark takes none of its own.
std::u16string withBreaks(std::u16string_view shown, std::u16string_view lineBreak);
// Back to the shown text: the pane's own breaks (after a mark) go; a line break typed or pasted
// anywhere else becomes a line feed mark.
std::u16string withoutBreaks(std::u16string_view paneText, std::u16string_view lineBreak);

}  // namespace zarn::PaneText
