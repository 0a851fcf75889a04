// The image preview of the Windows window, in process: the real TForm1 with an image container
// open, its preview window driven by the keys a user types into it.
#include <windows.h>
// (the common controls need windows.h first)
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "PcxFixtures.h"
#include "UResText.h"

namespace zarn::test {
namespace {

using win::ImagePreview;
using win::TForm1;

RECT placeOf(HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool samePlace(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// width x height indices counting up from `first`, so that every pixel tells its place.
std::vector<std::uint8_t> countingIndices(int width, int height, int first) {
    std::vector<std::uint8_t> indices;
    for (int i = 0; i < width * height; ++i)
        indices.push_back(static_cast<std::uint8_t>(first + i));
    return indices;
}

class ImagePreviewWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { win::registerWindowClasses(); }

    void SetUp() override {
        // Colours that differ per channel: red and blue swapped would show.
        palette = colourfulPalette(3);
        program.put("palette.bin", palette);
        form = std::make_unique<TForm1>(program.folders());
        ::ShowWindow(form->handle(), SW_SHOW);
    }

    ImagePreview& preview() { return form->imagePreview(); }

    // Ctrl+P as the message loop hands it to the window, typed in the table's editor.
    bool ctrlP() {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        ::SetKeyboardState(keys);
        MSG message{};
        message.hwnd = form->SG1->editor();
        message.message = WM_KEYDOWN;
        message.wParam = 'P';
        const bool handled = form->handleShortcut(message);
        keys[VK_CONTROL] = 0;
        ::SetKeyboardState(keys);
        return handled;
    }

    void typeInPreview(const std::wstring& keys) {
        for (const wchar_t key : keys) ::SendMessageW(preview().handle(), WM_CHAR, key, 1);
    }

    // Gives the preview a client area of the given size.
    void resizePreview(int width, int height) {
        RECT outer{0, 0, width, height};
        const HWND window = preview().handle();
        ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
        ::SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The preview's client area as it draws it, pixel by pixel.
    COLORREF drawnPixel(int x, int y) {
        const HWND window = preview().handle();
        RECT client{};
        ::GetClientRect(window, &client);
        const HDC screen = ::GetDC(window);
        const HDC dc = ::CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = client.right;
        info.bmiHeader.biHeight = -client.bottom;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ previous = ::SelectObject(dc, bitmap);
        ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        const COLORREF colour = ::GetPixel(dc, x, y);
        ::SelectObject(dc, previous);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(window, screen);
        return colour;
    }

    COLORREF paletteColour(int index) const {
        const auto at = [&](int channel) {
            return static_cast<std::uint8_t>(
                palette[static_cast<std::size_t>(1 + index * 3 + channel)]);
        };
        return RGB(at(0), at(1), at(2));
    }

    ProgramFolder program;
    std::string palette;
    std::unique_ptr<TForm1> form;
};

TEST_F(ImagePreviewWindowTest, IsOfferedOnlyForImageContainersAndMovesNoControl) {
    EXPECT_FALSE(preview().offered());
    form->openFile(program.put("words text.res", textContainer({"Hello"})));
    EXPECT_TRUE(ctrlP());  // taken, but a text container has no pictures
    EXPECT_FALSE(preview().shown());

    const RECT tableBefore = placeOf(form->SG1->handle());
    const RECT aboutBefore = placeOf(form->btnAbout);
    form->openFile(program.put("gamepic.res", imageContainer({pcxItem(2, 2, {1, 2, 3, 4})})));
    EXPECT_TRUE(preview().offered());
    EXPECT_FALSE(preview().shown());  // hidden until asked for
    EXPECT_TRUE(ctrlP());
    EXPECT_TRUE(preview().shown());
    // A window of its own, owned by the main window: no child control.
    EXPECT_FALSE(::GetWindowLongPtrW(preview().handle(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(::GetWindow(preview().handle(), GW_OWNER), form->handle());
    EXPECT_TRUE(samePlace(placeOf(form->SG1->handle()), tableBefore));
    EXPECT_TRUE(samePlace(placeOf(form->btnAbout), aboutBefore));
    EXPECT_TRUE(ctrlP());
    EXPECT_FALSE(preview().shown());

    // Closing the preview hides it; Ctrl+P brings it back. A text container takes it away.
    EXPECT_TRUE(ctrlP());
    ::SendMessageW(preview().handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(preview().shown());
    EXPECT_TRUE(ctrlP());
    EXPECT_TRUE(preview().shown());
    form->openFile(program.put("words text.res", textContainer({"Hello"})));
    EXPECT_FALSE(preview().offered());
    EXPECT_FALSE(preview().shown());
}

TEST_F(ImagePreviewWindowTest, ShowsTheCurrentRowsPictureInThePaletteAndFollowsTheRow) {
    const std::vector<std::string> items = {pcxItem(3, 2, countingIndices(3, 2, 10)), "Q",
                                            std::string(200, 'x'),
                                            pcxItem(2, 3, countingIndices(2, 3, 200))};
    form->openFile(program.put("gamepic.res", imageContainer(items)));
    ASSERT_TRUE(ctrlP());

    const ImagePreview::Picture& picture = preview().picture();
    ASSERT_EQ(picture.width, 3);
    ASSERT_EQ(picture.height, 2);
    EXPECT_EQ(preview().statusText(), L"3 \u00D7 2 pixels");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(picture.indexAt(x, y), 10 + y * 3 + x) << x << "," << y;
    for (int index : {0, 10, 128, 255}) {
        const RGBQUAD colour = picture.colours[static_cast<std::size_t>(index)];
        EXPECT_EQ(RGB(colour.rgbRed, colour.rgbGreen, colour.rgbBlue), paletteColour(index))
            << index;
    }

    // Drawn with sharp pixels: every screen pixel of a picture pixel has its palette colour.
    resizePreview(208, 124);  // a picture area of 200 x 100
    const RECT shown = preview().pictureRect();
    const int factor = preview().shownFactor();
    ASSERT_EQ(factor, 32);
    EXPECT_EQ(shown.right - shown.left, 3 * factor);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const int left = shown.left + x * factor;
            const int top = shown.top + y * factor;
            const COLORREF expected = paletteColour(10 + y * 3 + x);
            EXPECT_EQ(drawnPixel(left, top), expected) << x << "," << y;
            EXPECT_EQ(drawnPixel(left + factor - 1, top + factor - 1), expected) << x << "," << y;
        }
    }

    // The current row is followed: a one-byte item, one that does not decode, another picture.
    form->SG1->goToRow(1);
    EXPECT_EQ(preview().picture().width, 0);
    EXPECT_EQ(preview().statusText(), L"No image: an item of 1 byte(s) is not exported.");
    form->SG1->goToRow(2);
    EXPECT_EQ(preview().picture().width, 0);
    EXPECT_EQ(preview().statusText().rfind(L"\u26A0 Does not decode: ", 0), 0u)
        << std::string(preview().statusText().begin(), preview().statusText().end());
    EXPECT_GT(preview().statusText().size(), std::wstring(L"\u26A0 Does not decode: ").size());
    form->SG1->goToRow(3);
    ASSERT_EQ(preview().picture().width, 2);
    EXPECT_EQ(preview().picture().indexAt(1, 2), 205);

    // Hidden, it decodes nothing; shown again, it shows the row it was left on.
    ASSERT_TRUE(ctrlP());
    form->SG1->goToRow(0);
    ASSERT_TRUE(ctrlP());
    EXPECT_EQ(preview().picture().width, 3);
}

TEST_F(ImagePreviewWindowTest, ZoomKeysFitShowOneToOneAndStepByWholeFactors) {
    form->openFile(program.put(
        "gamepic.res", imageContainer({pcxItem(10, 8, countingIndices(10, 8, 0)),
                                       pcxItem(300, 40, std::vector<std::uint8_t>(300 * 40, 7))})));
    ASSERT_TRUE(ctrlP());
    resizePreview(208, 124);  // a picture area of 200 x 100
    EXPECT_EQ(preview().zoom(), ImagePreview::kFit);
    EXPECT_EQ(preview().zoomText(), L"Fit (12\u00D7)");

    struct Step {
        std::wstring keys;
        int factor;
        std::wstring text;
    };
    const Step steps[] = {
        {L"1", 1, L"1:1"},       {L"+", 2, L"2\u00D7"},    {L"++=", 5, L"5\u00D7"},
        {L"-", 4, L"4\u00D7"},   {L"1-", 1, L"1:1"},       {L"0", 12, L"Fit (12\u00D7)"},
        {L"+", 13, L"13\u00D7"}, {L"0-", 11, L"11\u00D7"}, {L"0x", 12, L"Fit (12\u00D7)"},
    };
    for (const Step& step : steps) {
        typeInPreview(step.keys);
        EXPECT_EQ(preview().shownFactor(), step.factor)
            << std::string(step.keys.begin(), step.keys.end());
        EXPECT_EQ(preview().zoomText(), step.text)
            << std::string(step.keys.begin(), step.keys.end());
        const RECT shown = preview().pictureRect();
        EXPECT_EQ(shown.right - shown.left, 10 * step.factor);
        EXPECT_EQ(shown.bottom - shown.top, 8 * step.factor);
    }

    // A picture wider than the window is reduced to fit, keeping its proportions; + goes to 1:1.
    form->SG1->goToRow(1);
    EXPECT_EQ(preview().zoomText(), L"Fit (smaller)");
    RECT shown = preview().pictureRect();
    EXPECT_EQ(shown.right - shown.left, 200);
    EXPECT_EQ(shown.bottom - shown.top, 26);
    typeInPreview(L"+");
    EXPECT_EQ(preview().zoomText(), L"1:1");
    shown = preview().pictureRect();
    EXPECT_EQ(shown.right - shown.left, 300);
}

}  // namespace
}  // namespace zarn::test
