/*
 * Keeps a changed row's text as it was listed, without a Save's zero byte, and falls back to the
 * current text for a row with none kept. keep() must run before the row's text changes, or the new
 * text would pass for the listing.
 */
#include "SourceTexts.h"

namespace zarn {

std::string_view SourceTexts::withoutTerminator(std::string_view text, bool terminated) {
    // At most one zero byte goes: "A\0\0" becomes "A\0".
    if (terminated && !text.empty() && text.back() == '\0') text.remove_suffix(1);
    return text;
}

void SourceTexts::clear() {
    m_listed.clear();
    m_listedTexts.clear();
    m_translatedAsListed.clear();
}

void SourceTexts::keep(int row, std::string_view before, bool terminated) {
    // The first change since the Open holds the listing.
    std::string_view& listed = m_listed.at(static_cast<std::size_t>(row));
    if (listed.data() == nullptr)
        listed = m_listedTexts.keep(withoutTerminator(before, terminated));
}

std::string_view SourceTexts::listed(int row, std::string_view current, bool terminated) const {
    const std::string_view* kept = m_listed.find(static_cast<std::size_t>(row));
    return kept && kept->data() != nullptr ? *kept : withoutTerminator(current, terminated);
}

void SourceTexts::noteLoaded(int row, std::string_view translation, std::string_view listedText) {
    const auto at = static_cast<std::size_t>(row);
    if (translation == listedText) {
        // The flags grow only to hold a true; a false past the end needs no entry.
        if (at >= m_translatedAsListed.size()) m_translatedAsListed.resize(at + 1);
        m_translatedAsListed[at] = true;
    } else if (at < m_translatedAsListed.size()) {
        m_translatedAsListed[at] = false;
    }
}

}  // namespace zarn
