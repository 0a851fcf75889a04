#pragma once

#include <QFrame>
#include <QPersistentModelIndex>
#include <functional>

class QAction;
class QLabel;
class QPlainTextEdit;

namespace zarn {

class ItemGrid;
class ItemTableModel;

// A pane over the right side of the item table that shows the current row whole: the text it
// is a translation of (as the last Open listed it) and the text itself, each wrapped on as many
// lines as it needs, with the marks of the cells and a line break after each line-break mark; the
// byte count of each in the code page; and whether the text lost or added a placeholder. Typing in
// the pane's text edits the cell, with the same undo. Hidden at start, so the window's
// controls keep their design places; F2 (toggleAction()) or its close button shows and hides
// it, and its left edge is dragged to make it wider. While the image preview is shown, the pane
// lies to its left, and above the find bar while that is shown.
class DetailPane : public QFrame {
public:
    static constexpr int kWidth = 340;
    static constexpr int kMinimumWidth = 160;

    // `undo` and `redo` take back and do again the window's edits (the pane's keys for them).
    DetailPane(ItemGrid* grid, ItemTableModel* model, std::function<void()> undo,
               std::function<void()> redo, QWidget* parent);

    QAction* toggleAction() const { return m_toggle; }

    // Keeps the pane left of `neighbour` and above `bar` while they are shown.
    void setNeighbours(QWidget* neighbour, QWidget* bar);

    // Makes the pane `width` pixels wide (within what the table leaves).
    void setPaneWidth(int width);

    // The parts, for tests.
    QPlainTextEdit* sourceView() const { return m_source; }
    QPlainTextEdit* textEdit() const { return m_text; }
    QLabel* sourceBytes() const { return m_sourceBytes; }
    QLabel* textBytes() const { return m_textBytes; }
    QLabel* placeholderResult() const { return m_placeholders; }

    // A shown text (VisibleText) as the pane shows it: a line break after each line-break
    // mark (a carriage return mark directly before a line feed mark takes none of its own).
    static QString withBreaks(const QString& shown);
    // Back: the pane's own line breaks go; a line break typed or pasted becomes a line feed
    // mark.
    static QString withoutBreaks(const QString& paneText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showRow(int row);
    void refresh();
    void showText(const QString& paneText, int cursor);
    void textTyped();
    void placeOverTable();

    ItemGrid* m_grid;
    ItemTableModel* m_model;
    std::function<void()> m_undo;
    std::function<void()> m_redo;
    QWidget* m_neighbour = nullptr;
    QWidget* m_bar = nullptr;
    QAction* m_toggle;
    QLabel* m_title;
    QLabel* m_sourceBytes;
    QPlainTextEdit* m_source;
    QLabel* m_textBytes;
    QPlainTextEdit* m_text;
    QLabel* m_placeholders;
    QWidget* m_grip;  // the left edge, dragged to resize
    int m_row = -1;
    int m_width = kWidth;
    bool m_updating = false;  // the pane is showing the row: no edit of the user
};

}  // namespace zarn
