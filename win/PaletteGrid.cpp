/*
 * Loads a palette and maps its indices to colours and to swatches on screen. setColours sets the
 * count that lookup, hit testing and painting stop at, so a rejected palette leaves nothing to
 * find or draw.
 */
#include "PaletteGrid.h"

#include <algorithm>

#include "PcxImage.h"

namespace zarn::win {

void PaletteGrid::setColours(std::span<const std::uint8_t> paletteFile) {
    // Reset before the checks, so a rejected file leaves neither the old palette nor a mark on it.
    count_ = 0;
    marked_ = -1;
    if (paletteFile.size() < kPcxPaletteTailSize) return;
    const auto tail = paletteFile.last(kPcxPaletteTailSize);
    if (tail[0] != kPcxPaletteMarker) return;
    // Byte 0 is the marker, so entry 2 takes bytes 7, 8 and 9.
    for (std::size_t i = 0; i < colours_.size(); ++i)
        colours_[i] = RGB(tail[1 + i * 3], tail[2 + i * 3], tail[3 + i * 3]);
    count_ = static_cast<int>(colours_.size());
}

int PaletteGrid::indexOf(COLORREF colour) const {
    const auto end = colours_.begin() + count_;
    const auto found = std::find(colours_.begin(), end, colour);
    return found == end ? -1 : static_cast<int>(found - colours_.begin());
}

RECT PaletteGrid::swatchRect(int index) const {
    // The columns share the width; the rounding goes into the swatches, never a gap at the right.
    const int width = std::max(static_cast<int>(area_.right - area_.left) - 1, kColumns);
    const int column = index % kColumns;
    // For an area 101 wide starting at 0, width is 100: column 0 spans 0 to 6, column 1 spans 6 to
    // 12 and column 15 ends at 100, leaving one pixel for the ring.
    const int left = static_cast<int>(area_.left) + column * width / kColumns;
    const int right = static_cast<int>(area_.left) + (column + 1) * width / kColumns;
    const int top = static_cast<int>(area_.top) + (index / kColumns) * kSwatchHeight;
    return RECT{left, top, right, top + kSwatchHeight};
}

int PaletteGrid::indexAt(POINT point) const {
    // The minimum also keeps the division below from dividing by zero while the area is empty.
    const int width = std::max(static_cast<int>(area_.right - area_.left) - 1, kColumns);
    const int x = static_cast<int>(point.x - area_.left);
    const int y = static_cast<int>(point.y - area_.top);
    if (x < 0 || y < 0 || x >= width || y >= kRows * kSwatchHeight) return -1;
    const int index = (y / kSwatchHeight) * kColumns + x * kColumns / width;
    return index < count_ ? index : -1;
}

void PaletteGrid::paint(HDC dc) const {
    for (int index = 0; index < count_; ++index) {
        const RECT swatch = swatchRect(index);
        ::SetDCBrushColor(dc, colour(index));
        ::FillRect(dc, &swatch, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    }
    // The ring comes after all swatches because its white frame lies one pixel outside its own,
    // over the neighbours, which would otherwise paint over it.
    if (marked_ < 0) return;
    // The marked swatch gets a ring that shows on any colour: black inside white.
    const RECT swatch = swatchRect(marked_);
    const RECT outer{swatch.left - 1, swatch.top - 1, swatch.right + 1, swatch.bottom + 1};
    ::FrameRect(dc, &outer, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::FrameRect(dc, &swatch, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

}  // namespace zarn::win
