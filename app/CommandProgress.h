#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "StepCountingFileSystem.h"

class QDialog;
class QProgressBar;
class QWidget;

namespace zarn {

// Signs of life while a command runs to its end on the user-interface thread: the wait cursor
// for as long as it lives, and, once the command has run for about a second over enough items,
// a modal progress dialog without Cancel. Through that dialog the window repaints; it takes no
// input, and the command cannot be stopped half-way.
//
// The command counts its steps through fileSystem(): each file it creates (an Open's exports)
// or each piece it writes (a Save's output) is one step.
class CommandProgress {
public:
    using Steps = StepCountingFileSystem::Steps;

    // `items` tells how many items the command works on by now (an Open learns it on the way);
    // with Steps::CreatedFiles the dialog shows how many of them are done, otherwise only that
    // work goes on.
    CommandProgress(QWidget* window, FileSystem& files, Steps steps, QString label,
                    std::function<qint64()> items);
    ~CommandProgress();
    CommandProgress(const CommandProgress&) = delete;
    CommandProgress& operator=(const CommandProgress&) = delete;

    FileSystem& fileSystem();

    // How long a command runs before the dialog shows, and how many items it needs.
    static constexpr int kDefaultDelayMs = 1000;
    static constexpr qint64 kMinimumItems = 1000;

    // The delay for commands started from now on (tests make it 0).
    static void setDelay(int milliseconds);

    void step();

private:
    void showProgress();

    QWidget* m_window;
    Steps m_steps;
    QString m_label;
    std::function<qint64()> m_items;
    std::unique_ptr<StepCountingFileSystem> m_counting;
    QElapsedTimer m_clock;
    qint64 m_done = 0;
    qint64 m_lastShownMs = -1;
    QPointer<QDialog> m_dialog;
    QProgressBar* m_bar = nullptr;
};

}  // namespace zarn
