/*
 * Builds the editor's main window and runs Open and Save over one shared set of state: the item
 * table, the edit session on top of it, the trace and the open source stream. Window messages
 * reach the object through formProc, those of the tab pages' controls through sheetProc, and keys
 * through handleShortcut; clicks and shortcuts end in the same handlers. A command changes the
 * table first, then the session is reset, then the grid, preview and log are told, so that no view
 * works from edits of rows that are gone. The window classes must be registered before a TForm1 is
 * constructed, and closing the window releases the side panes before the source stream.
 */
#include "UResText.h"

#include <commctrl.h>
#include <windowsx.h>

#include <iterator>
#include <stdexcept>
#include <utility>

#include "CommandProgress.h"
#include "ContainerSave.h"
#include "FindMessages.h"
#include "FileVersion.h"
#include "GoToIndexDialog.h"
#include "Messages.h"
#include "ResError.h"
#include "Win32Text.h"

namespace zarn::win {

namespace {

constexpr wchar_t kSheetClassName[] = L"TTabSheet";
constexpr int kDesignLeft = 190;
constexpr int kDesignTop = 108;
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The last part of a path, as the progress window names the file.
std::wstring fileNameOf(const std::wstring& path) {
    // Both separators count, so "C:\dat/a.res" gives "a.res". A path without one is returned
    // whole, and a path ending in one gives an empty name.
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Takes the code page of the system's locale if CodePage knows it, else Western European. The
// fallback is dereferenced without a test, so its name must stay one that byName accepts.
CodePage defaultCodePage() {
    if (auto page = CodePage::byName(CodePage::localeDefaultName())) return *page;
    return *CodePage::byName("windows-1252");
}

// Adds WS_CHILD itself but not WS_VISIBLE, which the caller has to pass. The control starts with
// zero size at 0,0 and gets its place in layOut. For a child window the menu argument of
// CreateWindowExW carries the control id, hence the cast; that id comes back in WM_COMMAND.
HWND child(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id,
           DWORD exStyle = 0) {
    const HWND window = ::CreateWindowExW(
        exStyle, className, text, WS_CHILD | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
    if (!window) throw std::runtime_error("Cannot create the window's controls");
    return window;
}

// The Windows code pages the texts can be shown in, with the script each is for.
struct WindowsCodePage {
    const char* name;
    const wchar_t* script;
};
// The position in this table is the menu command less one in showCodePageMenu, and `name` is
// passed to CodePage::byName, so a new entry needs a name known there.
constexpr WindowsCodePage kWindowsCodePages[] = {
    {"windows-1250", L"Central European"}, {"windows-1251", L"Cyrillic"},
    {"windows-1252", L"Western European"}, {"windows-1253", L"Greek"},
    {"windows-1254", L"Turkish"},          {"windows-1255", L"Hebrew"},
    {"windows-1256", L"Arabic"},           {"windows-1257", L"Baltic"},
    {"windows-1258", L"Vietnamese"},       {"windows-874", L"Thai"},
    {"windows-932", L"Japanese"},          {"windows-936", L"Chinese Simplified"},
    {"windows-949", L"Korean"},            {"windows-950", L"Chinese Traditional"}};

// The log's text as the edit control shows lines.
std::wstring logText(const std::string& trace) {
    // An edit control breaks lines at "\r\n" only, so "a\nb" becomes "a\r\nb". The reserve allows
    // for one added character per 16 bytes of trace; text with shorter lines still fits, at the
    // price of a reallocation.
    std::wstring text;
    text.reserve(trace.size() + trace.size() / 16);
    for (const wchar_t c : toUtf16(trace)) {
        if (c == L'\n') text += L'\r';
        text += c;
    }
    return text;
}

}  // namespace

// The page class is a copy of the form's class with another name and no icon. Both start with
// DefWindowProcW and get their real procedures later, per window.
void registerWindowClasses() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                                                       ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);

    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    // CreateWindowExW sends messages before it returns, when no TForm1 is attached to the window
    // yet. The default procedure answers those; the constructor puts formProc in afterwards.
    form.lpfnWndProc = &DefWindowProcW;
    form.hInstance = instance;
    form.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    form.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!form.hIcon) form.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    // A class background may be a system colour number plus one in place of a brush, so there is
    // nothing to delete.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = TForm1::kClassName;
    ::RegisterClassExW(&form);

