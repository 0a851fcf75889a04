#pragma once

#include <windows.h>

#include <optional>

namespace zarn::win {

// Ctrl+G: a small modal dialog, "Go to index", that asks for an item's index. Returns the
// number typed, or nothing when the dialog was cancelled or held no number.
std::optional<int> askIndex(HWND owner);

}  // namespace zarn::win
