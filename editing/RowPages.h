#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace zarn {

// A value by row for the rows that have one; every other row has none. The rows lie in pages of
// kPageRows values, each made (its values T{}) when the first of its rows is set, so the first
// edit at row 999,999 of a million costs one small page rather than a vector of a million values
// made and cleared while the user waits for the keystroke to show. A value stays where it is
// until clear(), so a pointer or reference to it stays valid.
template <typename T>
class RowPages {
public:
    static constexpr std::size_t kPageRows = 4096;

    // The value of `row`, or null when its page was never made.
    const T* find(std::size_t row) const {
        const std::size_t page = row / kPageRows;
        if (page >= m_pages.size() || !m_pages[page]) return nullptr;
        return &m_pages[page][row % kPageRows];
    }

    // The value of `row`, its page made when missing.
    T& at(std::size_t row) {
        const std::size_t page = row / kPageRows;
        if (page >= m_pages.size()) m_pages.resize(page + 1);
        if (!m_pages[page]) m_pages[page] = std::make_unique<T[]>(kPageRows);
        return m_pages[page][row % kPageRows];
    }

    void clear() { std::vector<std::unique_ptr<T[]>>().swap(m_pages); }

    // Calls visit(row, value) for every row of every page made, rows ascending.
    template <typename Visit>
    void forEach(Visit visit) const {
        for (std::size_t page = 0; page < m_pages.size(); ++page) {
            if (!m_pages[page]) continue;
            for (std::size_t offset = 0; offset < kPageRows; ++offset)
                visit(page * kPageRows + offset, m_pages[page][offset]);
        }
    }

private:
    std::vector<std::unique_ptr<T[]>> m_pages;
};

}  // namespace zarn