    WNDCLASSEXW sheet = form;
    sheet.hIcon = nullptr;
    sheet.lpszClassName = kSheetClassName;
    ::RegisterClassExW(&sheet);
}

TForm1::TForm1(ProgramFolders folders)
    : folders_(std::move(folders)), codePage_(defaultCodePage()) {
    // The window's size is set so that its client area has the design size, whatever the
    // system's frame takes.
    RECT outer{0, 0, kDesignClientWidth, kDesignClientHeight};
    ::AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
    // AdjustWindowRectEx moves left and top below zero, so the outer size is the difference of the
    // edges: with a frame of 8 pixels at each side, left is -8 and right 800, which makes 808. The
    // style must be the one passed to AdjustWindowRectEx, or the client area misses the design
    // size.
    form_ = ::CreateWindowExW(0, kClassName, kDesignCaption, kFormStyle, kDesignLeft, kDesignTop,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    if (!form_) throw std::runtime_error("Cannot create the window");
    ::SetWindowLongPtrW(form_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(form_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::formProc));
    // From here on messages arrive in formMessage while the members are still being made, which is
    // why it tests SG1 and find_ before using them.
    createControls();
    FormCreate();
}

// Destroying a live window sends WM_DESTROY and WM_NCDESTROY into formMessage, which runs
// FormDestroy and clears form_. If the user has closed the window already, form_ is null and that
// step is skipped. The second FormDestroy then finds empty pointers and does nothing. The font
// goes last, after the controls that draw with it.
TForm1::~TForm1() {
    if (form_ && ::IsWindow(form_)) ::DestroyWindow(form_);
    FormDestroy();
    if (font_) ::DeleteObject(font_);
}

// The order follows what each part is handed: the font before the controls and the status strip,
// the pages before the grid, and the grid and status strip before the find controls. The callbacks
// are set once the objects they reach exist, and layOut comes last because it touches nearly all
// of them.
void TForm1::createControls() {
    // "MS Sans Serif", 8 points at 96 dpi.
    font_ = ::CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    const auto setFont = [this](HWND window) {
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    };
    ::SendMessageW(form_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    // Created in tab order: the dialog keys walk the controls in this order.
    btnOpenRes = child(form_, L"BUTTON", L"Open RES", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                       idOpenRes);
    // WS_EX_CONTROLPARENT, here and on the two pages, lets the dialog keys step into the nested
    // windows; without it Tab would not get from the buttons to the controls on the page.
    PageControl1 = child(form_, WC_TABCONTROLW, L"", WS_VISIBLE | WS_CLIPCHILDREN, idPageControl,
                         WS_EX_CONTROLPARENT);
    // Disabled until an Open has ended well, as there is no table to write before that.
    btnSaveRes = child(form_, L"BUTTON", L"Save RES",
                       WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, idSaveRes);
    btnAbout = child(form_, L"BUTTON", L"About", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, idAbout);
    // Not a tab stop: the design's tab order stays as it is.
    btnCodePage = child(form_, L"BUTTON", toUtf16(codePage_.name()).c_str(),
                        WS_VISIBLE | BS_PUSHBUTTON, idCodePage);
    for (HWND button : {btnOpenRes, PageControl1, btnSaveRes, btnAbout, btnCodePage}) {
        setFont(button);
    }
    status_ = std::make_unique<StatusStrip>(form_, font_);

    // One tab: the log's page has none, so the user never reaches it.
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<wchar_t*>(L"List It");
    ::SendMessageW(PageControl1, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&tab));

    // Created without WS_VISIBLE, unlike TabSheet2, so the log's page starts hidden and the
    // WM_SHOWWINDOW that sheetProc waits for comes only if something shows it.
    TabSheet1 = child(PageControl1, kSheetClassName, L"Read It", WS_CLIPCHILDREN, 0,
                      WS_EX_CONTROLPARENT);
    Memo1 = child(TabSheet1, L"EDIT", L"",
                  WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, idMemo,
                  WS_EX_CLIENTEDGE);
    setFont(Memo1);
    ::SendMessageW(Memo1, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    TabSheet2 = child(PageControl1, kSheetClassName, L"List It", WS_VISIBLE | WS_CLIPCHILDREN, 0,
                      WS_EX_CONTROLPARENT);
    // The pages are the parents of the memo and the grid, so those controls' notifications go to
    // the pages. The default procedure would not hand WM_NOTIFY or WM_COMMAND on to the form.
    for (HWND sheet : {TabSheet1, TabSheet2}) {
        ::SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::sheetProc));
    }
    SG1 = std::make_unique<ItemGrid>(TabSheet2, idGrid, session_, font_);
    preview_ = std::make_unique<ImagePreview>(form_, SourceStream);
    createDeskTools();
    // Both pointers are tested because FormDestroy empties them while the grid still exists and
    // may report a row.
    SG1->onCurrentRowChanged = [this](int row) {
        if (preview_) preview_->currentRowChanged(row);
        if (detail_) detail_->currentRowChanged(row);
    };
    find_ = std::make_unique<FindControls>(form_, *SG1, session_, *status_);
    // Runs after changes to the texts, to keep the edit count and the detail pane in step with the
    // session. Findings are dropped just for undo, redo and a newly listed table; other changes
    // leave the status message standing.
    SG1->onTextsChanged = [this](ItemGrid::TextsChange change) {
        status_->showEditedCount(session_.edits().editedCount());
        if (detail_) detail_->refresh();
        // What the status said of the texts no longer holds.
        if (change == ItemGrid::TextsChange::UndoneOrRedone ||
            change == ItemGrid::TextsChange::Listed) {
            find_->forgetFindings();
        }
    };
    // The controls still have zero size, and WM_SIZE is ignored until SG1 exists, so this call
    // gives them their first places.
    layOut();
}

