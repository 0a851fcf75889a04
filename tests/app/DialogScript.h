#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

// What a message box showed.
struct BoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Answers the modal dialogs that a click brings up, in order, from a timer that keeps running
// inside their event loops. Every dialog that comes up is closed, so a missing or unexpected
// one fails the test (see problems()) instead of hanging it.
class DialogScript {
public:
    using Answer = std::function<void(QWidget* modal, QStringList& problems)>;

    explicit DialogScript(std::vector<Answer> answers) : m_answers(std::move(answers)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }

    bool finished() const { return m_next == m_answers.size(); }
    const QStringList& problems() const { return m_problems; }

    // The next dialog must be the file dialog: type `fileName` into its name box and confirm.
    //
    // The dialog opens the file selected in its list before the name typed in its box, and the
    // list may still hold the name it offered (the last one confirmed): selected by the dialog
    // itself or as its folder finishes loading, whether or not the box has the focus. A user's
    // typing into the focused box deselects it; here the selection is cleared, the name typed
    // and the dialog confirmed in one step, so nothing the folder does in between can count.
    // A dialog that would open anything else is a problem, never a wrong file opened.
    static Answer chooseFile(const QString& fileName, QFileDialog** seen = nullptr) {
        return [=](QWidget* modal, QStringList& problems) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return problems.append("expected the file dialog, got " + describe(modal));
            if (seen) *seen = dialog;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) return problems.append("the file dialog has no fileNameEdit");
            auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            if (!list || !list->selectionModel())
                return problems.append("the file dialog has no listView");
            list->selectionModel()->clearSelection();
            name->setText(fileName);
            const QStringList chosen = dialog->selectedFiles();
            const QString wanted = expectedChoice(*dialog, fileName);
            if (chosen.size() != 1 || QFileInfo(chosen.first()) != QFileInfo(wanted))
                return problems.append("the file dialog would open " + chosen.join(u' ') +
                                       " instead of " + wanted);
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept() is protected
        };
    }

    // The next dialog must be the file dialog: look at it (optional) and cancel it.
    static Answer cancelFile(std::function<void(QFileDialog*)> look = {}) {
        return [=](QWidget* modal, QStringList& problems) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return problems.append("expected the file dialog, got " + describe(modal));
            if (look) look(dialog);
            dialog->reject();
        };
    }

    // The next dialog must be a message box: note what it shows and press OK.
    static Answer readBox(BoxSeen* seen) {
        return [=](QWidget* modal, QStringList& problems) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return problems.append("expected a message box, got " + describe(modal));
            seen->shown = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->buttons = box->standardButtons();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
        };
    }

private:
    // The file the dialog opens for `fileName` typed into its box: relative names are in the
    // folder shown, and a name without a suffix gets the default one.
    static QString expectedChoice(const QFileDialog& dialog, const QString& fileName) {
        QString path = QDir(dialog.directory()).absoluteFilePath(fileName);
        if (!dialog.defaultSuffix().isEmpty() && !QFileInfo(path).fileName().contains(u'.'))
            path += u'.' + dialog.defaultSuffix();
        return QDir::cleanPath(path);
    }

    static QString describe(QWidget* widget) {
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            return "message box \"" + box->text() + '"';
        return QString::fromLatin1(widget->metaObject()->className());
    }

    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_handled) return;  // none, or still closing
        m_handled = modal;
        if (m_next < m_answers.size()) {
            m_answers[m_next++](modal, m_problems);
        } else {
            m_problems.append("unexpected " + describe(modal));
        }
        if (m_handled && m_handled->isVisible()) {  // not answered: close it all the same
            if (auto* dialog = qobject_cast<QDialog*>(m_handled.data()))
                dialog->reject();
            else
                m_handled->close();
        }
    }

    std::vector<Answer> m_answers;
    std::size_t m_next = 0;
    QStringList m_problems;
    QPointer<QWidget> m_handled;
    QTimer m_timer;
};
