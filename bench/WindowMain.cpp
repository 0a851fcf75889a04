// resbench-window CONTAINER PROGRAM_FOLDER: the window's Open and Save of a text container as a
// user runs them, offscreen: the Open button, the file dialog answered with the container, the
// "Done" notice; then a scroll to the last row and typing into its text; then the Save button
// and the "Output File Ready: " notice. Prints name=value lines for resbench:
//
//   open_seconds   from confirming the file dialog to the "Done" notice showing
//   open_peak_kb   peak resident memory with the container open
//   open_cpu_seconds, save_cpu_seconds   processor time used in those two spans
//   scroll_ms      scrolling the table to the last row's text cell and painting it
//   type_ms        the slowest of a few keystrokes typed into that cell, each stored and painted
//   save_seconds   from clicking Save to the "Output File Ready: " notice showing
//   peak_kb        peak resident memory of the whole run
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

#include "ChildRun.h"
#include "ItemGrid.h"
#include "UResText.h"

namespace {

// Answers the modal dialogs the buttons bring up: the file dialog gets the container's name,
// every message box is noted (with the moment it showed) and closed with OK.
class ModalAnswerer : public QObject {
public:
    ModalAnswerer(QString fileName, const QElapsedTimer& clock)
        : m_fileName(std::move(fileName)), m_clock(clock) {
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
        m_timer.start(5);
    }

    qint64 confirmedNs = -1;  // when the file dialog was confirmed
    double confirmedCpu = 0;  // and the processor time used by then
    qint64 noticeNs = -1;     // when the last message box showed
    double noticeCpu = 0;
    QString noticeText;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                noticeNs = m_clock.nsecsElapsed();
                noticeCpu = zarn::bench::cpuSeconds();
                noticeText = box->text();
            }
        }
        return false;
    }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_handled) return;
        m_handled = modal;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->setText(m_fileName);
            }
            confirmedNs = m_clock.nsecsElapsed();
            confirmedCpu = zarn::bench::cpuSeconds();
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept() is protected
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->reject();
            }
        } else {
            modal->close();
        }
    }

    QString m_fileName;
    const QElapsedTimer& m_clock;
    QTimer m_timer;
    QPointer<QWidget> m_handled;
};

void fail(const std::string& why) {
    std::cout << "error=" << why << std::endl;
    std::exit(1);
}

double millisecondsSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: resbench-window CONTAINER PROGRAM_FOLDER\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString container = QString::fromLocal8Bit(argv[1]);
    TForm1 form(QString::fromLocal8Bit(argv[2]), QCoreApplication::applicationFilePath());
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) fail("the window was never shown");

    QElapsedTimer clock;
    clock.start();
    ModalAnswerer answerer(container, clock);

    // Open.
    form.btnOpenRes->click();
    if (answerer.noticeText != QStringLiteral("Done")) {
        fail("Open ended with \"" + answerer.noticeText.toStdString() + '"');
    }
    const double openSeconds = static_cast<double>(answerer.noticeNs - answerer.confirmedNs) / 1e9;
    const double openCpuSeconds = answerer.noticeCpu - answerer.confirmedCpu;
    const double openPeakKb = zarn::bench::peakResidentKb();
    QApplication::processEvents();

    // Scroll to the last row's text cell and show it.
    zarn::ItemGrid* grid = form.SG1;
    QAbstractItemModel* model = grid->model();
    const QModelIndex lastText = model->index(model->rowCount() - 1, model->columnCount() - 1);
    QElapsedTimer step;
    step.start();
    grid->setCurrentIndex(lastText);
    static_cast<QAbstractItemView*>(grid)->scrollTo(lastText);
    QApplication::processEvents();
    grid->viewport()->repaint();
    const double scrollMs = millisecondsSince(step);

    // Type into it: each keystroke is stored into the table at once and painted. The in-place
    // editor is always open on the current text cell.
    QWidget* editor = grid->editor();
    if (editor == nullptr) fail("no editor on the last row's text");
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End);  // after the text, not over it
    const std::string before = form.itemTable().rows.back().text;
    const QString typed = QStringLiteral("Zarn");
    double typeMs = 0;
    for (const QChar letter : typed) {
        step.restart();
        QTest::keyClick(editor, letter.toLatin1());
        QApplication::processEvents();
        grid->viewport()->repaint();
        typeMs = std::max(typeMs, millisecondsSince(step));
    }
    if (form.itemTable().rows.back().text != before + typed.toStdString()) {
        fail("the typed text did not reach the table");
    }

    // Save.
    const qint64 saveStart = clock.nsecsElapsed();
    const double saveCpu = zarn::bench::cpuSeconds();
    form.btnSaveRes->click();
    if (!answerer.noticeText.startsWith(QStringLiteral("Output File Ready: "))) {
        fail("Save ended with \"" + answerer.noticeText.toStdString() + '"');
    }
    const double saveSeconds = static_cast<double>(answerer.noticeNs - saveStart) / 1e9;
    const double saveCpuSeconds = answerer.noticeCpu - saveCpu;

    std::cout << "open_seconds=" << openSeconds << "\nopen_cpu_seconds=" << openCpuSeconds
              << "\nopen_peak_kb=" << openPeakKb << "\nsave_cpu_seconds=" << saveCpuSeconds
              << "\nscroll_ms=" << scrollMs << "\ntype_ms=" << typeMs
              << "\nsave_seconds=" << saveSeconds << "\npeak_kb=" << zarn::bench::peakResidentKb()
              << "\nrows=" << form.itemTable().rows.size() << std::endl;
    return 0;
}