void TForm1::FormCreate() {
    const std::wstring caption = std::wstring(kDesignCaption) + L" v." + GetVersionText();
    ::SetWindowTextW(form_, caption.c_str());
}

// Wires the work file commands to the window through callbacks, which read the state when called:
// containerPath, for example, gives the file chosen last in the Open dialog, not the one known at
// construction. The detail pane reports the row it changed, and the grid is told of that row
// alone.
void TForm1::createDeskTools() {
    WorkFileCommands::Window window;
    window.owner = form_;
    window.session = &session_;
    window.source = &SourceStream;
    window.containerPath = [this] { return OD1.FileName(); };
    window.chooseCodePage = [this](const std::string& name) { chooseCodePage(name); };
    window.textsChanged = [this] { SG1->tableChanged(); };
    workFile_ = std::make_unique<WorkFileCommands>(std::move(window));
    detail_ = std::make_unique<DetailPane>(form_, session_, font_,
                                           [this](int row) { SG1->rowsChanged({row}); });
}

void TForm1::toggleDetailPane() {
    // Hidden with the focus in it, the pane gives the focus back to the texts.
    const bool hadFocus = ::IsChild(detail_->handle(), ::GetFocus());
    detail_->setShown(!detail_->shown(), preview_->handle());
    // hadFocus had to be read before setShown, since hiding a window takes the focus from the
    // controls in it.
    if (hadFocus) ::SetFocus(SG1->editor());
}

// Runs on WM_DESTROY and again from the destructor, which is harmless because resetting an empty
// pointer does nothing. The preview was built on SourceStream, so it goes before the stream.
void TForm1::FormDestroy() {
    detail_.reset();
    preview_.reset();
    SourceStream.reset();
}

std::wstring TForm1::GetVersionText() const { return toUtf16(runningProgramVersion()); }

