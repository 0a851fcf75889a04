#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ItemTable.h"
#include "RowPages.h"
#include "TextArena.h"

namespace zarn {

// The edits made to the item texts since the last Open or completed Save: which rows differ
// from the text they had then (and what that text was), and the steps that undo and redo the
// edits. It keeps no text for a row that was never edited, so a million open rows cost nothing
// here until they are edited; the originals lie one after another in large blocks, found by
// row, so that a step over a million rows costs no allocation per row for them.
class EditHistory {
public:
    // Records a change typed into `row`. Changes typed into the same row one after another form
    // one step until closeTyping() is called (the user left the cell) or another step is
    // recorded; typing back to the text the step began with removes the step.
    void recordTyping(int row, const std::string& before, const std::string& after);
    // Makes changes to several rows as one step (a replace all, a loaded translation): puts
    // each new text into its row of the table and keeps the row's text before it in the step,
    // both moved rather than copied (a loaded translation's million texts cost no copy here).
    // A text equal to its row's stays out of the step. The texts are used up: each is left
    // empty or as it was.
    void replaceInTable(ItemTable& table, std::vector<std::pair<int, std::string>>& texts);
    void closeTyping() { m_typingOpen = false; }

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // Puts back the texts of the last step (undo) or of the last undone step (redo) into the
    // table; returns the rows changed, in ascending order (none when there is no step).
    std::vector<int> undo(ItemTable& table);
    std::vector<int> redo(ItemTable& table);
    // The rows that the next undo (or redo) would change.
    std::vector<int> rowsOfNextStep(bool undo) const;

    // Forgets every edit: the texts in the table become the originals.
    void clear();

    bool isEdited(int row) const { return originalText(row) != nullptr; }
    // The text an edited row had at the last Open or completed Save; null for an unedited row.
    // Valid until the history changes.
    const std::string_view* originalText(int row) const;
    std::size_t editedCount() const { return m_editedCount; }

private:
    // A step keeps, for each of its rows, the one text of the change that is not in the table:
    // the text before the change while the step waits to be undone, the text after it while it
    // waits to be redone. Undoing or redoing swaps it with the table's, so a step over a million
    // rows copies no text, and a new text moved into the table hands the old one to the step.
    class Step {
    public:
        void add(int row, std::string outOfTable) {
            m_changes.push_back({row, std::move(outOfTable)});
        }
        void reserve(std::size_t changes) { m_changes.reserve(changes); }
        std::size_t size() const { return m_changes.size(); }
        int row(std::size_t change) const { return m_changes[change].row; }
        std::string& outOfTable(std::size_t change) { return m_changes[change].text; }

    private:
        struct Stored {
            int row = 0;
            std::string text;
        };
        std::vector<Stored> m_changes;
    };

    void noteChange(int row, std::string_view before, std::string_view after);
    // Takes the last step off `from`, swaps its texts with the table's (its changes made
    // forward or taken back) and keeps it on `to`.
    std::vector<int> replay(ItemTable& table, std::vector<Step>& from, std::vector<Step>& to,
                            bool forward);

    // By row: the original of an edited row, a null view (or no page) for a row that is not
    // edited. A row typed back to its original and edited again keeps its original anew; the
    // blocks are freed at clear().
    RowPages<std::string_view> m_originals;
    TextArena m_originalTexts;  // what m_originals views
    std::size_t m_editedCount = 0;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    bool m_typingOpen = false;  // the last undo step is still taking the typing of its row
};

}  // namespace zarn
