#include "CommandProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "Messages.h"

namespace zarn {

namespace {

int g_delayMs = CommandProgress::kDefaultDelayMs;
constexpr qint64 kRepaintEveryMs = 250;  // a few times a second: repaints cost the command time

// A modal dialog that only reports: neither Escape nor the close button ends it.
class ProgressDialog : public QDialog {
public:
    using QDialog::QDialog;
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

CommandProgress::CommandProgress(QWidget* window, FileSystem& files, Steps steps, QString label,
                                 std::function<qint64()> items)
    : m_window(window),
      m_steps(steps),
      m_label(std::move(label)),
      m_items(std::move(items)),
      m_counting(std::make_unique<StepCountingFileSystem>(files, steps, [this] { step(); })) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_clock.start();
}

CommandProgress::~CommandProgress() {
    delete m_dialog;
    QApplication::restoreOverrideCursor();
}

FileSystem& CommandProgress::fileSystem() { return *m_counting; }

void CommandProgress::setDelay(int milliseconds) { g_delayMs = milliseconds; }

void CommandProgress::step() {
    ++m_done;
    // The clock is read on every 64th step only: an Open of a million items takes a million.
    if (g_delayMs > 0 && (m_done & 63) != 0 && !m_dialog) return;
    const qint64 now = m_clock.elapsed();
    if (!m_dialog) {
        if (now < g_delayMs || m_items() < kMinimumItems) return;
    } else if (now - m_lastShownMs < kRepaintEveryMs) {
        return;
    }
    m_lastShownMs = now;
    showProgress();
}

void CommandProgress::showProgress() {
    if (!m_dialog) {
        auto* dialog = new ProgressDialog(
            m_window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        dialog->setObjectName(QStringLiteral("CommandProgress"));
        dialog->setWindowTitle(QString::fromUtf8(kApplicationTitle));  // like the notices
        dialog->setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(new QLabel(m_label, dialog));
        m_bar = new QProgressBar(dialog);
        m_bar->setMinimumWidth(300);
        layout->addWidget(m_bar);
        m_dialog = dialog;
        dialog->show();
    }
    const qint64 items = m_steps == Steps::CreatedFiles ? m_items() : 0;
    if (items > 0) {
        // Per mille: a million items do not fit every progress bar's int range cleanly.
        m_bar->setRange(0, 1000);
        m_bar->setValue(static_cast<int>(std::min<qint64>(m_done, items) * 1000 / items));
    } else {
        m_bar->setRange(0, 0);  // busy: the number of steps is not known
    }
    // The window repaints through the dialog; its input is blocked while the dialog is modal.
    QCoreApplication::processEvents();
}

}  // namespace zarn