// Computes each place from the client size. At the design size of 792 by 486, "About" starts at
// 714, and the page control is 791 by 455 from y 30, which ends at 485, one pixel above the bottom
// edge.
void TForm1::layOut() {
    RECT client{};
    ::GetClientRect(form_, &client);
    const int width = client.right;
    const int height = client.bottom;
    constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(btnOpenRes, nullptr, 2, 2, 75, 25, flags);
    ::SetWindowPos(btnSaveRes, nullptr, 108, 2, 75, 25, flags);
    ::SetWindowPos(btnCodePage, nullptr, 190, 2, 130, 25, flags);
    // The About button keeps 3 pixels to the right edge, the page control 1 to the right and
    // bottom edges.
    ::SetWindowPos(btnAbout, nullptr, width - 3 - 75, 2, 75, 25, flags);
    // With the strip's measures the status is hidden below a width of 626 and the count below 540;
    // at 792 the status gets 246 pixels.
    status_->layOut(width);
    ::SetWindowPos(PageControl1, nullptr, 0, 30, width - 1, height - 31, flags);

    // TCM_ADJUSTRECT with FALSE turns the tab control's own rectangle into the area below its
    // tabs. The rectangle starts at 0,0, so the result is in the page control's coordinates, which
    // its child pages need.
    RECT page{0, 0, width - 1, height - 31};
    ::SendMessageW(PageControl1, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    const int pageWidth = page.right - page.left;
    const int pageHeight = page.bottom - page.top;
    // Both pages get the same place. The flags neither show nor hide, so the log's page stays as
    // it was.
    for (HWND sheet : {TabSheet1, TabSheet2}) {
        ::SetWindowPos(sheet, nullptr, page.left, page.top, pageWidth, pageHeight, flags);
    }
    ::SetWindowPos(Memo1, nullptr, 2, 2, 209, pageHeight - 4, flags);
    ::SetWindowPos(SG1->handle(), nullptr, 2, 2, pageWidth - 2, pageHeight - 4, flags);
}

void TForm1::showCommandResult() {
    SG1->tableChanged();
    // The edit control takes seconds per hundred thousand lines, and the log's page is never
    // shown to the user: the log gets its lines when its page is shown.
    logStale_ = true;
    // While the page is hidden logStale_ stays set, and sheetProc calls showLog when the page
    // appears.
    if (::IsWindowVisible(TabSheet1)) showLog();
}

// An unknown name changes nothing. Otherwise codePage_ is assigned before the session is told,
// because session_ was constructed with that object; the grid comes last, so that it shows texts
// of a session that has already switched.
bool TForm1::chooseCodePage(const std::string& name) {
    const auto page = CodePage::byName(name);
    if (!page) return false;
    codePage_ = *page;
    session_.codePageChanged();
    ::SetWindowTextW(btnCodePage, toUtf16(codePage_.name()).c_str());
    SG1->tableChanged();  // the editor shows the text anew and stores nothing
    return true;
}

void TForm1::showCodePageMenu() {
    const HMENU menu = ::CreatePopupMenu();
    // Numbered from 1, because TrackPopupMenu with TPM_RETURNCMD returns 0 when the menu is
    // dismissed. "windows-1251" is the second entry, so command 2 leads back to index 1.
    UINT command = 1;
    for (const WindowsCodePage& page : kWindowsCodePages) {
        const std::wstring label = toUtf16(page.name) + L"\t" + page.script;
        // If the locale's code page is not in the table, no entry is checked.
        const bool current = codePage_.name() == page.name;
        ::AppendMenuW(menu, MF_STRING | (current ? MF_CHECKED : 0), command++, label.c_str());
    }
    RECT button{};
    ::GetWindowRect(btnCodePage, &button);
    // The button's rectangle is in screen coordinates, as TrackPopupMenu expects, so the menu
    // opens just under the button.
    const auto chosen = static_cast<UINT>(::TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, button.left, button.bottom, 0, form_,
        nullptr));
    ::DestroyMenu(menu);
    if (chosen >= 1 && chosen <= std::size(kWindowsCodePages)) {
        chooseCodePage(kWindowsCodePages[chosen - 1].name);
    }
    ::SetFocus(SG1->editor());
}

