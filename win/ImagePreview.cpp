#include "ImagePreview.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "ContainerImage.h"
#include "PcxImage.h"
#include "Win32Text.h"

namespace zarn::win {

namespace {

constexpr int kTopLineHeight = 20;  // the line with the item, its size and the zoom
constexpr int kMargin = 4;
constexpr int kStartWidth = 320;
constexpr int kStartHeight = 300;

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

}  // namespace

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
}

ImagePreview::~ImagePreview() {
    if (::IsWindow(window_)) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void ImagePreview::containerOpened(ContainerKind kind, const ItemTable& table,
                                   const ProgramFolders& folders) {
    places_.clear();
    palette_.clear();
    paletteError_.clear();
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
    shownRow_ = -1;
    showCurrent();
}

void ImagePreview::toggle() { setShown(!shown()); }

void ImagePreview::setShown(bool show) {
    if (show && !offered_) return;
    if (show == shown()) return;
    // Not activated: the row keys stay with the table.
    ::ShowWindow(window_, show ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (show) showCurrent();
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
        PcxReader reader(file);
        Picture picture;
        picture.width = reader.header().width;
        picture.height = reader.header().height;
        picture.stride = (picture.width + 3) & ~3;  // DIB rows are whole 32-bit words
        picture.indices.resize(static_cast<std::size_t>(picture.stride) *
                               static_cast<std::size_t>(picture.height));
        for (int y = 0; y < picture.height; ++y) {
            reader.readRow(picture.indices.data() +
                           static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.stride));
        }
        const auto& palette = reader.palette();
        for (std::size_t i = 0; i < 256; ++i) {
            picture.colours[i] = RGBQUAD{palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3], 0};
        }
        picture_ = std::move(picture);
        status_ = std::to_wstring(picture_.width) + L" \u00D7 " + std::to_wstring(picture_.height) +
                  L" pixels";
    } catch (const ImageError& e) {
        showMessage(cannot + toUtf16(e.what()));
    } catch (const std::bad_alloc&) {
        showMessage(cannot + L"Out of memory");
    }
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
    const RECT area = pictureArea();
    return fittingFactor(picture_.width, picture_.height, static_cast<int>(area.right - area.left),
                         static_cast<int>(area.bottom - area.top));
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

RECT ImagePreview::pictureArea() const {
    RECT client{};
    ::GetClientRect(window_, &client);
    return RECT{kMargin, kTopLineHeight, std::max<LONG>(kMargin, client.right - kMargin),
                std::max<LONG>(kTopLineHeight, client.bottom - kMargin)};
}

RECT ImagePreview::pictureRect() const {
    if (picture_.width == 0) return RECT{};
    const RECT area = pictureArea();
    const int areaLeft = static_cast<int>(area.left);
    const int areaTop = static_cast<int>(area.top);
    const int areaWidth = static_cast<int>(area.right - area.left);
    const int areaHeight = static_cast<int>(area.bottom - area.top);
    const int factor = shownFactor();
    int width = picture_.width * std::max(factor, 1);
    int height = picture_.height * std::max(factor, 1);
    if (factor == 0) {
        // Reduced to fit, keeping the picture's proportions.
        if (static_cast<long long>(areaWidth) * picture_.height <=
            static_cast<long long>(areaHeight) * picture_.width) {
            width = areaWidth;
            height = std::max(1, static_cast<int>(static_cast<long long>(areaWidth) *
                                                  picture_.height / picture_.width));
        } else {
            height = areaHeight;
            width = std::max(1, static_cast<int>(static_cast<long long>(areaHeight) *
                                                 picture_.width / picture_.height));
        }
    }
    // Centred while it fits; a larger one starts at the area's top left.
    const int left = areaLeft + std::max(0, (areaWidth - width) / 2);
    const int top = areaTop + std::max(0, (areaHeight - height) / 2);
    return RECT{left, top, left + width, top + height};
}

void ImagePreview::paint(HDC dc) const {
    RECT client{};
    ::GetClientRect(window_, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ previousFont = font_ ? ::SelectObject(dc, font_) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    RECT line{kMargin, 2, client.right - kMargin, kTopLineHeight};
    std::wstring title = offered_ && row_ >= 0 ? L"Item " + std::to_wstring(row_) + L": " : L"";
    title += status_;
    if (picture_.width > 0) {
        const std::wstring zoom = zoomText();
        ::DrawTextW(dc, zoom.c_str(), -1, &line, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (picture_.width == 0) {
        // The reason, wrapped, where the picture would be.
        RECT area = pictureArea();
        ::DrawTextW(dc, title.c_str(), -1, &area, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    } else {
        ::DrawTextW(dc, title.c_str(), -1, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[256];
        } info{};
        info.header.biSize = sizeof info.header;
        info.header.biWidth = picture_.width;
        info.header.biHeight = -picture_.height;  // rows top to bottom
        info.header.biPlanes = 1;
        info.header.biBitCount = 8;
        info.header.biCompression = BI_RGB;
        info.header.biClrUsed = 256;
        std::copy(picture_.colours.begin(), picture_.colours.end(), info.colours);
        const RECT target = pictureRect();
        // Sharp pixels: each picture pixel becomes a block of screen pixels, never a blend.
        ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchDIBits(dc, target.left, target.top, target.right - target.left,
                        target.bottom - target.top, 0, 0, picture_.width, picture_.height,
                        picture_.indices.data(), reinterpret_cast<const BITMAPINFO*>(&info),
                        DIB_RGB_COLORS, SRCCOPY);
    }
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
    case WM_SIZE: ::InvalidateRect(window_, nullptr, FALSE); return 0;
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
