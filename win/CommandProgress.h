#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "StepCountingFileSystem.h"

namespace zarn::win {

// Signs of life while a command runs to its end on the window's one thread: the wait cursor for
// as long as it lives, and, once the command has run for about a second over enough items, a
// modal progress window without Cancel. While that window shows, the command's file calls pump
// the thread's messages now and then, so the windows repaint; the owner is disabled and takes
// no input, and the command cannot be stopped half-way.
//
// The command counts its steps through fileSystem(): each file it creates (an Open's exports)
// or each piece it writes (a Save's output) is one step.
class CommandProgress {
public:
    using Steps = StepCountingFileSystem::Steps;

    // The progress window's class; its caption is the application title, like the notices.
    static constexpr wchar_t kClassName[] = L"ZarnCommandProgress";
    // How long a command runs before the window shows, and how many items it needs.
    static constexpr int kDefaultDelayMs = 1000;
    static constexpr std::size_t kMinimumItems = 1000;

    // `items` tells how many items the command works on by now (an Open learns it on the way);
    // with Steps::CreatedFiles the bar shows how many of them are done, otherwise it only moves.
    CommandProgress(HWND owner, FileSystem& files, Steps steps, std::wstring label,
                    std::function<std::size_t()> items);
    ~CommandProgress();
    CommandProgress(const CommandProgress&) = delete;
    CommandProgress& operator=(const CommandProgress&) = delete;

    FileSystem& fileSystem();

    // The delay for commands started from now on (tests make it 0).
    static void setDelay(int milliseconds);

    void step();

private:
    void showProgress();
    void pumpMessages();

    HWND owner_;
    Steps steps_;
    std::wstring label_;
    std::function<std::size_t()> items_;
    std::unique_ptr<StepCountingFileSystem> counting_;
    HCURSOR previousCursor_;
    std::uint64_t startedMs_;
    std::uint64_t lastShownMs_ = 0;
    std::size_t done_ = 0;
    HWND window_ = nullptr;
    HWND bar_ = nullptr;
    bool ownerWasEnabled_ = false;
};

}  // namespace zarn::win
