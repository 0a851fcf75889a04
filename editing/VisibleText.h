#pragma once

#include <string>
#include <string_view>

#include "CodePage.h"

namespace zarn {

// What the item table and its editor show of a text: the characters the code page decodes,
// except that every character that would show as nothing, as a gap, as a line break or as an
// empty box gets a visible mark of its own, one character for one character, so that the text
// stays on one line and the caret moves over a mark like over any letter:
//
//   ↵ line feed   ↤ carriage return   ⇥ tab   ∅ zero byte
//   every other control byte, every byte the code page has no character for, and every byte
//   whose character takes no room (the soft hyphen, the direction marks): the Braille pattern
//   whose dots are the byte's bits (⠁ is 0x01, ⠛ is 0x1B, ⢁ is 0x81)
//
// No Windows code page holds any of the marks, so a mark always stands for its byte and the
// bytes of a text survive display and store unchanged; the fonts of a plain desktop draw them
// all. Typing or pasting a mark types the byte it stands for.
//
// Both windows call this; app/QtVisibleText.h gives the same functions for QString.
namespace VisibleText {

inline constexpr char16_t kLineFeedMark = u'\u21B5';
inline constexpr char16_t kCarriageReturnMark = u'\u21A4';
inline constexpr char16_t kTabMark = u'\u21E5';
inline constexpr char16_t kZeroByteMark = u'\u2205';
inline constexpr char16_t kByteMarkBase = u'\u2800';

// The shown form of a text as CodePage::decode() gives it.
std::u16string shown(std::u16string decoded, const CodePage& codePage);
// The shown form of a row's bytes: shown(codePage.decode(bytes)).
std::u16string shownBytes(std::string_view bytes, const CodePage& codePage);

// Back to what CodePage::encode() takes: each mark becomes the character it stands for in
// `codePage`; everything else stays (a Braille pattern that marks no byte of the page stays
// itself, and the page refuses it like any character it cannot hold).
std::u16string decoded(std::u16string shown, const CodePage& codePage);

// The mark shown in place of the decoded character `c`, or 0 when `c` shows as itself.
char16_t markOf(char16_t c, const CodePage& codePage);
// The character of `codePage` that the shown character `c` stands for: `c` itself unless it
// is a mark of a byte of the page.
char16_t unmarked(char16_t c, const CodePage& codePage);

// True for the characters that shown() puts in place of others.
bool isMark(char16_t c);

// True for the characters that take no room or have no glyph: the control characters, the
// format characters (the soft hyphen, the joiners, the direction marks) and the private-use
// characters (the code page's stand-ins for bytes it leaves unassigned).
bool isInvisible(char16_t c);

}  // namespace VisibleText

}  // namespace zarn
