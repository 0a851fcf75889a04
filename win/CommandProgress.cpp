#include "CommandProgress.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "Messages.h"

namespace zarn::win {

namespace {

int g_delayMs = CommandProgress::kDefaultDelayMs;
constexpr std::uint64_t kRepaintEveryMs = 250;  // a few times a second: repaints cost the command time
constexpr int kBarRange = 1000;  // per mille: a million items do not fit every bar's range cleanly

// The progress window only reports: the close button and Alt+F4 do not end it.
LRESULT CALLBACK progressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void registerProgressClass() {
    static const bool registered = [] {
        WNDCLASSEXW progress{};
        progress.cbSize = sizeof progress;
        progress.lpfnWndProc = &progressProc;
        progress.hInstance = ::GetModuleHandleW(nullptr);
        progress.hCursor = ::LoadCursorW(nullptr, IDC_WAIT);
        progress.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        progress.lpszClassName = CommandProgress::kClassName;
        return ::RegisterClassExW(&progress) != 0;
    }();
    (void)registered;
}

}  // namespace

CommandProgress::CommandProgress(HWND owner, FileSystem& files, Steps steps, std::wstring label,
                                 std::function<std::size_t()> items)
    : owner_(owner),
      steps_(steps),
      label_(std::move(label)),
      items_(std::move(items)),
      counting_(std::make_unique<StepCountingFileSystem>(files, steps, [this] { step(); })),
      previousCursor_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))),
      startedMs_(::GetTickCount64()) {}

CommandProgress::~CommandProgress() {
    if (window_) {
        // The owner first, so that the activation goes back to it and not to another program.
        if (ownerWasEnabled_) ::EnableWindow(owner_, TRUE);
        ::DestroyWindow(window_);
    }
    ::SetCursor(previousCursor_);
}

FileSystem& CommandProgress::fileSystem() { return *counting_; }

void CommandProgress::setDelay(int milliseconds) { g_delayMs = milliseconds; }

void CommandProgress::step() {
    ++done_;
    // The clock is read on every 64th step only: an Open of a million items takes a million.
    if (g_delayMs > 0 && (done_ & 63) != 0 && !window_) return;
    const std::uint64_t now = ::GetTickCount64() - startedMs_;
    if (!window_) {
        if (now < static_cast<std::uint64_t>(g_delayMs) || items_() < kMinimumItems) return;
    } else if (now - lastShownMs_ < kRepaintEveryMs) {
        return;
    }
    lastShownMs_ = now;
    showProgress();
}

void CommandProgress::showProgress() {
    if (!window_) {
        registerProgressClass();
        const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
        RECT frame{0, 0, 340, 80};
        ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        RECT over{};
        ::GetWindowRect(owner_, &over);
        window_ = ::CreateWindowExW(
            WS_EX_DLGMODALFRAME, kClassName, kApplicationTitle, style,
            over.left + (over.right - over.left - width) / 2,
            over.top + (over.bottom - over.top - height) / 2, width, height, owner_, nullptr,
            ::GetModuleHandleW(nullptr), nullptr);
        if (!window_) return;  // the command goes on under the wait cursor alone
        const auto font = reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT));
        HWND label = ::CreateWindowExW(0, L"STATIC", label_.c_str(),
                                       WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 12, 12, 316,
                                       20, window_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(label, WM_SETFONT, font, FALSE);
        const bool counted = steps_ == Steps::CreatedFiles;
        bar_ = ::CreateWindowExW(0, PROGRESS_CLASSW, nullptr,
                                 WS_CHILD | WS_VISIBLE | (counted ? 0 : PBS_MARQUEE), 12, 40, 316,
                                 22, window_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (counted) {
            ::SendMessageW(bar_, PBM_SETRANGE32, 0, kBarRange);
        } else {
            ::SendMessageW(bar_, PBM_SETMARQUEE, TRUE, 0);  // busy: the steps are not known
        }
        // Modal: the owner takes no input while the command runs.
        ownerWasEnabled_ = ::IsWindowEnabled(owner_) != FALSE;
        if (ownerWasEnabled_) ::EnableWindow(owner_, FALSE);
        ::ShowWindow(window_, SW_SHOW);
        ::UpdateWindow(window_);
    }
    if (steps_ == Steps::CreatedFiles) {
        const std::size_t items = items_();
        if (items > 0) {
            const std::size_t shown = std::min(done_, items) * kBarRange / items;
            ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(shown), 0);
        }
    }
    pumpMessages();
}

void CommandProgress::pumpMessages() {
    // The windows repaint; the disabled owner gets no input, the progress window ignores Close.
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The program's own loop ends once the command has run to its end.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

}  // namespace zarn::win