void TForm1::showTableMenu(POINT screen) {
    // WM_CONTEXTMENU gives -1, -1 when it comes from the keyboard. For LVM_GETITEMRECT the `left`
    // field is also input: it says which part of the row is asked for, here the whole of it.
    if (screen.x == -1 && screen.y == -1) {
        // The menu key: under the current row.
        RECT row{LVIR_BOUNDS, 0, 0, 0};
        ::SendMessageW(SG1->handle(), LVM_GETITEMRECT, SG1->currentRow(),
                       reinterpret_cast<LPARAM>(&row));
        screen = POINT{row.left, row.bottom};
        ::ClientToScreen(SG1->handle(), &screen);
    }
    // Starts at 1 so that 0 means nothing was chosen. The numbers need not follow the order of the
    // menu, as the switch below goes by name.
    enum : UINT {
        kPreviewCommand = 1,
        kDetailCommand,
        kLoadCommand,
        kWriteCommand,
        kCutCommand,
        kCopyCommand,
        kPasteCommand,
        kSelectAllCommand,
        kUndoCommand,
        kRedoCommand
    };
    const HMENU menu = ::CreatePopupMenu();
    // The table's undo, across cells: the edit control's own would undo the cell alone.
    ::AppendMenuW(menu, MF_STRING | (session_.canUndo() ? 0 : MF_GRAYED), kUndoCommand,
                  L"Undo\tCtrl+Z");
    ::AppendMenuW(menu, MF_STRING | (session_.canRedo() ? 0 : MF_GRAYED), kRedoCommand,
                  L"Redo\tCtrl+Y");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // The editor's commands next: this menu stands in for the edit control's own.
    const HWND editor = SG1->editor();
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
    ::SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                   reinterpret_cast<LPARAM>(&selectionEnd));
    // The editor is shown only while a cell is being edited, so a hidden editor greys its four
    // commands, whatever selection it still reports.
    const bool editing = ::IsWindowVisible(editor) != FALSE;
    // Equal ends mean a bare caret: 5 to 5 greys Cut and Copy, 3 to 7 enables them.
    const UINT selected = editing && selectionStart != selectionEnd ? 0 : MF_GRAYED;
    ::AppendMenuW(menu, MF_STRING | selected, kCutCommand, L"Cut\tCtrl+X");
    ::AppendMenuW(menu, MF_STRING | selected, kCopyCommand, L"Copy\tCtrl+C");
    const bool pastable = editing && ::IsClipboardFormatAvailable(CF_UNICODETEXT);
    ::AppendMenuW(menu, MF_STRING | (pastable ? 0 : MF_GRAYED), kPasteCommand, L"Paste\tCtrl+V");
    ::AppendMenuW(menu, MF_STRING | (editing ? 0 : MF_GRAYED), kSelectAllCommand, L"Select All");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // The image preview only for an image container's table.
    if (preview_->offered()) {
        ::AppendMenuW(menu, MF_STRING | (preview_->shown() ? MF_CHECKED : 0), kPreviewCommand,
                      L"Image preview\tCtrl+P");
    }
    ::AppendMenuW(menu, MF_STRING | (detail_->shown() ? MF_CHECKED : 0), kDetailCommand,
                  L"Detail pane\tF2");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kLoadCommand, L"Load translation...\tCtrl+Shift+O");
    ::AppendMenuW(menu, MF_STRING, kWriteCommand, L"Write translation...\tCtrl+Shift+S");
    // TPM_RETURNCMD returns the choice here and sends no WM_COMMAND, so these small numbers cannot
    // be mixed up with the control ids handled in formMessage.
    const auto chosen = static_cast<UINT>(::TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0, form_, nullptr));
    ::DestroyMenu(menu);
    switch (chosen) {
    case kPreviewCommand: preview_->toggle(); break;
    case kDetailCommand: toggleDetailPane(); break;
    case kLoadCommand: workFile_->loadTranslation(); break;
    case kWriteCommand: workFile_->writeTranslation(); break;
    case kCutCommand: ::SendMessageW(editor, WM_CUT, 0, 0); break;
    case kCopyCommand: ::SendMessageW(editor, WM_COPY, 0, 0); break;
    case kPasteCommand: ::SendMessageW(editor, WM_PASTE, 0, 0); break;
    // From 0 to -1 is the edit control's way to say the whole text.
    case kSelectAllCommand: ::SendMessageW(editor, EM_SETSEL, 0, -1); break;
    case kUndoCommand: SG1->undo(); break;
    case kRedoCommand: SG1->redo(); break;
    default: break;
    }
}

