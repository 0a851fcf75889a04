#pragma once

// UTF-8 <-> UTF-16 for translation files, the console and file names. Only well-formed text
// converts: an overlong form, a surrogate encoded in UTF-8, a code point past U+10FFFF, a
// truncated sequence or an unpaired surrogate in UTF-16 gives nullopt, with the index of the
// first bad unit when asked for.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::utf {

std::optional<std::u16string> utf8ToUtf16(std::string_view utf8, std::size_t* badIndex = nullptr);
std::optional<std::string> utf16ToUtf8(std::u16string_view utf16, std::size_t* badIndex = nullptr);

bool isValidUtf8(std::string_view utf8);

}  // namespace zarn::utf
