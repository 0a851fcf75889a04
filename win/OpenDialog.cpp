#include "OpenDialog.h"

#include <commdlg.h>

#include <vector>

namespace zarn::win {

namespace {

// Three filters, each a label and a pattern, the list ending in an empty pair.
constexpr wchar_t kFilters[] =
    L"All RES Files (*.res)\0*.res\0"
    L"Image RES Files (*pic.res)\0*pic.res\0"
    L"Text RES Files (*text.res)\0*text.res\0";

bool isFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring OpenDialog::initialFolder() const {
    if (isFolder(kGameFolder)) return kGameFolder;
    const std::size_t cut = fileName_.find_last_of(L"\\/");
    if (cut != std::wstring::npos) {
        std::wstring folder = fileName_.substr(0, cut + 1);
        if (isFolder(folder)) return folder;
    }
    return {};
}

bool OpenDialog::Execute(HWND owner) {
    // Room for any path the system takes; the last confirmed name is offered again.
    std::vector<wchar_t> name(32768, L'\0');
    fileName_.copy(name.data(), name.size() - 1);
    const std::wstring folder = initialFolder();

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilters;
    dialog.nFilterIndex = filterIndex_;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = kTitle;
    dialog.lpstrDefExt = L"res";
    // No read-only box, resizable; neither the file nor its folder has to exist. The working
    // folder of the program stays where it was.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (!::GetOpenFileNameW(&dialog) || name[0] == L'\0') return false;
    fileName_ = name.data();
    filterIndex_ = dialog.nFilterIndex;
    return true;
}

}  // namespace zarn::win