// Looks an item up by its index, which need not equal its row. A cancelled dialog changes nothing;
// an index not in the table leaves the current row alone and says so in the status.
void TForm1::goToIndex() {
    const std::optional<int> index = askIndex(form_);
    if (!index) return;
    const int row = session_.rowOfIndex(*index);
    if (row < 0) {
        status_->say(findMessages::noItemWithIndex(*index));
        ::MessageBeep(MB_OK);
        return;
    }
    // Clears what an earlier miss may have left in the status.
    status_->say({});
    SG1->goToRow(row);
    ::SetFocus(SG1->editor());  // the item's text, ready to edit
}

// Called from showCommandResult and from sheetProc. The flag makes the slow filling of the memo
// happen at most once per command, however often the page is shown.
void TForm1::showLog() {
    if (!logStale_) return;
    logStale_ = false;
    ::SetWindowTextW(Memo1, logText(trace_).c_str());
}

void TForm1::openFile(const std::string& path, FileSystem& files) {
    // Lives to the end of the function, on the throwing path too, so the preview's watch stays
    // paused while the table and the stream are replaced and the view is brought up to date.
    const ImagePreview::PausedWatch paused(*preview_);
    try {
        openContainer(path, folders_, table_, trace_, SourceStream, files);
    } catch (...) {
        session_.clear();  // the rows were listed anew, as far as the command went
        preview_->containerOpened(ContainerKind::Text, table_, folders_);  // nothing to show
        showCommandResult();
        throw;
    }
    // The recorded edits belong to the former rows, so they go before the preview and the grid
    // look at the new ones.
    session_.clear();
    // The kind is told from the file name, not from the content.
    preview_->containerOpened(kindOfFileName(path), table_, folders_);
    showCommandResult();
    SG1->goToRow(0);  // a new container starts at its first item
}

void TForm1::openWithProgress(const std::wstring& path) {
    // The progress object supplies the file system the command works through, so it has to outlive
    // openFile. The row count is read through a callback, because the table grows while the
    // command runs.
    CommandProgress progress(form_, systemFileSystem(), CommandProgress::Steps::CreatedFiles,
                             L"Opening " + fileNameOf(path), [this] { return table_.rows.size(); });
    try {
        openFile(toUtf8(path), progress.fileSystem());
    } catch (...) {
        // The table may now mix rows of two containers: saving them would write a corrupt
        // container.
        ::EnableWindow(btnSaveRes, FALSE);
        throw;
    }
}

void TForm1::btnOpenResClick() {
    try {
        // Leaving the dialog without a file keeps the present table, and Save stays as it was.
        if (!OD1.Execute(form_)) {
            showNotice(form_, L"Failed to find a res file");
            return;
        }
        // The progress window is local to this call and is gone before "Done" appears. Save is
        // enabled only if the call returns; when it throws, Save has been disabled on the way out.
        openWithProgress(OD1.FileName());
        showNotice(form_, L"Done");
        ::EnableWindow(btnSaveRes, TRUE);
        ::SetFocus(SG1->handle());  // the user goes on in the texts
    } catch (...) {
        // Exceptions end here, since they must not pass through the system's code that called the
        // window procedure.
        showCurrentException(form_);
    }
}

