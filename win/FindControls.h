#pragma once

#include <windows.h>

#include <commdlg.h>

#include <optional>
#include <string>

#include "EditSession.h"
#include "ItemGrid.h"
#include "StatusStrip.h"
#include "TextFinder.h"

namespace zarn::win {

// Find and replace in the window: the system's Find and Replace dialogs (modeless), with
// "Match whole word only" and a "Look in:" list added below their own controls (all texts, the
// original texts, only the edited texts, only the texts with problems); F3 and Shift+F3 find
// again; what each search gives is said in the status strip with the words the Qt window uses.
// The original texts are found, never replaced. With nothing to find, F3 steps through the
// edited texts or the texts with problems.
class FindControls {
public:
    using Scope = EditSession::SearchScope;

    // The "Look in:" list's entries, in the order of Scope.
    static constexpr const wchar_t* kScopeLabels[] = {L"All texts", L"Original texts",
                                                      L"Edited texts", L"Texts with problems"};
    // The id of the "Look in:" list in the dialogs.
    static constexpr int kScopeList = 0x4F0;

    FindControls(HWND form, ItemGrid& grid, EditSession& session, StatusStrip& status);
    ~FindControls();
    FindControls(const FindControls&) = delete;
    FindControls& operator=(const FindControls&) = delete;

    // Ctrl+F and Ctrl+H. The message loop passes the dialog's keys to dialog().
    void showDialog(bool replace);
    HWND dialog() const { return dialog_; }

    // The message the dialogs send the window (FINDMSGSTRING) for Find Next, Replace, Replace
    // All and their closing.
    static UINT requestMessage();
    void onRequest(const FINDREPLACEW& request);

    // F3 (forward) and Shift+F3: the last search again, or with nothing to find the next
    // edited text or text with problems; else the Find dialog comes up.
    void findAgain(bool forward);
    // F3 or Shift+F3 (without Ctrl or Alt) in the window or in the dialog.
    bool isFindAgainKey(const MSG& message) const;

    Scope scope() const { return scope_; }
    void setScope(Scope scope);

    // An undo or a redo changed the texts: what the status said of them no longer holds.
    void forgetFindings();

private:
    static UINT_PTR CALLBACK dialogHook(HWND, UINT, WPARAM, LPARAM);
    void addScopeList(HWND dialog);
    // Replace and Replace All are offered unless the scope is the original texts.
    void enableReplace(HWND dialog) const;
    // What to find: what the open dialog holds, else what it last sent.
    FindQuery currentQuery() const;

    // Finds from the editor's selection (or the occurrence found last in an original) and shows
    // what it found.
    void find(const FindQuery& query, bool forward);
    void stepRows(bool forward);
    void replaceSelected(const FindQuery& query, std::u16string_view replacement);
    void replaceAll(const FindQuery& query, std::u16string_view replacement);
    std::pair<DWORD, DWORD> editorSelection() const;
    // A notice over the dialog while it is open.
    void notify(const std::string& message);

    HWND form_;
    ItemGrid& grid_;
    EditSession& session_;
    StatusStrip& status_;
    Scope scope_ = Scope::AllTexts;
    FindQuery lastQuery_;
    std::optional<TextMatch> lastMatch_;  // where the last find showed an occurrence
    HWND dialog_ = nullptr;
    FINDREPLACEW request_{};
    wchar_t findText_[256] = {};
    wchar_t replaceText_[256] = {};
};

}  // namespace zarn::win
