#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <span>

namespace zarn::win {

// The 256 colours of the game's palette as a 16 x 16 grid of swatches in a strip of the image
// preview, index 0 at the top left and each row sixteen indices on (so the row is the index's
// high hex digit). One swatch can be marked: the index under the mouse, in the picture or here.
class PaletteGrid {
public:
    static constexpr int kColumns = 16;
    static constexpr int kRows = 16;
    static constexpr int kSwatchHeight = 8;
    static constexpr int kHeight = kRows * kSwatchHeight + 1;  // the ring of the last row shows

    // The colours of a palette file's tail (0x0C and 256 RGB triples); none when it has no such
    // tail, which leaves the grid empty.
    void setColours(std::span<const std::uint8_t> paletteFile);
    bool empty() const { return count_ == 0; }
    COLORREF colour(int index) const { return colours_[static_cast<std::size_t>(index)]; }
    // The palette's first index of `colour`, -1 when it has none.
    int indexOf(COLORREF colour) const;

    // The strip the grid fills (kHeight high); the columns share its width.
    void setArea(const RECT& area) { area_ = area; }
    RECT swatchRect(int index) const;
    int indexAt(POINT point) const;  // -1 outside the swatches

    void setMarked(int index) { marked_ = index >= 0 && index < count_ ? index : -1; }
    int marked() const { return marked_; }

    void paint(HDC dc) const;

private:
    std::array<COLORREF, 256> colours_{};
    int count_ = 0;
    RECT area_{};
    int marked_ = -1;
};

}  // namespace zarn::win
