/*
 * Carries each edit of a row through the table, the history, the kept sources and the placeholder
 * marks. A change follows one order: keepSource while the table still has the old text, then the
 * history and the table, then recheck on the new text. Sources outlive a completed Save while the
 * edits are forgotten, so an unedited row can still differ from its listed text. Row numbers index
 * the table unchecked, so callers must pass rows that exist.
 */
#include "EditSession.h"

#include <algorithm>

#include "VisibleText.h"

namespace zarn {

std::u16string EditSession::shownText(int row) const {
    return VisibleText::shownBytes(m_table.rows[static_cast<std::size_t>(row)].text, m_codePage);
}

EditSession::Stored EditSession::storeTyped(int row, std::u16string_view shown,
                                            std::size_t* badIndex) {
    if (!m_table.textsEditable) return Stored::Refused;
    // Encoded aside, so that a refusal leaves the row's bytes as they were.
    std::string bytes;
    if (!m_codePage.encode(VisibleText::decoded(std::u16string(shown), m_codePage), bytes,
                           badIndex))
        return Stored::Refused;
    std::string& text = textOf(row);
    if (bytes == text) return Stored::Unchanged;
    keepSource(row);
    // Recorded before the move below, while `text` is still the old text that the step and the
    // original are taken from.
    m_edits.recordTyping(row, text, bytes);
    text = std::move(bytes);
    recheck(row);
    return Stored::Changed;
}

std::vector<int> EditSession::replaceTexts(std::vector<std::pair<int, std::string>> texts) {
    // The new texts move into the table and the old ones into the undo step: no text is copied.
    for (const auto& text : texts) keepSource(text.first);
    std::vector<int> rows;
    rows.reserve(texts.size());
    for (const auto& text : texts) rows.push_back(text.first);
    // The sources must be kept by now, as this call swaps the old texts out of the table. A text
    // equal to its row's is skipped there, yet its row stays in `rows` and is returned.
    m_edits.replaceInTable(m_table, texts);
    texts = {};
    for (const int row : rows) recheck(row);
    return rows;
}

std::vector<int> EditSession::loadTranslation(std::vector<std::pair<int, std::string>> texts) {
    // The texts that change a row move to the front, in place: a million of them are not
    // moved into a second list.
    std::size_t changed = 0;
    for (auto& text : texts) {
        auto& [row, bytes] = text;
        // Noted before the zero byte is added, because the listed text has none. With "Yes" listed
        // and "Yes\0" saved, a loaded "Yes" counts as listed, then gains its zero byte and is
        // dropped as unchanged.
        m_sources.noteLoaded(row, bytes, listedText(row));
        // After a Save every text ends in its zero byte, a loaded one too.
        if (m_table.textsTerminated) bytes.push_back('\0');
        if (bytes == textOf(row)) continue;
        // If the second of three texts is unchanged, the third moves to slot 1 and the last slot
        // is erased. Until a text is dropped, source and target are the same string, and moving a
        // string onto itself may lose its text.
        if (&texts[changed] != &text) texts[changed] = std::move(text);
        ++changed;
    }
    texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(changed), texts.end());
    const auto byRow = [](const auto& a, const auto& b) { return a.first < b.first; };
    // A file written by the window or restext lists the rows in order already.
    if (!std::is_sorted(texts.begin(), texts.end(), byRow))
        std::sort(texts.begin(), texts.end(), byRow);
    return replaceTexts(std::move(texts));
}

std::vector<int> EditSession::undo() {
    // keepSource reads the table, so it comes before the swap; a row whose source is already kept
    // stays as it is.
    for (const int row : m_edits.rowsOfNextStep(true)) keepSource(row);
    const std::vector<int> rows = m_edits.undo(m_table);
    for (const int row : rows) recheck(row);
    return rows;
}

std::vector<int> EditSession::redo() {
    for (const int row : m_edits.rowsOfNextStep(false)) keepSource(row);
    const std::vector<int> rows = m_edits.redo(m_table);
    for (const int row : rows) recheck(row);
    return rows;
}

std::optional<std::u16string> EditSession::shownOriginal(int row) const {
    const std::string_view* original = m_edits.originalText(row);
    if (!original) return std::nullopt;
    return VisibleText::shownBytes(*original, m_codePage);
}

std::string_view EditSession::currentText(int row) const {
    return SourceTexts::withoutTerminator(m_table.rows[static_cast<std::size_t>(row)].text,
                                          m_table.textsTerminated);
}

std::string_view EditSession::listedText(int row) const {
    return m_sources.listed(row, m_table.rows[static_cast<std::size_t>(row)].text,
                            m_table.textsTerminated);
}

PlaceholderCheck EditSession::placeholderCheck(int row) const {
    return checkPlaceholders(m_codePage.decode(listedText(row)),
                             m_codePage.decode(currentText(row)));
}

TextFinder EditSession::finder(SearchScope scope) const {
    TextFinder finder(m_table, m_codePage);
    switch (scope) {
        case SearchScope::AllTexts:
            break;
        case SearchScope::ListedTexts:
            // Here the search reads the kept listing in place of the table's text; the two scopes
            // below narrow the rows instead.
            finder.setTexts([this](int row) { return listedText(row); });
            break;
        case SearchScope::EditedTexts:
            finder.setRowFilter([this](int row) { return isEdited(row); });
            break;
        case SearchScope::ProblemTexts:
            finder.setRowFilter([this](int row) { return hasPlaceholderProblem(row); });
            break;
    }
    return finder;
}

int EditSession::rowOfIndex(int index) const {
    // Rows are listed by index, so the row is the index unless a command left gaps.
    const auto has = [&](std::size_t row) {
        return m_table.rows[row].has(ItemRow::IndexCell) && m_table.rows[row].index == index;
    };
    // The range is checked before has() indexes the rows. With index 7 at row 5, row 7 fails the
    // test and the scan finds 5; a row without an index cell never matches.
    if (index >= 0 && static_cast<std::size_t>(index) < m_table.rows.size() &&
        has(static_cast<std::size_t>(index)))
        return index;
    for (std::size_t row = 0; row < m_table.rows.size(); ++row) {
        if (has(row)) return static_cast<int>(row);
    }
    return -1;
}

void EditSession::clear() {
    m_edits.clear();
    m_sources.clear();
    m_placeholderMarks.clear();
}

void EditSession::codePageChanged() {
    // A row with no kept source is compared with itself, so its mark cannot depend on the page.
    m_sources.forEachChangedRow([this](int row) { recheck(row); });
}

void EditSession::keepSource(int row) {
    m_sources.keep(row, m_table.rows[static_cast<std::size_t>(row)].text, m_table.textsTerminated);
}

void EditSession::recheck(int row) {
    const std::string_view source = listedText(row);
    const std::string_view text = currentText(row);
    // Equal bytes need no decoding; the two empty views agree, which takes away a mark the row
    // had.
    if (source == text) {
        m_placeholderMarks.update(row, {}, {});
        return;
    }
    m_codePage.decode(source, m_decodedSource);
    m_codePage.decode(text, m_decodedText);
    m_placeholderMarks.update(row, m_decodedSource, m_decodedText);
}

}  // namespace zarn
