#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class QLineEdit;
class QMenu;

namespace zarn {

class ItemTableModel;
class RowsInSight;

// The item table's view (SG1): five columns, the header row as the one fixed row, the first
// four columns fixed (they stay in place while the text column scrolls sideways: a second view
// lies over them, of only the rows in sight, so that it keeps nothing per row of a million),
// 16-pixel rows the user cannot resize, and an in-place editor that is always open on the
// current text cell and stores every keystroke at once. A number column keeps its 48 pixels
// unless its widest number needs more.
class ItemGrid : public QTableView {
public:
    static constexpr int kRowHeight = 16;
    static constexpr int kColumnWidths[] = {48, 48, 48, 48, 560};

    explicit ItemGrid(QWidget* parent = nullptr);

    void setItemModel(ItemTableModel* model);

    // Makes `row` (clamped to the rows there are) the current one and scrolls it into sight.
    void goToRow(int row);

    // A bar `height` pixels high lies over the bottom of the rows: the current row is always
    // scrolled above it, the last rows too.
    void setRowsCoveredBelow(int height);

    // The in-place editor on the current text cell, if one is open.
    QLineEdit* editor() const;

    // The table's context menu (object name "SG1Menu"): the window puts its table commands
    // into it; the in-place editor offers them below its own editing commands.
    QMenu* contextMenu() const { return m_contextMenu; }

    // The editor's key handling: Tab leaves the table, the arrow and page keys move the current
    // cell.
    void leaveTable(bool forward);
    void navigate(QKeyEvent* event);

    // An event filter that every in-place editor gets (the window's undo keys and tooltips).
    void setEditorFilter(QObject* filter) { m_editorFilter = filter; }
    QObject* editorFilter() const { return m_editorFilter; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void buildContextMenu();
    void fitNumberColumns();
    void selectTextCell(int row);
    void openEditorOnCurrent();
    void placeFixedColumns();
    void showRowsInSight();
    bool hasFocusWithin() const;

    QTableView* m_fixedColumns;
    RowsInSight* m_rowsInSight;
    QObject* m_editorFilter = nullptr;
    QMenu* m_contextMenu = nullptr;
    QPersistentModelIndex m_editedIndex;
    int m_rowBeforeReset = 0;
    int m_coveredBelow = 0;
    bool m_movingEditor = false;  // focus parked on the grid while the editor changes cells
};

// Draws the text column, with the marks of invisible bytes set apart in colour and the zero
// byte that a Save appends drawn faintly; creates and feeds the in-place editor.
class TextCellDelegate : public QStyledItemDelegate {
public:
    explicit TextCellDelegate(ItemGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ItemGrid* m_grid;
};

}  // namespace zarn
