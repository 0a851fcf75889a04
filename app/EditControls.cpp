#include "EditControls.h"

#include <QBrush>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QShortcut>
#include <QToolTip>

#include "ItemGrid.h"
#include "ItemTableModel.h"

namespace zarn {

bool isUndoKey(const QKeyEvent* key) {
    return key->matches(QKeySequence::Undo) ||
           key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Z);
}

bool isRedoKey(const QKeyEvent* key) {
    return key->matches(QKeySequence::Redo) ||
           key->keyCombination() ==
               QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
           key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
}

EditControls::EditControls(QWidget* window, ItemGrid* grid, ItemTableModel* model)
    : QObject(window), m_grid(grid), m_model(model), m_countLabel(new QLabel(window)) {
    m_countLabel->setObjectName(QStringLiteral("editCount"));
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showCount();

    // Outside the in-place editor (on a button, say) the keys work for the whole window; the
    // editor's keys come through eventFilter(), since the editor takes them first.
    const auto shortcut = [&](QKeyCombination keys, void (EditControls::*run)()) {
        auto* key = new QShortcut(QKeySequence(keys), window);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, run);
    };
    shortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_Z), &EditControls::undo);
    shortcut(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z),
             &EditControls::redo);
    shortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_Y), &EditControls::redo);
    grid->setEditorFilter(this);

    connect(model, &QAbstractItemModel::dataChanged, this, &EditControls::showCount);
    connect(model, &QAbstractItemModel::modelReset, this, &EditControls::showCount);
    connect(model, &QAbstractItemModel::dataChanged, this, &EditControls::markEditor);
    // Typing in one visit of a cell is one step: leaving the cell ends it.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        m_model->closeTypingStep();
        markEditor();
    });
}

void EditControls::undo() { goToRow(m_model->undoEdit()); }

void EditControls::redo() { goToRow(m_model->redoEdit()); }

void EditControls::goToRow(int row) {
    if (row < 0) return;
    // Show where the step took effect.
    const QModelIndex text = m_model->index(row, ItemTableModel::TextColumn);
    if (m_grid->currentIndex() != text) m_grid->setCurrentIndex(text);
    static_cast<QAbstractItemView*>(m_grid)->scrollTo(text);
}

void EditControls::markEditor() {
    // The open editor covers its cell: it carries the cell's mark itself.
    QLineEdit* edit = m_grid->editor();
    if (!edit) return;
    const QVariant mark = m_grid->currentIndex().data(Qt::BackgroundRole);
    QPalette palette = edit->parentWidget()->palette();
    if (mark.isValid()) palette.setBrush(QPalette::Base, mark.value<QBrush>());
    edit->setPalette(palette);
}

void EditControls::showCount() {
    m_countLabel->setText(QStringLiteral("Edited texts: %1").arg(m_model->edits().editedCount()));
}

bool EditControls::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isUndoKey(key) && !edit->isUndoAvailable()) {
            undo();
            return true;
        }
        if (isRedoKey(key) && !edit->isRedoAvailable()) {
            redo();
            return true;
        }
    } else if (event->type() == QEvent::ToolTip) {
        // The editor lies over its cell: it shows the cell's tooltip (an edited text's original).
        const QString tip = m_grid->currentIndex().data(Qt::ToolTipRole).toString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, edit);
        return true;
    }
    return false;
}

}  // namespace zarn