// Writes the table back to the container chosen last. After a good save the button stays disabled
// until an Open ends well again. When there is no source file, only a notice appears, and the
// edits and the button stay as they are; after other failures Save is enabled for another try.
void TForm1::btnSaveResClick() {
    try {
        std::string output;
        std::wstring notes;  // pictures of another size, pictures in empty slots
        {
            // The inner block ends the progress window and resumes the preview's watch before the
            // session, the views and the notice box have their turn.
            const ImagePreview::PausedWatch paused(*preview_);
            CommandProgress progress(form_, systemFileSystem(), CommandProgress::Steps::Writes,
                                     L"Saving " + fileNameOf(OD1.FileName()),
                                     [this] { return table_.rows.size(); });
            const SaveOutcome saved = saveAnyContainer(toUtf8(OD1.FileName()), folders_, table_,
                                                       SourceStream, progress.fileSystem());
            output = saved.path;
            for (const std::string& note : saved.notes) notes += L'\n' + toUtf16(note);
        }
        // The saved texts are the new originals; the zero bytes just appended are no edits.
        session_.startAfresh();
        // The preview goes on with the items as written.
        if (preview_->offered()) preview_->containerOpened(ContainerKind::Image, table_, folders_);
        SG1->tableChanged();
        // Each note already starts with a line break, so one more in front leaves an empty line
        // between the output path and the first note.
        if (!notes.empty()) notes.insert(notes.begin(), L'\n');
        showNotice(form_, L"Output File Ready: " + toUtf16(output) + notes);
        ::EnableWindow(btnSaveRes, FALSE);
    } catch (const NoSourceFile& notice) {
        showNotice(form_, toUtf16(notice.what()));
    } catch (...) {
        // A failed write has already laid the table out anew. Its texts now end in their added
        // zero bytes, which the recorded steps do not know of: the edits start afresh too.
        if (table_.textsTerminated) session_.startAfresh();
        SG1->tableChanged();
        ::EnableWindow(btnSaveRes, TRUE);
        showCurrentException(form_);
    }
}

void TForm1::btnAboutClick() {
    ::MessageBoxW(form_,
                  L"Zarn RES Text Editor, written by Orsk Zarn (" ZARN_HOMEPAGE_URL L").\n"
                  L"Quellmark, its texts and images are the property of the game's rights holder.",
                  L"Information", MB_OK | MB_ICONINFORMATION);
}

