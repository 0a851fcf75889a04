#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Commands.h"
#include "ItemTable.h"
#include "PaletteGrid.h"
#include "ResFormat.h"

namespace zarn::win {

// The image preview: a tool window beside the main window that shows the picture of the
// current row of an image container in the game's palette, with sharp pixels, fitted into the
// window, at 1:1 or enlarged by a whole factor (keys 0, 1, + and -). Hidden at start, so no
// control of the main window moves; Ctrl+P or the table's context menu shows and hides it,
// offered only while an image container is listed. Pictures are decoded by the image library
// from the held container and the palette file, only while the window is shown and only for
// the current row. An item without a picture, or one that does not decode, shows why.
//
// Below the picture the palette's 256 colours; the index and colour under the mouse (in the
// picture or the palette) are named under them. When the item's file in the export folder was
// changed since the Open, the changed picture is shown beside the original at the same factor.
// While the window is shown the export folder is watched, so a picture an image editor saves
// there appears at once; hidden, it watches nothing.
class ImagePreview {
public:
    static constexpr wchar_t kClassName[] = L"TImagePreview";
    static constexpr int kFit = 0;  // the zoom that fits the picture into the window
    static constexpr int kMaxZoom = 32;

    static constexpr int kPictureGap = 8;  // between the original and the changed picture

    // A decoded picture as a DIB's bits, rows top to bottom, each `stride` bytes: palette indices
    // (bitCount 8), or blue, green and red bytes (bitCount 24) for a picture the palette cannot
    // hold.
    struct Picture {
        int width = 0;
        int height = 0;
        int stride = 0;
        int bitCount = 8;
        std::vector<std::uint8_t> bits;
        std::array<RGBQUAD, 256> colours{};
        std::uint8_t indexAt(int x, int y) const { return bits[offsetOf(x, y)]; }
        COLORREF colourAt(int x, int y) const;

    private:
        std::size_t offsetOf(int x, int y) const {
            return static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                   static_cast<std::size_t>(x) * static_cast<std::size_t>(bitCount / 8);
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
    // The picture changed in the export folder (width 0 when none, or when it does not decode),
    // its file (empty when the item's files are as the export wrote them) and the caption above
    // it: "Changed: NAME", and the reason when the game could not take it.
    const Picture& changedPicture() const { return changed_; }
    const std::wstring& changedFile() const { return changedFile_; }
    std::wstring changedCaption() const;
    // Looks at the export folder again for the current row's changed picture.
    void recheckChanged();
    // True while the export folder is watched: the window is shown over an image container's
    // items, and no command runs.
    bool watching() const { return folderChange_ != INVALID_HANDLE_VALUE; }

    // Stops watching the export folder for as long as it lives: the Open and the Save write
    // there and read the held container, and a look at the folder between their steps (the
    // progress window lets timers run) would read items that are being listed anew.
    class PausedWatch {
    public:
        explicit PausedWatch(ImagePreview& preview);
        ~PausedWatch();
        PausedWatch(const PausedWatch&) = delete;
        PausedWatch& operator=(const PausedWatch&) = delete;

    private:
        ImagePreview& preview_;
    };

    const PaletteGrid& palette() const { return paletteGrid_; }
    // The index and colour under the mouse, empty when it points at neither picture nor palette.
    const std::wstring& pointedText() const { return pointed_; }
    // The mouse at `point` of the client area (WM_MOUSEMOVE).
    void pointAt(POINT point);

    // Draws the window's client area into `dc` (the window's WM_PAINT and WM_PRINTCLIENT).
    void paint(HDC dc) const;
    // The room the pictures are fitted into, and where each lies in the client area (empty when
    // none is shown).
    RECT pictureArea() const;
    RECT pictureRect() const;
    RECT changedRect() const;

private:
    struct ItemPlace {
        std::int32_t position;
        std::int32_t size;
    };

    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);
    void showCurrent();
    void showMessage(const std::wstring& text);
    void showChanged();
    void layOut();
    // Starts or stops watching the export folder as the window's state asks.
    void updateWatching();
    void stopWatching();
    // WM_TIMER: whether the export folder changed since the last look.
    void checkFolder();
    // The room of one picture: the whole area, or its half beside the changed picture.
    RECT roomOf(bool changedSide) const;
    RECT placeIn(const Picture& picture, const RECT& room) const;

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
    std::string exportFolder_;
    Picture changed_;
    std::wstring changedFile_;
    std::wstring changedError_;
    PaletteGrid paletteGrid_;
    std::wstring pointed_;
    int zoom_ = kFit;
    HANDLE folderChange_ = INVALID_HANDLE_VALUE;  // the export folder's change notification
    int pauses_ = 0;                              // PausedWatch objects alive
};

}  // namespace zarn::win
