#pragma once

#include <QFrame>
#include <optional>

#include "EditSession.h"
#include "TextSearch.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zarn {

class ItemGrid;
class ItemTableModel;

// Find, replace and go to an index, in a bar that the user shows with Ctrl+F (Ctrl+G for the
// index) and hides with Escape. It lies over the bottom of the item table, so the window's
// controls keep their places. F3 and Shift+F3 (and Enter and Shift+Enter in the find field)
// find the next and the previous occurrence; the match is selected in the text cell's editor.
class FindBar : public QFrame {
public:
    // `window` gets the keys; the bar lies over `grid`'s rows.
    FindBar(QWidget* window, ItemGrid* grid, ItemTableModel* model);

    QLineEdit* findField() const { return m_findField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QLineEdit* indexField() const { return m_indexField; }
    QCheckBox* matchCase() const { return m_matchCase; }
    QCheckBox* wholeWords() const { return m_wholeWords; }
    QCheckBox* regularExpression() const { return m_regularExpression; }
    QLabel* status() const { return m_status; }

    // Where the bar looks: in the texts, in their originals (what they are translations of:
    // found, never replaced), or only in the edited texts or the texts whose placeholders
    // differ from their original's. With an empty needle, the last two step from row to row.
    enum Scope { AllTexts, OriginalTexts, EditedTexts, ProblemTexts };
    QComboBox* scope() const { return m_scope; }
    void setScope(Scope scope);

    // An undo or a redo changed the texts: what the bar said of them no longer holds.
    void forgetFindings();

    void showFind();
    void showGoTo();
    void hideBar();
    void findNext() { find(true); }
    void findPrevious() { find(false); }
    void replaceOne();
    void replaceAll();
    void goToIndex();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchQuery query() const;
    TextSearch search() const;
    void find(bool forward);
    void stepRows(bool forward);
    Scope currentScope() const;
    EditSession::SearchScope sessionScope() const;
    void showMatch(const TextMatch& match);
    void showRow(int row);
    void placeOverGrid();
    // The occurrence selected in the text cell's editor, if the last find selected it.
    std::optional<TextMatch> selectedMatch() const;

    ItemGrid* m_grid;
    QWidget* m_gridRows;  // the table's viewport
    ItemTableModel* m_model;
    QLineEdit* m_findField;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWords;
    QCheckBox* m_regularExpression;
    QComboBox* m_scope;
    QPushButton* m_previous;
    QPushButton* m_next;
    QLabel* m_status;
    QLineEdit* m_replaceField;
    QPushButton* m_replace;
    QPushButton* m_replaceAll;
    QLineEdit* m_indexField;
    std::optional<TextMatch> m_lastMatch;
};

}  // namespace zarn
