/*
 * Keeps the set of marked rows current: a disagreement inserts the row, agreement erases it, and
 * equal texts skip the placeholder comparison.
 */
#include "PlaceholderMarks.h"

#include "Placeholders.h"

namespace zarn {

bool PlaceholderMarks::update(int row, std::u16string_view source, std::u16string_view text) {
    const bool problem = source != text && !placeholdersAgree(source, text);
    if (problem) return m_rows.insert(row).second;
    return m_rows.erase(row) != 0;
}

}  // namespace zarn
