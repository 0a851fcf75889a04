#include "ImagePreview.h"

#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>

#include "ContainerImage.h"
#include "PcxImage.h"
#include "PictureReplacement.h"
#include "Win32Text.h"

namespace zarn::win {

namespace {

constexpr int kTopLineHeight = 20;  // the line with the item, its size and the zoom
constexpr int kLineHeight = 16;     // a caption over a picture; the line under the palette
constexpr int kMargin = 4;
constexpr int kStartWidth = 320;
constexpr int kStartHeight = 460;

// How the export folder is watched on the window's one thread. A change notification is a
// handle to wait for, not a message. Waiting for it in the program's message loop
// (MsgWaitForMultipleObjectsEx) would miss every modal loop: the notices, the open and save
// dialogs, the menus; and the user may well save a picture while one of them is up. Every loop
// dispatches WM_TIMER, so a timer looks at the handle without waiting (WaitForSingleObject with
// 0). It runs only while the preview is shown, and a folder that changes many times between two
// ticks (a program writing many files) costs one look.
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchIntervalMs = 200;
constexpr DWORD kWatchedChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

void registerPreviewClass(HINSTANCE instance) {
    WNDCLASSEXW preview{};
    preview.cbSize = sizeof preview;
    preview.lpfnWndProc = &DefWindowProcW;
    preview.hInstance = instance;
    preview.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    preview.hbrBackground = nullptr;  // the window paints all of itself
    preview.lpszClassName = ImagePreview::kClassName;
    ::RegisterClassExW(&preview);  // a second window finds the class already there
}

// The largest whole factor at which a picture fits into the room; 0 when it is larger.
int fittingFactor(int width, int height, int roomWidth, int roomHeight) {
    if (width <= 0 || height <= 0 || roomWidth <= 0 || roomHeight <= 0) return 1;
    return std::min({roomWidth / width, roomHeight / height, ImagePreview::kMaxZoom});
}

// A picture of the game's PCX file (the item's bytes, the palette appended) as an 8-bit DIB.
ImagePreview::Picture pictureOfPcx(std::span<const std::uint8_t> file) {
    PcxReader reader(file);
    ImagePreview::Picture picture;
    picture.width = reader.header().width;
    picture.height = reader.header().height;
    picture.stride = (picture.width + 3) & ~3;  // DIB rows are whole 32-bit words
    picture.bits.resize(static_cast<std::size_t>(picture.stride) *
                        static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        reader.readRow(picture.bits.data() +
                       static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.stride));
    }
    const auto& palette = reader.palette();
    for (std::size_t i = 0; i < 256; ++i)
        picture.colours[i] = RGBQUAD{palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3], 0};
    return picture;
}

// A picture the palette cannot hold as a 24-bit DIB.
ImagePreview::Picture pictureOfRgb(const RgbImage& rgb) {
    ImagePreview::Picture picture;
    picture.width = rgb.width;
    picture.height = rgb.height;
    picture.bitCount = 24;
    picture.stride = (picture.width * 3 + 3) & ~3;
    picture.bits.resize(static_cast<std::size_t>(picture.stride) *
                        static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t from = (static_cast<std::size_t>(y) * rgb.width + x) * 3;
            std::uint8_t* to = picture.bits.data() + static_cast<std::size_t>(y) * picture.stride +
                               static_cast<std::size_t>(x) * 3;
            to[0] = rgb.rgb[from + 2];
            to[1] = rgb.rgb[from + 1];
            to[2] = rgb.rgb[from];
        }
    }
    return picture;
}

