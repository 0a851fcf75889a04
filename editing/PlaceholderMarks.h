#pragma once

#include <cstddef>
#include <set>
#include <string_view>

namespace zarn {

// The rows whose text lost or added a placeholder against its source. Each row is checked when
// its text changes, never while the table is drawn or scrolled: a million rows cost nothing
// here but the marked ones.
class PlaceholderMarks {
public:
    void clear() { m_rows.clear(); }

    // Checks `row` anew; returns whether its mark came or went.
    bool update(int row, std::u16string_view source, std::u16string_view text);

    bool marked(int row) const { return m_rows.count(row) != 0; }
    std::size_t count() const { return m_rows.size(); }

private:
    std::set<int> m_rows;
};

}  // namespace zarn
