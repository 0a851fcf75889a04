#include "EditHistory.h"

#include <algorithm>
#include <utility>

namespace zarn {

void EditHistory::Step::add(int row, std::string_view before, std::string_view after) {
    m_changes.push_back({row, m_texts.size(), before.size(), after.size()});
    m_texts.append(before);
    m_texts.append(after);
}

void EditHistory::Step::reserve(std::size_t changes, std::size_t textBytes) {
    m_changes.reserve(changes);
    m_texts.reserve(textBytes);
}

void EditHistory::Step::setOnlyAfter(std::string_view after) {
    Stored& only = m_changes.front();
    m_texts.replace(only.begin + only.beforeSize, only.afterSize, after);
    only.afterSize = after.size();
}

std::string_view EditHistory::Step::before(std::size_t change) const {
    const Stored& stored = m_changes[change];
    return std::string_view(m_texts).substr(stored.begin, stored.beforeSize);
}

std::string_view EditHistory::Step::after(std::size_t change) const {
    const Stored& stored = m_changes[change];
    return std::string_view(m_texts).substr(stored.begin + stored.beforeSize, stored.afterSize);
}

void EditHistory::recordTyping(int row, const std::string& before, const std::string& after) {
    if (before == after) return;
    noteChange(row, before, after);
    m_redo.clear();
    if (m_typingOpen && !m_undo.empty() && m_undo.back().size() == 1 &&
        m_undo.back().row(0) == row) {
        Step& typing = m_undo.back();
        typing.setOnlyAfter(after);
        if (typing.after(0) == typing.before(0)) {
            m_undo.pop_back();
            m_typingOpen = false;
        }
        return;
    }
    Step typing;
    typing.add(row, before, after);
    m_undo.push_back(std::move(typing));
    m_typingOpen = true;
}

void EditHistory::recordStep(const std::vector<Change>& changes) {
    m_typingOpen = false;
    std::size_t count = 0;
    std::size_t textBytes = 0;
    for (const Change& change : changes) {
        if (change.before == change.after) continue;
        ++count;
        textBytes += change.before.size() + change.after.size();
    }
    if (count == 0) return;
    Step step;
    step.reserve(count, textBytes);
    for (const Change& change : changes) {
        if (change.before == change.after) continue;
        noteChange(change.row, change.before, change.after);
        step.add(change.row, change.before, change.after);
    }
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
    for (std::size_t change = 0; change < step.size(); ++change) {
        const int row = step.row(change);
        const std::string_view textBefore = forward ? step.before(change) : step.after(change);
        const std::string_view textAfter = forward ? step.after(change) : step.before(change);
        table.rows[static_cast<std::size_t>(row)].text = textAfter;
        noteChange(row, textBefore, textAfter);
        rows.push_back(row);
    }
    to.push_back(std::move(step));
    std::sort(rows.begin(), rows.end());
    return rows;
}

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
    return original && original->data() != nullptr ? original : nullptr;
}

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
