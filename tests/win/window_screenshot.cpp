// Shows the window with a container open, for a screenshot (scripts/screenshot-windows):
//   window_screenshot.exe PROGRAM_FOLDER CONTAINER [ROW [preview|detail]]
// Opens CONTAINER as the Open button would (its exports go into PROGRAM_FOLDER\dat), puts the
// current row on ROW, shows the window (with "preview": and the image preview beside it, the
// mouse on a pixel of the picture; with "detail": the detail pane beside it, a translation of
// two lines typed into the pane), paints it, then prints a line that starts with "ready" (and
// gives the client area and the page control's place) and waits until the window is closed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "Commands.h"
#include "UResText.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_screenshot PROGRAM_FOLDER CONTAINER [ROW]\n");
        return 2;
    }
    try {
        zarn::win::registerWindowClasses();
        zarn::win::TForm1 form(zarn::ProgramFolders::at(argv[1]));
        form.quitWhenClosed();
        form.openFile(argv[2]);
        ::EnableWindow(form.btnSaveRes, TRUE);  // as after the Open's "Done"
        ::ShowWindow(form.handle(), SW_SHOW);
        if (argc > 3) form.SG1->goToRow(std::atoi(argv[3]));
        if (argc > 4 && std::string(argv[4]) == "preview") {
            zarn::win::ImagePreview& preview = form.imagePreview();
            // Both in sight, side by side, with room for the frames the window manager draws.
            ::SetWindowPos(form.handle(), nullptr, 10, 10, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            RECT main{};
            ::GetWindowRect(form.handle(), &main);
            ::SetWindowPos(preview.handle(), nullptr, main.right + 16, main.top, 340, 500,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            preview.setShown(true);
            const RECT picture = preview.pictureRect();
            preview.pointAt(POINT{picture.left + (picture.right - picture.left) / 3,
                                  picture.top + (picture.bottom - picture.top) / 2});
        }
        if (argc > 4 && std::string(argv[4]) == "detail") {
            ::SetWindowPos(form.handle(), nullptr, 10, 10, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            zarn::win::DetailPane& pane = form.detailPane();
            pane.setShown(true);
            const HWND text = pane.textEdit();
            ::SendMessageW(text, EM_SETSEL, 0, -1);
            ::SendMessageW(text, EM_REPLACESEL, TRUE,
                           reinterpret_cast<LPARAM>(
                               L"Das Tor ist verschlossen.\r\nDu brauchst den Eisenschl\u00FCssel."));
        }
        ::SetForegroundWindow(form.handle());
        ::SetFocus(form.SG1->handle());
        for (HWND window :
             {form.handle(), form.imagePreview().handle(), form.detailPane().handle()}) {
            ::RedrawWindow(window, nullptr, nullptr,
                           RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN |
                               RDW_UPDATENOW);
        }
        // The line says how the controls lie under this graphics driver: the page control must
        // end 1 pixel inside the client area, right and bottom.
        RECT client{};
        ::GetClientRect(form.handle(), &client);
        RECT pages{};
        ::GetWindowRect(form.PageControl1, &pages);
        ::MapWindowPoints(nullptr, form.handle(), reinterpret_cast<POINT*>(&pages), 2);
        std::printf("ready: client area %ldx%ld, PageControl1 (%ld, %ld)-(%ld, %ld)\n",
                    client.right, client.bottom, pages.left, pages.top, pages.right, pages.bottom);
        std::fflush(stdout);
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "window_screenshot: %s\n", error.what());
        return 1;
    }
}
