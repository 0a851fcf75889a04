#pragma once

#include <windows.h>

#include <string>

namespace zarn::win {

// The folder the open dialog starts in when it exists.
inline constexpr wchar_t kGameFolder[] = L"E:\\Games\\Quellmark\\DAT2\\";

// OD1: the system's open dialog with the container filters. It keeps the full file name and
// the filter of its last confirmed showing; a cancelled showing changes neither.
class OpenDialog {
public:
    static constexpr wchar_t kTitle[] = L"Locate res file to edit";

    // Shows the dialog, modal for `owner`. True when the user confirmed a name.
    bool Execute(HWND owner);

    const std::wstring& FileName() const { return fileName_; }
    DWORD FilterIndex() const { return filterIndex_; }

    // The folder the next showing starts in: the game's folder where it exists, else the folder
    // of the last confirmed file where that exists, else none (the system's choice).
    std::wstring initialFolder() const;

private:
    std::wstring fileName_;
    DWORD filterIndex_ = 1;  // 1-based, as the system counts filters
};

}  // namespace zarn::win
