#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

namespace zarn::test {

// Answers the popup menus that the window shows on this thread (TrackPopupMenu waits for the
// user), in the order they come up. A menu's own loop tells its owner when it waits for input
// (WM_ENTERIDLE with MSGF_MENU); then its items are read and kept in `seen`, and the menu is
// answered with the keys a user would type: Down to the chosen item and Enter, or Escape.
// Lives for one command or a few; not nested, and not beside another MenuAnswers.
class MenuAnswers {
public:
    struct Item {
        std::wstring label;     // up to the tab before the shortcut; empty for a separator
        std::wstring shortcut;  // after the tab
        bool enabled = true;
        bool checked = false;
        bool separator = false;
    };
    using Menu = std::vector<Item>;

    MenuAnswers();
    ~MenuAnswers();
    MenuAnswers(const MenuAnswers&) = delete;
    MenuAnswers& operator=(const MenuAnswers&) = delete;

    // The next menu: the item labelled `label` is chosen (Down until it is highlighted, Enter).
    MenuAnswers& choose(const std::wstring& label);
    // The next menu is closed with Escape.
    MenuAnswers& close();

    std::vector<Menu> seen;
    // Answers that no menu asked for: a test expects this to be empty at the end.
    std::size_t unused() const { return answers_.size(); }
    // What went wrong while answering (an item not in the menu), empty when nothing did.
    std::wstring problem;

    // The labels of a menu's items, separators left out.
    static std::vector<std::wstring> labels(const Menu& menu);
    // The item with this label; a null pointer when the menu has none.
    static const Item* find(const Menu& menu, const std::wstring& label);

private:
    struct Answer {
        bool choose;
        std::wstring label;
    };
    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam);
    // The menu's loop waits for input: read it the first time, then press the next key.
    void idle(HWND menuWindow);

    std::deque<Answer> answers_;
    HHOOK hook_ = nullptr;
    bool reading_ = false;  // a menu is up and not yet read
    int wanted_ = -1;       // the position of the item to choose in the menu that is up
    HMENU menu_ = nullptr;  // the menu that is up
    int steps_ = 0;         // keys pressed towards the wanted item
};

}  // namespace zarn::test
