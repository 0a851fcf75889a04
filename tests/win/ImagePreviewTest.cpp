// The image preview of the Windows window, in process: the real TForm1 with an image container
// open, its preview window driven by the keys a user types into it.
#include <windows.h>
// (the common controls need windows.h first)
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "PcxFixtures.h"
#include "PictureImport.h"
#include "UResText.h"
#include "WindowDriving.h"

namespace zarn::test {
namespace {

using win::ImagePreview;
using win::TForm1;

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

    // Gives the preview a picture area of the given size (the palette strip stays below it).
    void givePictureArea(int width, int height) {
        const HWND window = preview().handle();
        RECT client{};
        ::GetClientRect(window, &client);
        const RECT area = preview().pictureArea();
        RECT outer{0, 0, width + client.right - (area.right - area.left),
                   height + client.bottom - (area.bottom - area.top)};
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

    COLORREF drawnPixel(POINT point) { return drawnPixel(point.x, point.y); }

    // The middle of a rectangle of the client area.
    static POINT middleOf(const RECT& rect) {
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    void moveMouseTo(POINT point) {
        ::SendMessageW(preview().handle(), WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    }

    std::span<const std::uint8_t> paletteBytes() const {
        return {reinterpret_cast<const std::uint8_t*>(palette.data()), palette.size()};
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
    EXPECT_TRUE(sameRect(placeOf(form->SG1->handle()), tableBefore));
    EXPECT_TRUE(sameRect(placeOf(form->btnAbout), aboutBefore));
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
    givePictureArea(200, 100);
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
    givePictureArea(200, 100);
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

TEST_F(ImagePreviewWindowTest, PaletteViewShowsThe256ColoursAndNamesWhatTheMouseIsOver) {
    // Index 42 of a colour whose name is easy to read; 200 is the picture's first pixel.
    palette[1 + 42 * 3] = '\x2A';
    palette[2 + 42 * 3] = '\x80';
    palette[3 + 42 * 3] = '\xFF';
    program.put("palette.bin", palette);
    form->openFile(program.put("gamepic.res", imageContainer({pcxItem(2, 2, {200, 42, 7, 8})})));
    ASSERT_TRUE(ctrlP());
    givePictureArea(200, 100);

    // Sixteen to a row, index 0 at the top left; every swatch filled with its colour.
    const win::PaletteGrid& grid = preview().palette();
    ASSERT_FALSE(grid.empty());
    const RECT area = preview().pictureArea();
    EXPECT_GE(grid.swatchRect(0).top, area.bottom);
    EXPECT_EQ(grid.swatchRect(17).left, grid.swatchRect(1).left);
    EXPECT_GT(grid.swatchRect(17).top, grid.swatchRect(1).top);
    for (int index : {0, 1, 15, 16, 42, 128, 254, 255}) {
        const RECT swatch = grid.swatchRect(index);
        EXPECT_EQ(drawnPixel(swatch.left, swatch.top), paletteColour(index)) << index;
        EXPECT_EQ(drawnPixel(swatch.right - 1, swatch.bottom - 1), paletteColour(index)) << index;
    }

    // Over a swatch: its index and colour, and a ring around it (black inside white).
    const RECT swatch42 = grid.swatchRect(42);
    moveMouseTo(middleOf(swatch42));
    EXPECT_EQ(preview().pointedText(), L"Index 42: #2A80FF (42, 128, 255)");
    EXPECT_EQ(grid.marked(), 42);
    EXPECT_EQ(drawnPixel(swatch42.left, swatch42.top), RGB(0, 0, 0));
    EXPECT_EQ(drawnPixel(swatch42.left - 1, swatch42.top - 1), RGB(255, 255, 255));
    EXPECT_EQ(drawnPixel(middleOf(swatch42)), paletteColour(42));

    // Over the picture: the pixel's place, index and colour, its swatch marked.
    const RECT shown = preview().pictureRect();
    const int factor = preview().shownFactor();
    moveMouseTo(POINT{shown.left + factor + 1, shown.top + 1});
    EXPECT_EQ(preview().pointedText(), L"Pixel 1, 0: index 42, #2A80FF (42, 128, 255)");
    EXPECT_EQ(grid.marked(), 42);
    moveMouseTo(POINT{shown.left, shown.top + factor});
    EXPECT_EQ(grid.marked(), 7);

    // Between the two, and once the mouse leaves, nothing is named.
    moveMouseTo(POINT{1, 1});
    EXPECT_EQ(preview().pointedText(), L"");
    EXPECT_EQ(grid.marked(), -1);
    moveMouseTo(middleOf(grid.swatchRect(3)));
    ::SendMessageW(preview().handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(preview().pointedText(), L"");
    EXPECT_EQ(grid.marked(), -1);

    // A palette file without the palette tail: no colours to show, and the picture says why.
    program.put("palette.bin", std::string(100, '\x01'));
    form->openFile(program.put("secondpic.res", imageContainer({pcxItem(2, 2, {1, 2, 3, 4})})));
    EXPECT_TRUE(preview().palette().empty());
    EXPECT_EQ(preview().picture().width, 0);
    EXPECT_EQ(preview().statusText().rfind(L"\u26A0 Does not decode: ", 0), 0u);
}

TEST_F(ImagePreviewWindowTest, ShowsAPictureChangedInTheExportFolderBesideTheOriginal) {
    std::vector<std::string> items;
    for (int row = 0; row < 6; ++row)
        items.push_back(
            pcxItem(4, 4, std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(row))));
    form->openFile(program.put("gamepic.res", imageContainer(items)));
    ASSERT_TRUE(ctrlP());
    EXPECT_EQ(preview().changedFile(), L"");

    const std::string changed = pcxItem(7, 5, countingIndices(7, 5, 100)) + palette;
    const auto png = [&](const std::string& item, std::span<const std::uint8_t> colours) {
        const std::vector<std::uint8_t> bytes = itemAsPng(
            std::span(reinterpret_cast<const std::uint8_t*>(item.data()), item.size()), colours);
        return std::string(bytes.begin(), bytes.end());
    };
    // Colours the game's palette lacks: the palette of another game.
    std::string foreignPalette = colourfulPalette(3);
    for (std::size_t i = 1; i < foreignPalette.size(); ++i)
        foreignPalette[i] = static_cast<char>(foreignPalette[i] ^ 0x55);
    const std::span<const std::uint8_t> foreign(
        reinterpret_cast<const std::uint8_t*>(foreignPalette.data()), foreignPalette.size());

    // Row: the file written into the export folder, and whether it counts as changed.
    const struct {
        int row;
        std::string name;
        std::string bytes;
        bool shown;
    } cases[] = {
        {0, "0000.pcx", changed, true},
        {1, "0001.pcx", readFile(program.exportPath("0001.pcx")), false},  // written anew
        {2, "0002.png", png(pcxItem(3, 2, countingIndices(3, 2, 50)), paletteBytes()), true},
        {3, "0003.png", png(items[3], paletteBytes()), false},  // the same pixels
        {4, "0004.pcx", "not a picture", true},
        {5, "0005.png", png(pcxItem(3, 2, countingIndices(3, 2, 50)), foreign), true},
    };
    for (const auto& c : cases) writeFile(program.exportPath(c.name), c.bytes);
    // The user comes back from the image editor: the current row's file is looked at again.
    ::SendMessageW(preview().handle(), WM_ACTIVATEAPP, TRUE, 0);
    for (const auto& c : cases) {
        form->SG1->goToRow(c.row);
        ASSERT_EQ(preview().picture().width, 4)
            << c.name;  // the original, as the container holds it
        EXPECT_EQ(preview().picture().indexAt(3, 3), c.row) << c.name;
        if (c.shown) {
            EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(preview().changedFile()),
                                                    program.exportPath(c.name)))
                << c.name;
        } else {
            EXPECT_EQ(preview().changedFile(), L"") << c.name;
            EXPECT_EQ(preview().changedCaption(), L"") << c.name;
        }
    }

    // Shown as a pack would take it: a PNG's colours as the palette's indices; a file that does
    // not decode and one with colours the palette lacks with the reason.
    form->SG1->goToRow(2);
    EXPECT_EQ(preview().changedCaption(), L"Changed: 0002.png");
    ASSERT_EQ(preview().changedPicture().bitCount, 8);
    EXPECT_EQ(preview().changedPicture().indexAt(2, 1), 55);
    form->SG1->goToRow(4);
    EXPECT_EQ(preview().changedPicture().width, 0);
    EXPECT_EQ(preview().changedCaption().rfind(L"Changed: 0004.pcx\n\u26A0 Does not decode: ", 0),
              0u);
    form->SG1->goToRow(5);
    const ImagePreview::Picture& foreignShown = preview().changedPicture();
    ASSERT_EQ(foreignShown.width, 3);
    EXPECT_EQ(foreignShown.bitCount, 24);
    const std::wstring caption = preview().changedCaption();
    EXPECT_EQ(caption.rfind(L"Changed: 0005.png\n\u26A0 ", 0), 0u);
    EXPECT_NE(caption.find(L"palette"), std::wstring::npos);
    const auto foreignColour = [&](int index) {
        const auto at = [&](int channel) {
            return static_cast<std::uint8_t>(
                foreignPalette[static_cast<std::size_t>(1 + index * 3 + channel)]);
        };
        return RGB(at(0), at(1), at(2));
    };
    EXPECT_EQ(foreignShown.colourAt(1, 1), foreignColour(54));

    // Side by side at one factor, each drawn in its own colours.
    form->SG1->goToRow(0);
    givePictureArea(240, 120);
    preview().setZoom(3);
    const RECT original = preview().pictureRect();
    const RECT beside = preview().changedRect();
    EXPECT_EQ(original.right - original.left, 12);
    EXPECT_EQ(beside.right - beside.left, 21);
    EXPECT_EQ(beside.bottom - beside.top, 15);
    EXPECT_GE(beside.left, original.right + ImagePreview::kPictureGap);
    EXPECT_EQ(drawnPixel(original.left, original.top), paletteColour(0));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{6, 0}, std::pair{3, 4}}) {
        EXPECT_EQ(drawnPixel(beside.left + x * 3 + 2, beside.top + y * 3 + 2),
                  paletteColour(100 + y * 7 + x))
            << x << "," << y;
    }
    // Fitted: the larger of the two decides the factor.
    preview().setZoom(ImagePreview::kFit);
    EXPECT_EQ(preview().shownFactor(), 16);  // 7 pixels into half of 240 less the gap

    // Saved by an image editor while the preview is shown: it appears when the user comes back
    // to the program, and goes when the export's bytes are written back.
    form->SG1->goToRow(1);
    const std::string exported = readFile(program.exportPath("0001.pcx"));
    writeFile(program.exportPath("0001.pcx"), changed);
    EXPECT_EQ(preview().changedFile(), L"");
    ::SendMessageW(preview().handle(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(preview().changedFile()),
                                            program.exportPath("0001.pcx")));
    EXPECT_EQ(preview().changedPicture().width, 7);
    writeFile(program.exportPath("0001.pcx"), exported);
    ::SendMessageW(preview().handle(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(preview().changedFile(), L"");
    const RECT alone = preview().changedRect();
    EXPECT_EQ(alone.right - alone.left, 0);
}

TEST_F(ImagePreviewWindowTest, WatchesTheExportFolderWhileShownAndShowsAChangedPictureAtOnce) {
    const std::vector<std::string> items = {pcxItem(4, 4, std::vector<std::uint8_t>(16, 9)),
                                            pcxItem(2, 2, {1, 2, 3, 4})};
    form->openFile(program.put("gamepic.res", imageContainer(items)));
    EXPECT_FALSE(preview().watching());  // hidden: nothing is watched
    const int handlesHidden = openDescriptorCount();
    ASSERT_TRUE(ctrlP());
    ASSERT_TRUE(preview().watching());
    EXPECT_EQ(preview().changedFile(), L"");  // the Open's own exports are no change

    // An image editor saves the shown picture: it appears beside the original without the user
    // doing anything; then a file that does not decode, with the reason; then the export's own
    // bytes again, and the changed side goes.
    const std::filesystem::path shownFile = program.exportPath("0000.pcx");
    const std::string exported = readFile(shownFile);
    writeFile(shownFile, pcxItem(7, 5, countingIndices(7, 5, 100)) + palette);
    ASSERT_TRUE(pumpMessagesUntil([&] { return preview().changedPicture().width == 7; }));
    EXPECT_EQ(preview().changedCaption(), L"Changed: 0000.pcx");
    EXPECT_EQ(preview().changedPicture().indexAt(6, 4), 134);
    writeFile(shownFile, "not a picture");
    ASSERT_TRUE(pumpMessagesUntil([&] { return preview().changedPicture().width == 0; }));
    EXPECT_EQ(preview().changedCaption().rfind(L"Changed: 0000.pcx\n\u26A0 Does not decode: ", 0),
              0u);
    writeFile(shownFile, exported);
    ASSERT_TRUE(pumpMessagesUntil([&] { return preview().changedFile().empty(); }));

    // A new file beside the export (a PNG the editor wrote) counts too, and so does its removal.
    const std::string other = pcxItem(3, 2, countingIndices(3, 2, 50));
    const std::vector<std::uint8_t> png =
        itemAsPng(std::span(reinterpret_cast<const std::uint8_t*>(other.data()), other.size()),
                  paletteBytes());
    writeFile(program.exportPath("0000.png"), std::string(png.begin(), png.end()));
    ASSERT_TRUE(pumpMessagesUntil([&] { return preview().changedPicture().width == 3; }));
    EXPECT_EQ(preview().changedCaption(), L"Changed: 0000.png");
    std::filesystem::remove(program.exportPath("0000.png"));
    ASSERT_TRUE(pumpMessagesUntil([&] { return preview().changedFile().empty(); }));

    // Hidden, it lets the folder go (no handle stays open); shown again, it shows what the folder
    // holds by then.
    ASSERT_TRUE(ctrlP());
    EXPECT_FALSE(preview().watching());
    EXPECT_EQ(openDescriptorCount(), handlesHidden);
    writeFile(shownFile, pcxItem(7, 5, countingIndices(7, 5, 100)) + palette);
    ASSERT_TRUE(ctrlP());
    EXPECT_TRUE(preview().watching());
    EXPECT_EQ(preview().changedPicture().width, 7);

    // The next Open writes the exports anew: watched again afterwards, and they are no change.
    form->openFile(program.put("secondpic.res", imageContainer(items)));
    EXPECT_TRUE(preview().watching());
    EXPECT_EQ(preview().changedFile(), L"");
    writeFile(shownFile, pcxItem(7, 5, countingIndices(7, 5, 100)) + palette);
    ASSERT_TRUE(pumpMessagesUntil([&] { return preview().changedPicture().width == 7; }));

    // A text container withdraws the preview and stops watching; so does closing the program.
    form->openFile(program.put("words text.res", textContainer({"Hello"})));
    EXPECT_FALSE(preview().watching());
    form->openFile(program.put("thirdpic.res", imageContainer(items)));
    ASSERT_TRUE(ctrlP());
    ASSERT_TRUE(preview().watching());
    form.reset();
    EXPECT_EQ(openDescriptorCount(), handlesHidden - 1);  // and the container is let go
}

}  // namespace
}  // namespace zarn::test
