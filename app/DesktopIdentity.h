#pragma once

namespace zarn {

// Names the program to the desktop: the desktop entry it belongs to (its application id), so
// that the window is matched to its menu entry and icon, and the window icon from the icons
// built into the program. Sets no display name: the window system shows the captions as they
// are.
void setUpDesktopIdentity();

}  // namespace zarn