// True means the key is used up. Find again is tested first, before the checks on the target
// window, so that it also works from the Find dialog.
bool TForm1::handleShortcut(const MSG& message) {
    if (find_->isFindAgainKey(message)) {
        // GetKeyState is negative while a key is down, so the argument is true without Shift.
        find_->findAgain(::GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    // Keys with Alt held are left alone. AltGr arrives as Ctrl+Alt, and the characters typed with
    // it must reach the editor instead of running a command.
    if (message.message != WM_KEYDOWN || ::GetKeyState(VK_MENU) < 0) return false;
    // The preview and the detail pane are windows of their own, not children of the form, so
    // IsChild on the form does not find them.
    const bool inPreview = preview_ && message.hwnd == preview_->handle();
    const bool inDetail = detail_ && (message.hwnd == detail_->handle() ||
                                      ::IsChild(detail_->handle(), message.hwnd));
    if (message.hwnd != form_ && !::IsChild(form_, message.hwnd) && !inPreview && !inDetail)
        return false;
    if (message.wParam == VK_F2 && ::GetKeyState(VK_CONTROL) >= 0) {
        toggleDetailPane();
        return true;
    }
    if (::GetKeyState(VK_CONTROL) >= 0) return false;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    // The virtual key codes of letters are their capital letters, so these cases match whatever
    // the state of Shift or Caps Lock.
    switch (message.wParam) {
    case 'O':
        if (shift) {
            workFile_->loadTranslation();
        } else {
            btnOpenResClick();
        }
        return true;
    case 'S':
        if (shift) {
            // With Save disabled the key does nothing but still counts as handled.
            workFile_->writeTranslation();
        } else if (::IsWindowEnabled(btnSaveRes)) {
            btnSaveResClick();
        }
        return true;
    case 'Z':
        if (shift) {
            SG1->redo();
        } else {
            SG1->undo();
        }
        return true;
    case 'Y':
        // False passes the key on, so a combination with Shift that has no meaning here reaches
        // the focused control.
        if (shift) return false;
        SG1->redo();
        return true;
    case 'G':
        if (shift) return false;
        goToIndex();
        return true;
    case 'P':
        if (shift) return false;
        if (preview_ && preview_->offered()) {
            preview_->toggle();
        } else {
            ::MessageBeep(MB_OK);  // a text container has no pictures
        }
        return true;
    case 'F':
    case 'H':
        if (shift) return false;
        showFindDialog(message.wParam == 'H');
        return true;
    default: return false;
    }
}

LRESULT CALLBACK TForm1::formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Empty until the constructor has stored the object, which it does before it installs this
    // procedure.
    if (!form) return ::DefWindowProcW(window, message, wParam, lParam);
    return form->formMessage(message, wParam, lParam);
}

LRESULT CALLBACK TForm1::sheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND formWindow = ::GetAncestor(window, GA_ROOT);
    // A page passes its controls' notifications on to the window.
    if (message == WM_NOTIFY || message == WM_COMMAND) {
        // The form's answer goes back to the control, because some notifications, such as custom
        // draw, act on the returned value.
        return ::SendMessageW(formWindow, message, wParam, lParam);
    }
    // wParam is nonzero when the page is about to be shown, the moment at which a stale log has to
    // be filled in.
    if (message == WM_SHOWWINDOW && wParam) {
        auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(formWindow, GWLP_USERDATA));
        if (form && window == form->TabSheet1) form->showLog();
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TForm1::formMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // This number is registered at run time and is no constant, so it cannot be a case label
    // below.
    if (message == FindControls::requestMessage() && find_) {
        find_->onRequest(*reinterpret_cast<const FINDREPLACEW*>(lParam));
        return 0;
    }
    switch (message) {
    case WM_COMMAND:
        // The memo's notifications also arrive here through sheetProc, but with other codes than a
        // click.
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case idOpenRes: btnOpenResClick(); return 0;
            case idSaveRes: btnSaveResClick(); return 0;
            case idAbout: btnAboutClick(); return 0;
            case idCodePage: showCodePageMenu(); return 0;
            default: break;
            }
        }
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        const HWND list = SG1 ? SG1->handle() : nullptr;
        // Children of the table, such as the list view's header, count as the table too.
        if (list && (header->hwndFrom == list || ::GetParent(header->hwndFrom) == list)) {
            return SG1->onNotify(header);
        }
        return 0;
    }
    case WM_CONTEXTMENU:
        // The default procedures pass this message up from the table through its page to the form,
        // while wParam keeps naming the window clicked.
        if (SG1 && reinterpret_cast<HWND>(wParam) == SG1->handle()) {
            // These macros keep the sign, which the -1, -1 of the menu key and screens left of the
            // main one need.
            showTableMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        return ::DefWindowProcW(form_, message, wParam, lParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);  // the image preview draws in it
    case WM_SIZE:
        // Once SG1 exists, so do the other controls that layOut places.
        if (SG1) layOut();
        return 0;
    case WM_CLOSE:
        // Closing asks nothing: edits not saved are dropped.
        ::DestroyWindow(form_);
        return 0;
    case WM_DESTROY:
        FormDestroy();
        // Without the flag, closing the window leaves the caller's message loop running.
        if (quitWhenClosed_) ::PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // The last message a window gets. With form_ cleared, the destructor does not destroy the
        // window a second time.
        form_ = nullptr;
        return 0;
    default: return ::DefWindowProcW(form_, message, wParam, lParam);
    }
}

}  // namespace zarn::win
