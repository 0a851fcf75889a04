/*
 * Keeps edits as steps on an undo and a redo stack, with the text each edited row had at the last
 * fresh start beside them. Typing, replacing and replaying all pass through noteChange, which
 * compares the old text with the new and so runs before a text is swapped or overwritten.
 * recordTyping leaves writing the table to its caller; replaceInTable and replay write it
 * themselves.
 */
#include "EditHistory.h"

#include <algorithm>
#include <utility>

namespace zarn {

void EditHistory::recordTyping(int row, const std::string& before, const std::string& after) {
    if (before == after) return;
    noteChange(row, before, after);
    m_redo.clear();
    // More typing in the row adds nothing to the open step: from "a" through "ab" to "abc" it
    // holds "a" alone, so one undo brings back "a".
    if (m_typingOpen && !m_undo.empty() && m_undo.back().size() == 1 &&
        m_undo.back().row(0) == row) {
        // The step keeps the text its typing began with; typed back to it, no step is left.
        if (m_undo.back().outOfTable(0) == after) {
            m_undo.pop_back();
            // Left open, the next typing could join an older one-row step of the same row.
            m_typingOpen = false;
        }
        return;
    }
    Step typing;
    typing.add(row, before);
    m_undo.push_back(std::move(typing));
    m_typingOpen = true;
}

void EditHistory::replaceInTable(ItemTable& table,
                                 std::vector<std::pair<int, std::string>>& texts) {
    m_typingOpen = false;
    Step step;
    step.reserve(texts.size());
    for (auto& [row, bytes] : texts) {
        std::string& text = table.rows[static_cast<std::size_t>(row)].text;
        if (text == bytes) continue;
        noteChange(row, text, bytes);
        // After the swap `bytes` holds the row's old text, which the step keeps.
        text.swap(bytes);
        step.add(row, std::move(bytes));
    }
    if (step.size() == 0) return;
    m_redo.clear();
    m_undo.push_back(std::move(step));
}

std::vector<int> EditHistory::undo(ItemTable& table) {
    return replay(table, m_undo, m_redo, false);
}

std::vector<int> EditHistory::redo(ItemTable& table) { return replay(table, m_redo, m_undo, true); }

std::vector<int> EditHistory::replay(ItemTable& table, std::vector<Step>& from,
                                     std::vector<Step>& to, bool forward) {
    m_typingOpen = false;
    if (from.empty()) return {};
    Step step = std::move(from.back());
    from.pop_back();
    std::vector<int> rows;
    rows.reserve(step.size());
    // Taken back in the reverse order of making, so that a row changed twice in one step comes
    // back to where it was.
    for (std::size_t i = 0; i < step.size(); ++i) {
        // A row changed from A to B to C has A, B in the step. Undo runs last to first, putting
        // back B, then A, and leaves B, C for a redo that runs forward.
        const std::size_t change = forward ? i : step.size() - 1 - i;
        const int row = step.row(change);
        std::string& inTable = table.rows[static_cast<std::size_t>(row)].text;
        std::string& outOfTable = step.outOfTable(change);
        noteChange(row, inTable, outOfTable);
        inTable.swap(outOfTable);
        rows.push_back(row);
    }
    to.push_back(std::move(step));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Rows come in the order of their changes, unsorted, and a row changed twice comes twice.
std::vector<int> EditHistory::rowsOfNextStep(bool undo) const {
    const std::vector<Step>& steps = undo ? m_undo : m_redo;
    std::vector<int> rows;
    if (steps.empty()) return rows;
    const Step& step = steps.back();
    rows.reserve(step.size());
    for (std::size_t change = 0; change < step.size(); ++change) rows.push_back(step.row(change));
    return rows;
}

void EditHistory::clear() {
    m_originals.clear();
    m_originalTexts.clear();
    m_editedCount = 0;
    m_undo.clear();
    m_redo.clear();
    m_typingOpen = false;
}

const std::string_view* EditHistory::originalText(int row) const {
    const std::string_view* original = m_originals.find(static_cast<std::size_t>(row));
    // A page made for one row holds null views for its unedited neighbours.
    return original && original->data() != nullptr ? original : nullptr;
}

// A null view means not edited, so the count moves only when a view is set or nulled: "a" to "b"
// makes it 1, "b" to "c" leaves it, "c" to "a" makes it 0.
void EditHistory::noteChange(int row, std::string_view before, std::string_view after) {
    std::string_view& original = m_originals.at(static_cast<std::size_t>(row));
    if (original.data() == nullptr) {
        // The first change since the last fresh start: `before` is the original.
        if (before != after) {
            original = m_originalTexts.keep(before);
            ++m_editedCount;
        }
    } else if (original == after) {
        original = {};  // back to the original: no longer edited
        --m_editedCount;
    }
}

}  // namespace zarn
