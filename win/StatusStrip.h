#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace zarn::win {

// Two lines of text in the free room of the window's top row, between the code page button and
// "About", so that no control of the design moves: what the last find, replace or go to index
// said (findStatus) and, at the right as in the Qt window, "Edited texts: N" (editCount).
class StatusStrip {
public:
    StatusStrip(HWND form, HFONT font);
    StatusStrip(const StatusStrip&) = delete;
    StatusStrip& operator=(const StatusStrip&) = delete;

    HWND findStatus() const { return findStatus_; }
    HWND editCount() const { return editCount_; }

    // Places both for a client area `width` wide: the count keeps its distance to the right
    // edge, the status takes the room left of it; what has no room is hidden.
    void layOut(int width);

    // Says `message` (UTF-8) in the status; empty clears it.
    void say(const std::string& message);
    void showEditedCount(std::size_t edited);

private:
    HWND findStatus_ = nullptr;
    HWND editCount_ = nullptr;
};

}  // namespace zarn::win