void drawPicture(HDC dc, const ImagePreview::Picture& picture, const RECT& target) {
    if (picture.width == 0) return;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = picture.width;
    info.header.biHeight = -picture.height;  // rows top to bottom
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(picture.bitCount);
    info.header.biCompression = BI_RGB;
    if (picture.bitCount == 8) {
        info.header.biClrUsed = 256;
        std::copy(picture.colours.begin(), picture.colours.end(), info.colours);
    }
    // Sharp pixels: each picture pixel becomes a block of screen pixels, never a blend.
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchDIBits(dc, target.left, target.top, target.right - target.left,
                    target.bottom - target.top, 0, 0, picture.width, picture.height,
                    picture.bits.data(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                    SRCCOPY);
}

// "#2A2A2A (42, 42, 42)"
std::wstring colourName(COLORREF colour) {
    wchar_t text[40];
    ::swprintf(text, 40, L"#%02X%02X%02X (%d, %d, %d)", GetRValue(colour), GetGValue(colour),
               GetBValue(colour), GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

std::wstring fileNameOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

COLORREF ImagePreview::Picture::colourAt(int x, int y) const {
    if (bitCount == 8) {
        const RGBQUAD colour = colours[indexAt(x, y)];
        return RGB(colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
    }
    const std::uint8_t* bgr = bits.data() + offsetOf(x, y);
    return RGB(bgr[2], bgr[1], bgr[0]);
}

ImagePreview::ImagePreview(HWND owner, const SourceHandle& source) : source_(source) {
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    registerPreviewClass(instance);
    RECT ownerRect{};
    ::GetWindowRect(owner, &ownerRect);
    // Beside the main window, over none of its controls.
    window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"Image preview",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                ownerRect.right, ownerRect.top, kStartWidth, kStartHeight, owner,
                                nullptr, instance, nullptr);
    if (!window_) throw std::runtime_error("Cannot create the image preview");
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProc));
    font_ = reinterpret_cast<HFONT>(::SendMessageW(owner, WM_GETFONT, 0, 0));
    status_ = L"Open an image container to see its images.";
    layOut();
}

ImagePreview::~ImagePreview() {
    stopWatching();
    if (::IsWindow(window_)) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void ImagePreview::containerOpened(ContainerKind kind, const ItemTable& table,
                                   const ProgramFolders& folders) {
    // What happened in the folder before is no change of these items.
    stopWatching();
    places_.clear();
    palette_.clear();
    paletteError_.clear();
    exportFolder_ = folders.exportFolder;
    offered_ = kind == ContainerKind::Image;
    if (offered_) {
        places_.reserve(table.rows.size());
        for (const ItemRow& row : table.rows) places_.push_back({row.position, row.size});
        try {
            palette_ = readPaletteFile(folders.paletteFile);
        } catch (const ImageError& e) {
            paletteError_ = toUtf16(e.what());
        }
    } else {
        setShown(false);
    }
    paletteGrid_.setColours(palette_);
    shownRow_ = -1;
    showCurrent();
    updateWatching();
}

void ImagePreview::toggle() { setShown(!shown()); }

void ImagePreview::setShown(bool show) {
    if (show && !offered_) return;
    if (show == shown()) return;
    // Not activated: the row keys stay with the table.
    ::ShowWindow(window_, show ? SW_SHOWNOACTIVATE : SW_HIDE);
    updateWatching();
    if (!show) return;
    // Nothing was watched while hidden: the row left shown is looked at again.
    if (shownRow_ == row_ && shownRow_ >= 0)
        recheckChanged();
    else
        showCurrent();
}

ImagePreview::PausedWatch::PausedWatch(ImagePreview& preview) : preview_(preview) {
    ++preview_.pauses_;
    preview_.stopWatching();
}

ImagePreview::PausedWatch::~PausedWatch() {
    // The command that paused it shows its items anew (containerOpened).
    --preview_.pauses_;
    preview_.updateWatching();
}

void ImagePreview::updateWatching() {
    const bool wanted = offered_ && shown() && pauses_ == 0 && !exportFolder_.empty();
    if (!wanted) return stopWatching();
    if (watching()) return;
    folderChange_ =
        ::FindFirstChangeNotificationW(toUtf16(exportFolder_).c_str(), FALSE, kWatchedChanges);
    // Without the folder there is nothing to watch; switching back to the program still looks.
    if (!watching()) return;
    ::SetTimer(window_, kWatchTimer, kWatchIntervalMs, nullptr);
}

void ImagePreview::stopWatching() {
    if (!watching()) return;
    ::KillTimer(window_, kWatchTimer);
    ::FindCloseChangeNotification(folderChange_);
    folderChange_ = INVALID_HANDLE_VALUE;
}

void ImagePreview::checkFolder() {
    if (!watching() || ::WaitForSingleObject(folderChange_, 0) != WAIT_OBJECT_0) return;
    // Armed again before the look, so that a change made during the look signals anew. A folder
    // that can no longer be watched (removed) is left alone.
    if (!::FindNextChangeNotification(folderChange_)) stopWatching();
    recheckChanged();
}

void ImagePreview::currentRowChanged(int row) {
    row_ = row;
    showCurrent();
}

void ImagePreview::showMessage(const std::wstring& text) {
    picture_ = Picture{};
    status_ = text;
}

void ImagePreview::showCurrent() {
    // Decoded only while shown, and only once per row.
    if (!shown() || (shownRow_ == row_ && shownRow_ >= 0)) return;
    shownRow_ = row_;
    ::InvalidateRect(window_, nullptr, FALSE);
    pointed_.clear();
    paletteGrid_.setMarked(-1);
    showChanged();
    if (!offered_) return showMessage(L"Open an image container to see its images.");
    if (row_ < 0 || row_ >= static_cast<int>(places_.size())) return showMessage(L"No item.");
    const ItemPlace place = places_[static_cast<std::size_t>(row_)];
    if (!isExported(ContainerKind::Image, place.size)) {
        return showMessage(L"No image: an item of " + std::to_wstring(place.size) +
                           L" byte(s) is not exported.");
    }
    const std::wstring cannot = L"\u26A0 Does not decode: ";
    if (!paletteError_.empty()) return showMessage(cannot + paletteError_);
    if (!source_) return showMessage(cannot + L"the container is no longer open");
    try {
        const std::vector<std::uint8_t> file =
            containerItemFile(*source_, place.position, place.size, palette_);
        picture_ = pictureOfPcx(file);
        status_ = std::to_wstring(picture_.width) + L" \u00D7 " + std::to_wstring(picture_.height) +
                  L" pixels";
    } catch (const ImageError& e) {
        showMessage(cannot + toUtf16(e.what()));
    } catch (const std::bad_alloc&) {
        showMessage(cannot + L"Out of memory");
    }
}

void ImagePreview::showChanged() {
    changed_ = Picture{};
    changedFile_.clear();
    changedError_.clear();
    // Without the palette nothing can be compared with what the export wrote.
    if (!offered_ || exportFolder_.empty() || palette_.empty() || !source_) return;
    if (row_ < 0 || row_ >= static_cast<int>(places_.size())) return;
    const ItemPlace place = places_[static_cast<std::size_t>(row_)];
    if (!isExported(ContainerKind::Image, place.size)) return;
    const std::string exportName = exportFileName(row_, ContainerKind::Image);
    const std::string stem = exportName.substr(0, exportName.find('.'));
    const auto exported = [this, place]() -> std::vector<std::uint8_t> {
        try {
            return containerItemFile(*source_, place.position, place.size, palette_);
        } catch (const ImageError&) {
            return {};
        } catch (const std::bad_alloc&) {
            return {};
        }
    };
    try {
        const ChangedPicture found =
            findChangedPicture(exportFolder_, stem, std::int64_t{place.size} + std::ssize(palette_),
                               exported, palette_, systemFileSystem());
        if (found.path.empty()) return;
        changedFile_ = toUtf16(found.path);
        changedError_ = toUtf16(found.error);
        if (!found.pcxFile.empty())
            changed_ = pictureOfPcx(found.pcxFile);
        else if (found.rgb.width > 0)
            changed_ = pictureOfRgb(found.rgb);
    } catch (const ImageError& e) {
        changed_ = Picture{};
        if (changedError_.empty()) changedError_ = toUtf16(e.what());
    } catch (const std::bad_alloc&) {
        changed_ = Picture{};
        if (changedError_.empty()) changedError_ = L"Out of memory";
    }
}

void ImagePreview::recheckChanged() {
    if (!shown()) return;
    showChanged();
    pointed_.clear();
    paletteGrid_.setMarked(-1);
    ::InvalidateRect(window_, nullptr, FALSE);
}

std::wstring ImagePreview::changedCaption() const {
    if (changedFile_.empty()) return L"";
    std::wstring caption = L"Changed: " + fileNameOf(changedFile_);
    if (!changedError_.empty())
        caption +=
            (changed_.width == 0 ? L"\n\u26A0 Does not decode: " : L"\n\u26A0 ") + changedError_;
    return caption;
}

void ImagePreview::pointAt(POINT point) {
    std::wstring text;
    int marked = paletteGrid_.indexAt(point);
    if (marked >= 0) {
        text =
            L"Index " + std::to_wstring(marked) + L": " + colourName(paletteGrid_.colour(marked));
    } else {
        const std::pair<const Picture*, RECT> shownPictures[] = {{&picture_, pictureRect()},
                                                                 {&changed_, changedRect()}};
        for (const auto& [picture, rect] : shownPictures) {
            if (picture->width == 0 || !::PtInRect(&rect, point)) continue;
            const int x =
                static_cast<int>((point.x - rect.left) * picture->width / (rect.right - rect.left));
            const int y =
                static_cast<int>((point.y - rect.top) * picture->height / (rect.bottom - rect.top));
            const std::wstring place =
                L"Pixel " + std::to_wstring(x) + L", " + std::to_wstring(y) + L": ";
            const COLORREF colour = picture->colourAt(x, y);
            // A picture without indices: its colour, and the palette's first index of it.
            marked = picture->bitCount == 8 ? picture->indexAt(x, y) : paletteGrid_.indexOf(colour);
            text = marked >= 0
                       ? place + L"index " + std::to_wstring(marked) + L", " + colourName(colour)
                       : place + colourName(colour) + L", not in the palette";
            break;
        }
    }
    if (text == pointed_ && marked == paletteGrid_.marked()) return;
    pointed_ = text;
    paletteGrid_.setMarked(marked);
    ::InvalidateRect(window_, nullptr, FALSE);
}

void ImagePreview::setZoom(int zoom) {
    zoom_ = std::clamp(zoom, kFit, kMaxZoom);
    ::InvalidateRect(window_, nullptr, FALSE);
}

void ImagePreview::zoomIn() { setZoom(std::max(shownFactor(), 0) + 1); }

void ImagePreview::zoomOut() {
    // Below 1:1 only fitting makes a picture smaller.
    const int factor = shownFactor();
    setZoom(factor <= 1 ? (zoom_ == kFit ? kFit : 1) : factor - 1);
}

int ImagePreview::shownFactor() const {
    if (zoom_ != kFit) return zoom_;
    // Side by side both pictures share the area and are shown at one factor.
    const RECT room = roomOf(false);
    return fittingFactor(
        std::max(picture_.width, changed_.width), std::max(picture_.height, changed_.height),
        static_cast<int>(room.right - room.left), static_cast<int>(room.bottom - room.top));
}

std::wstring ImagePreview::zoomText() const {
    const int factor = shownFactor();
    const std::wstring shown = factor == 0   ? L"smaller"
                               : factor == 1 ? L"1:1"
                                             : std::to_wstring(factor) + L"\u00D7";
    return zoom_ == kFit ? L"Fit (" + shown + L")" : shown;
}

bool ImagePreview::zoomKey(wchar_t character) {
    switch (character) {
    case L'+':
    case L'=':  // + without Shift on many keyboards
        zoomIn();
        return true;
    case L'-': zoomOut(); return true;
    case L'1': setZoom(1); return true;
    case L'0': setZoom(kFit); return true;
    default: return false;
    }
}

void ImagePreview::layOut() {
    RECT client{};
    ::GetClientRect(window_, &client);
    // The palette strip at the bottom, the line that names what the mouse points at under it.
    const LONG top = std::max<LONG>(kTopLineHeight,
                                    client.bottom - kMargin - kLineHeight - PaletteGrid::kHeight);
    paletteGrid_.setArea(RECT{kMargin, top, std::max<LONG>(kMargin, client.right - kMargin),
                              top + PaletteGrid::kHeight});
}

RECT ImagePreview::pictureArea() const {
    RECT client{};
    ::GetClientRect(window_, &client);
    const LONG paletteTop = paletteGrid_.swatchRect(0).top;
    return RECT{kMargin, kTopLineHeight, std::max<LONG>(kMargin, client.right - kMargin),
                std::max<LONG>(kTopLineHeight, paletteTop - kMargin)};
}

RECT ImagePreview::roomOf(bool changedSide) const {
    const RECT area = pictureArea();
    if (changedFile_.empty()) return area;
    // Two columns under their captions: the original left, the changed picture right.
    const LONG top = std::min(area.bottom, area.top + 2 * kLineHeight);
    const LONG half = std::max<LONG>(0, (area.right - area.left - kPictureGap) / 2);
    return changedSide ? RECT{area.right - half, top, area.right, area.bottom}
                       : RECT{area.left, top, area.left + half, area.bottom};
}

RECT ImagePreview::pictureRect() const { return placeIn(picture_, roomOf(false)); }

RECT ImagePreview::changedRect() const { return placeIn(changed_, roomOf(true)); }

RECT ImagePreview::placeIn(const Picture& picture, const RECT& room) const {
    if (picture.width == 0) return RECT{};
    const int roomLeft = static_cast<int>(room.left);
    const int roomTop = static_cast<int>(room.top);
    const int roomWidth = static_cast<int>(room.right - room.left);
    const int roomHeight = static_cast<int>(room.bottom - room.top);
    const int factor = shownFactor();
    int width = picture.width * std::max(factor, 1);
    int height = picture.height * std::max(factor, 1);
    if (factor == 0) {
        // Reduced to fit, keeping the picture's proportions.
        if (static_cast<long long>(roomWidth) * picture.height <=
            static_cast<long long>(roomHeight) * picture.width) {
            width = roomWidth;
            height = std::max(1, static_cast<int>(static_cast<long long>(roomWidth) *
                                                  picture.height / picture.width));
        } else {
            height = roomHeight;
            width = std::max(1, static_cast<int>(static_cast<long long>(roomHeight) *
                                                 picture.width / picture.height));
        }
    }
    // Centred while it fits; a larger one starts at the room's top left.
    const int left = roomLeft + std::max(0, (roomWidth - width) / 2);
    const int top = roomTop + std::max(0, (roomHeight - height) / 2);
    return RECT{left, top, left + width, top + height};
}

void ImagePreview::paint(HDC dc) const {
    RECT client{};
    ::GetClientRect(window_, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ previousFont = font_ ? ::SelectObject(dc, font_) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    const auto drawText = [dc](const std::wstring& text, RECT place, UINT format) {
        ::DrawTextW(dc, text.c_str(), -1, &place, format | DT_NOPREFIX);
    };
    const RECT line{kMargin, 2, client.right - kMargin, kTopLineHeight};
    std::wstring title = offered_ && row_ >= 0 ? L"Item " + std::to_wstring(row_) + L": " : L"";
    title += status_;
    if (picture_.width > 0) {
        drawText(zoomText(), line, DT_RIGHT | DT_SINGLELINE);
        drawText(title, line, DT_LEFT | DT_SINGLELINE);
        drawPicture(dc, picture_, pictureRect());
    } else {
        // The reason, wrapped, where the picture would be.
        drawText(title, roomOf(false), DT_CENTER | DT_WORDBREAK);
    }
    if (!changedFile_.empty()) {
        const RECT original = roomOf(false);
        const RECT changed = roomOf(true);
        const LONG captionTop = original.top - 2 * kLineHeight;
        drawText(L"Original", RECT{original.left, captionTop, original.right, original.top},
                 DT_LEFT | DT_SINGLELINE);
        drawText(L"Changed: " + fileNameOf(changedFile_),
                 RECT{changed.left, captionTop, changed.right, captionTop + kLineHeight},
                 DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
        if (changed_.width > 0) {
            if (!changedError_.empty()) {
                drawText(L"\u26A0 " + changedError_,
                         RECT{changed.left, captionTop + kLineHeight, changed.right, changed.top},
                         DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
            }
            drawPicture(dc, changed_, changedRect());
        } else {
            drawText(L"\u26A0 Does not decode: " + changedError_, changed, DT_LEFT | DT_WORDBREAK);
        }
    }
    paletteGrid_.paint(dc);
    const LONG pointedTop = paletteGrid_.swatchRect(0).top + PaletteGrid::kHeight;
    drawText(pointed_, RECT{kMargin, pointedTop, client.right - kMargin, pointedTop + kLineHeight},
             DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
    if (previousFont) ::SelectObject(dc, previousFont);
}

LRESULT CALLBACK ImagePreview::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* preview = reinterpret_cast<ImagePreview*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!preview) return ::DefWindowProcW(window, message, wParam, lParam);
    return preview->message(message, wParam, lParam);
}

LRESULT ImagePreview::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE: setShown(false); return 0;  // kept for the next Ctrl+P
    case WM_CHAR:
        if (zoomKey(static_cast<wchar_t>(wParam))) return 0;
        break;
    case WM_SIZE:
        layOut();
        ::InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_TIMER:
        if (wParam == kWatchTimer) {
            checkFolder();
            return 0;
        }
        break;
    case WM_ACTIVATEAPP:
        // Back from another program, an image editor perhaps: its saved picture shows at once,
        // also where the folder cannot be watched (a network share that sends no notices).
        if (wParam) recheckChanged();
        break;
    case WM_MOUSEMOVE: {
        TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, window_, 0};
        ::TrackMouseEvent(&leave);
        pointAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    }
    case WM_MOUSELEAVE: pointAt(POINT{-1, -1}); return 0;
    case WM_ERASEBKGND: return 1;  // WM_PAINT fills everything
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        const HDC dc = ::BeginPaint(window_, &ps);
        paint(dc);
        ::EndPaint(window_, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: paint(reinterpret_cast<HDC>(wParam)); return 0;
    default: break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace zarn::win
