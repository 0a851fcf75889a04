// The Windows edition's window program: Form1 in the program folder, until it is closed.
#include <windows.h>

#include "Commands.h"
#include "Messages.h"
#include "UResText.h"

// Registers the window classes before Form1 is built, then handles messages until the loop ends;
// an exception is shown and gives exit code 1.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    try {
        zarn::win::registerWindowClasses();
        zarn::win::TForm1 Form1(zarn::ProgramFolders::at(zarn::runningProgramFolder()));
        Form1.quitWhenClosed();
        ::ShowWindow(Form1.handle(), showCommand);
        MSG message;
        // WM_QUIT gives 0 and an error -1, so both end the loop.
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            // Shortcuts come first, as the dialog calls below could use up their keys.
            if (Form1.handleShortcut(message)) continue;
            if (Form1.findDialog() && ::IsDialogMessageW(Form1.findDialog(), &message)) continue;
            if (::IsDialogMessageW(Form1.handle(), &message)) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        return 0;
    } catch (...) {
        zarn::win::showCurrentException(nullptr);
        return 1;
    }
}
