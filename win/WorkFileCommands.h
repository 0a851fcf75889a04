#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "Commands.h"
#include "EditSession.h"

namespace zarn::win {

// The translator's work file in the Win32 window: Ctrl+Shift+O loads a translation file (PO or
// CSV) into the texts as one undo step, Ctrl+Shift+S writes the texts as one. A refused file
// lists every entry refused with its file, line and character and changes nothing. Neither
// command touches the container or the Save button.
class WorkFileCommands {
public:
    static constexpr wchar_t kLoadTitle[] = L"Load a translation";
    static constexpr wchar_t kWriteTitle[] = L"Write the translation to";

    // What the commands need of the window.
    struct Window {
        HWND owner = nullptr;
        EditSession* session = nullptr;
        // The container the window holds (its writes never replace it).
        const SourceHandle* source = nullptr;
        // The container's path as the last Open confirmed it; empty before the first.
        std::function<std::wstring()> containerPath;
        // Switches the window to the named code page.
        std::function<void(const std::string&)> chooseCodePage;
        // The texts changed: the table shows them anew.
        std::function<void()> textsChanged;
    };

    explicit WorkFileCommands(Window window) : window_(std::move(window)) {}

    // The commands with their dialogs and message boxes.
    void loadTranslation();
    void writeTranslation();

    // The same after the dialog confirmed `path`: the message box says how it went.
    void loadTranslationFrom(const std::wstring& path);
    void writeTranslationTo(const std::wstring& path);

    // The work file loaded or written last.
    const std::wstring& lastFile() const { return lastFile_; }

private:
    // The system's open or save dialog; empty when cancelled.
    std::wstring askPath(bool forWriting);

    Window window_;
    std::wstring lastFile_;
};

}  // namespace zarn::win
