/*
 * Drives a popup menu from inside its own modal loop, where the calling test cannot run code. A
 * thread-local window hook sees the messages sent on this thread: the one that starts a menu loop
 * arms a fresh reading, and each idle notice then makes one move. The first idle records the items
 * and takes the front answer from the queue; later ones press Down until the wanted item is
 * highlighted, then Enter. Answers therefore have to be queued before the menu opens. A failure is
 * left in `problem` and ends in Escape, so the menu's loop can return.
 */
#include "MenuAnswers.h"

#include <stdexcept>

namespace zarn::test {

namespace {

// The hook callback gets no user data, so it finds its object through this pointer.
MenuAnswers* active = nullptr;

MenuAnswers::Menu itemsOf(HMENU menu) {
    MenuAnswers::Menu items;
    const int count = ::GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 256;
        ::GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
        MenuAnswers::Item item;
        item.separator = (info.fType & MFT_SEPARATOR) != 0;
        item.enabled = (info.fState & MFS_DISABLED) == 0;
        item.checked = (info.fState & MFS_CHECKED) != 0;
        if (!item.separator) {
            const std::wstring whole = text;
            const auto tab = whole.find(L'\t');
            // "Undo\tCtrl+Z" gives "Undo" and "Ctrl+Z"; without a tab the count is npos and the
            // whole text is the label.
            item.label = whole.substr(0, tab);
            if (tab != std::wstring::npos) item.shortcut = whole.substr(tab + 1);
        }
        items.push_back(item);
    }
    return items;
}

// Posted, not sent: the menu's loop takes its keys from the message queue.
void press(HWND menuWindow, WPARAM key) { ::PostMessageW(menuWindow, WM_KEYDOWN, key, 0); }

}  // namespace

MenuAnswers::MenuAnswers() {
    // Thrown before anything is set, so the object already active keeps its hook.
    if (active) throw std::logic_error("one MenuAnswers at a time");
    active = this;
    hook_ =
        ::SetWindowsHookExW(WH_CALLWNDPROC, &MenuAnswers::hook, nullptr, ::GetCurrentThreadId());
}

MenuAnswers::~MenuAnswers() {
    ::UnhookWindowsHookEx(hook_);
    active = nullptr;
}

MenuAnswers& MenuAnswers::choose(const std::wstring& label) {
    answers_.push_back({true, label});
    return *this;
}

MenuAnswers& MenuAnswers::close() {
    answers_.push_back({false, {}});
    return *this;
}

std::vector<std::wstring> MenuAnswers::labels(const Menu& menu) {
    std::vector<std::wstring> result;
    for (const Item& item : menu)
        if (!item.separator) result.push_back(item.label);
    return result;
}

const MenuAnswers::Item* MenuAnswers::find(const Menu& menu, const std::wstring& label) {
    for (const Item& item : menu)
        if (!item.separator && item.label == label) return &item;
    return nullptr;
}

LRESULT CALLBACK MenuAnswers::hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && active) {
        const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        switch (sent.message) {
        case WM_ENTERMENULOOP:
            active->reading_ = true;
            active->wanted_ = -1;
            break;
        case WM_ENTERIDLE:
            if (sent.wParam == MSGF_MENU) active->idle(reinterpret_cast<HWND>(sent.lParam));
            break;
        default: break;
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void MenuAnswers::idle(HWND menuWindow) {
    if (reading_) {
        reading_ = false;
        menu_ = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
        seen.push_back(itemsOf(menu_));
        if (answers_.empty()) {
            problem = L"a menu came up that no answer was given for";
            return press(menuWindow, VK_ESCAPE);
        }
        const Answer answer = answers_.front();
        answers_.pop_front();
        if (!answer.choose) return press(menuWindow, VK_ESCAPE);
        const Menu& items = seen.back();
        // Positions count separators too, as MF_BYPOSITION needs; of equal labels the last wins.
        for (std::size_t position = 0; position < items.size(); ++position) {
            if (!items[position].separator && items[position].label == answer.label)
                wanted_ = static_cast<int>(position);
        }
        if (wanted_ < 0) {
            problem = L"no item \"" + answer.label + L"\" in the menu";
            return press(menuWindow, VK_ESCAPE);
        }
        steps_ = 0;
    }
    // The closing key is already posted: further idles must not press more.
    if (wanted_ < 0) return;
    // One key at a time: the next idle shows where the highlight went.
    if ((::GetMenuState(menu_, static_cast<UINT>(wanted_), MF_BYPOSITION) & MF_HILITE) != 0) {
        wanted_ = -1;
        return press(menuWindow, VK_RETURN);
    }
    // Two rounds at most: with 11 entries, 22 Downs are pressed and the 23rd try gives up.
    if (++steps_ > 2 * ::GetMenuItemCount(menu_)) {
        wanted_ = -1;
        problem = L"the highlight never reached the item";
        return press(menuWindow, VK_ESCAPE);
    }
    press(menuWindow, VK_DOWN);
}

}  // namespace zarn::test
