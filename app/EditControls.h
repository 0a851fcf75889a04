#pragma once

#include <QObject>

class QKeyEvent;
class QLabel;
class QWidget;

namespace zarn {

class ItemGrid;
class ItemTableModel;

// The keys that undo and redo a text edit, also where a platform's key sequence lacks one of the
// usual ones (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y).
bool isUndoKey(const QKeyEvent* key);
bool isRedoKey(const QKeyEvent* key);

// The window's side of the edit history that the item table's model keeps: Ctrl+Z and
// Ctrl+Shift+Z (or Ctrl+Y) undo and redo edits across cells, the label that counts the edited
// texts, and the original text shown on hover over the open editor too. Inside the in-place
// editor, its own undo goes first: Ctrl+Z takes back what was typed in this visit of the cell,
// and once nothing is left there, the steps before it.
class EditControls : public QObject {
public:
    EditControls(QWidget* window, ItemGrid* grid, ItemTableModel* model);

    // "Edited texts: N"; the window places it.
    QLabel* countLabel() const { return m_countLabel; }

    void undo();
    void redo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCount();
    void markEditor();
    void goToRow(int row);

    ItemGrid* m_grid;
    ItemTableModel* m_model;
    QLabel* m_countLabel;
};

}  // namespace zarn
