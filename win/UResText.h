#pragma once

#include <windows.h>

#include <commdlg.h>

#include <memory>
#include <string>

#include "CodePage.h"
#include "Commands.h"
#include "DetailPane.h"
#include "EditSession.h"
#include "FindControls.h"
#include "ImagePreview.h"
#include "ItemGrid.h"
#include "ItemTable.h"
#include "OpenDialog.h"
#include "WorkFileCommands.h"
#include "StatusStrip.h"

namespace zarn::win {

// The program's one window, Form1: the Open, Save and About buttons, the page control with the
// item table SG1 on the page shown ("List It") and the log Memo1 on the page the user never
// reaches ("Read It"). The commands run the library's Open and Save on the window's ItemTable;
// the window only shows what they leave. One thread: a command runs to its end inside its
// click, and the window repaints only through the modal dialogs and boxes it shows.
class TForm1 {
public:
    static constexpr wchar_t kClassName[] = L"TForm1";
    static constexpr wchar_t kDesignCaption[] = L"Orsk Zarn Res Text Edit";
    static constexpr int kDesignClientWidth = 792;
    static constexpr int kDesignClientHeight = 486;

    // Control ids (WM_COMMAND).
    enum : int { idOpenRes = 101, idSaveRes, idAbout, idPageControl, idMemo, idGrid, idCodePage };

    // Creates the window (not yet shown) working in `folders`: the program folder with its
    // export folder dat\ and palette.bin.
    explicit TForm1(ProgramFolders folders);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND handle() const { return form_; }
    // The program's own window ends the message loop when it closes.
    void quitWhenClosed() { quitWhenClosed_ = true; }

    // The Open command for `path` (UTF-8) as after the dialog confirmed it, without the dialog,
    // the "Done" notice or the error box: throws where the command ends, after the view shows
    // what it left. For the benchmarks, which measure the Open without anyone answering.
    // `files` is where the command reads and writes (the progress count wraps the system's).
    void openFile(const std::string& path, FileSystem& files = systemFileSystem());
    // The Open as "Open RES" runs it once the dialog chose `path`: under the wait cursor, with
    // the progress window when it runs long; throws where the command ends, Save disabled then.
    // The click adds the dialog before and the "Done" notice after.
    void openWithProgress(const std::wstring& path);

    void btnOpenResClick();
    void btnSaveResClick();
    void btnAboutClick();

    // Ctrl+O, Ctrl+S, and Ctrl+Z (undo), Ctrl+Y and Ctrl+Shift+Z (redo), wherever the focus is,
    // and F3 and Shift+F3 (find again) there and in the Find dialog: true when `message` was one
    // and has run.
    bool handleShortcut(const MSG& message);

    std::wstring GetVersionText() const;

    // Ctrl+F and Ctrl+H: the system's Find and Replace dialogs (modeless), over the texts as
    // the table shows them; F3 and Shift+F3 find again. The message loop passes the dialog's
    // keys to findDialog().
    void showFindDialog(bool replace) { find_->showDialog(replace); }
    HWND findDialog() const { return find_ ? find_->dialog() : nullptr; }
    FindControls& findControls() { return *find_; }
    // The find status and "Edited texts: N" in the top row.
    const StatusStrip& statusStrip() const { return *status_; }

    // Ctrl+G: asks for an index ("Go to index") and shows that item's text, ready to edit.
    void goToIndex();

    // F2: shows or hides the detail pane.
    void toggleDetailPane();

    // Shows the texts in another code page ("windows-1251", ...): what is shown and what can be
    // typed change, never a byte of a text. False for a name that is no code page.
    bool chooseCodePage(const std::string& name);
    const CodePage& codePage() const { return codePage_; }

    // Ctrl+P and the table's context menu: the image preview of an image container's current
    // row, in a window of its own beside this one.
    ImagePreview& imagePreview() { return *preview_; }
    // Ctrl+Shift+O and Ctrl+Shift+S (and the table's context menu): the translator's work file.
    WorkFileCommands& workFile() { return *workFile_; }
    // F2 and the table's context menu: the current row whole, in a window beside this one.
    DetailPane& detailPane() { return *detail_; }

    const ItemTable& table() const { return table_; }
    const EditSession& session() const { return session_; }
    const std::string& trace() const { return trace_; }
    const OpenDialog& openDialog() const { return OD1; }
    bool holdsSource() const { return SourceStream != nullptr; }

    HWND btnOpenRes = nullptr;
    HWND PageControl1 = nullptr;
    HWND TabSheet1 = nullptr;
    HWND Memo1 = nullptr;
    HWND TabSheet2 = nullptr;
    std::unique_ptr<ItemGrid> SG1;
    HWND btnSaveRes = nullptr;
    HWND btnAbout = nullptr;
    // Beside Save: the code page the texts are shown in; a click offers the others.
    HWND btnCodePage = nullptr;

private:
    static LRESULT CALLBACK formProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK sheetProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT formMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void createControls();
    // The work file commands and the detail pane, wired to the table.
    void createDeskTools();
    void FormCreate();
    void FormDestroy();
    // Places the controls by their anchors for the client area's size.
    void layOut();
    // The view after a command ran (however it ended): the table's rows and the log.
    void showCommandResult();
    // Puts the trace of the last Open into Memo1 if it is not there yet.
    void showLog();
    void showCodePageMenu();
    // The table's context menu, at `screen` (or under the current row for the menu key).
    void showTableMenu(POINT screen);

    ProgramFolders folders_;
    CodePage codePage_;
    ItemTable table_;
    EditSession session_{table_, codePage_};
    std::string trace_;
    SourceHandle SourceStream;
    OpenDialog OD1;
    std::unique_ptr<ImagePreview> preview_;
    std::unique_ptr<WorkFileCommands> workFile_;
    std::unique_ptr<DetailPane> detail_;
    HWND form_ = nullptr;
    HFONT font_ = nullptr;
    bool quitWhenClosed_ = false;
    bool logStale_ = false;  // Memo1 does not yet show trace_
    std::unique_ptr<StatusStrip> status_;
    std::unique_ptr<FindControls> find_;
};

// Registers the window classes of TForm1 and loads the common controls; call once before the
// first TForm1.
void registerWindowClasses();

}  // namespace zarn::win
