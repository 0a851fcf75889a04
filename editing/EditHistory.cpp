#include "EditHistory.h"

#include <algorithm>
#include <utility>

namespace zarn {

void EditHistory::recordTyping(int row, const std::string& before, const std::string& after) {
    if (before == after) return;
    noteChange(row, before, after);
    m_redo.clear();
    if (m_typingOpen && !m_undo.empty() && m_undo.back().size() == 1 &&
        m_undo.back().front().row == row) {
        Change& typing = m_undo.back().front();
        typing.after = after;
        if (typing.after == typing.before) {
            m_undo.pop_back();
            m_typingOpen = false;
        }
        return;
    }
    m_undo.push_back(Step{Change{row, before, after}});
    m_typingOpen = true;
}

void EditHistory::recordStep(std::vector<Change> changes) {
    m_typingOpen = false;
    std::erase_if(changes, [](const Change& change) { return change.before == change.after; });
    if (changes.empty()) return;
    for (const Change& change : changes) noteChange(change.row, change.before, change.after);
    m_redo.clear();
    m_undo.push_back(std::move(changes));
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
    for (Change& change : step) {
        const std::string& textBefore = forward ? change.before : change.after;
        const std::string& textAfter = forward ? change.after : change.before;
        table.rows[static_cast<std::size_t>(change.row)].text = textAfter;
        noteChange(change.row, textBefore, textAfter);
        rows.push_back(change.row);
    }
    to.push_back(std::move(step));
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<int> EditHistory::rowsOfNextStep(bool undo) const {
    const std::vector<Step>& steps = undo ? m_undo : m_redo;
    std::vector<int> rows;
    if (steps.empty()) return rows;
    rows.reserve(steps.back().size());
    for (const Change& change : steps.back()) rows.push_back(change.row);
    return rows;
}

void EditHistory::clear() {
    m_originals = {};
    m_originalTexts.clear();
    m_editedCount = 0;
    m_undo.clear();
    m_redo.clear();
    m_typingOpen = false;
}

const std::string_view* EditHistory::originalText(int row) const {
    const auto at = static_cast<std::size_t>(row);
    if (at >= m_originals.size() || m_originals[at].data() == nullptr) return nullptr;
    return &m_originals[at];
}

void EditHistory::noteChange(int row, const std::string& before, const std::string& after) {
    const auto at = static_cast<std::size_t>(row);
    if (at >= m_originals.size()) m_originals.resize(at + 1);
    std::string_view& original = m_originals[at];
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
