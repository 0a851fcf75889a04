#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Commands.h"
#include "ItemTable.h"
#include "ResFormat.h"

namespace zarn::win {

// The image preview: a tool window beside the main window that shows the picture of the
// current row of an image container in the game's palette, with sharp pixels, fitted into the
// window, at 1:1 or enlarged by a whole factor (keys 0, 1, + and -). Hidden at start, so no
// control of the main window moves; Ctrl+P or the table's context menu shows and hides it,
// offered only while an image container is listed. Pictures are decoded by the image library
// from the held container and the palette file, only while the window is shown and only for
// the current row. An item without a picture, or one that does not decode, shows why.
class ImagePreview {
public:
    static constexpr wchar_t kClassName[] = L"TImagePreview";
    static constexpr int kFit = 0;  // the zoom that fits the picture into the window
    static constexpr int kMaxZoom = 32;

    // A decoded picture: palette indices, rows top to bottom, each `stride` bytes (a DIB's).
    struct Picture {
        int width = 0;
        int height = 0;
        int stride = 0;
        std::vector<std::uint8_t> indices;
        std::array<RGBQUAD, 256> colours{};
        std::uint8_t indexAt(int x, int y) const {
            return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                           static_cast<std::size_t>(x)];
        }
    };

    // `owner`: the main window, which the preview stays above. `source`: the container the
    // window holds (a Save reopens it).
    ImagePreview(HWND owner, const SourceHandle& source);
    ~ImagePreview();
    ImagePreview(const ImagePreview&) = delete;
    ImagePreview& operator=(const ImagePreview&) = delete;

    HWND handle() const { return window_; }

    // After an Open (completed or not): the rows' items as listed, the palette the export
    // appends. `kind` Text (or a failed Open) withdraws the preview.
    void containerOpened(ContainerKind kind, const ItemTable& table, const ProgramFolders& folders);
    bool offered() const { return offered_; }
    bool shown() const { return ::IsWindowVisible(window_) != FALSE; }
    // Shows or hides the window; nothing happens while it is not offered.
    void toggle();
    void setShown(bool shown);
    // The table's current row moved.
    void currentRowChanged(int row);

    // kFit or a whole factor.
    void setZoom(int zoom);
    void zoomIn();
    void zoomOut();
    int zoom() const { return zoom_; }
    // The factor the picture is drawn at; 0 when fitting it needs a reduction.
    int shownFactor() const;
    std::wstring zoomText() const;
    // The keys 0, 1, + (and =) and -: true when `character` was one.
    bool zoomKey(wchar_t character);

    // What the window shows: the picture (width 0 when none) and the line under it.
    const Picture& picture() const { return picture_; }
    const std::wstring& statusText() const { return status_; }
    // Draws the window's client area into `dc` (the window's WM_PAINT and WM_PRINTCLIENT).
    void paint(HDC dc) const;
    // Where the picture lies in the client area (empty when none is shown).
    RECT pictureRect() const;

private:
    struct ItemPlace {
        std::int32_t position;
        std::int32_t size;
    };

    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);
    void showCurrent();
    void showMessage(const std::wstring& text);
    RECT pictureArea() const;

    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    const SourceHandle& source_;
    bool offered_ = false;
    std::vector<ItemPlace> places_;
    std::vector<std::uint8_t> palette_;
    std::wstring paletteError_;
    int row_ = -1;
    int shownRow_ = -1;  // the row whose picture or message is shown; -1: none yet
    Picture picture_;
    std::wstring status_;
    int zoom_ = kFit;
};

}  // namespace zarn::win
