#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "RowPages.h"
#include "TextArena.h"

namespace zarn {

// The source of every text: the text as the last Open listed it, which a translation file
// written from the window names as its entry's msgid. It keeps nothing for a row whose text never
// changed since the Open; the kept texts lie one after another in large blocks, found by row, so
// that a load that changes a million rows costs no allocation per row. A Save
// appends a zero byte to every text; it is part of no source and no translation, so every text
// given here is taken without it when `terminated` says a Save appended it.
//
// It also keeps what a loaded translation file said that the table cannot show by itself: the
// rows whose translation equals their listed text (loading changed nothing there, yet the row
// is translated).
class SourceTexts {
public:
    // An Open listed the rows anew.
    void clear();

    // Called before the text of `row` changes from `before`.
    void keep(int row, std::string_view before, bool terminated);

    // The text as the last Open listed it: the kept one, else `current` itself.
    std::string_view listed(int row, std::string_view current, bool terminated) const;

    // A loaded translation file gave `row` this translation.
    void noteLoaded(int row, std::string_view translation, std::string_view listedText);
    // Whether a loaded file translated the row with its own listed text.
    bool translatedAsListed(int row) const {
        return static_cast<std::size_t>(row) < m_translatedAsListed.size() &&
               m_translatedAsListed[static_cast<std::size_t>(row)];
    }

    // The rows changed since the Open, ascending.
    template <typename Visit>
    void forEachChangedRow(Visit visit) const {
        m_listed.forEach([&](std::size_t row, std::string_view listed) {
            if (listed.data() != nullptr) visit(static_cast<int>(row));
        });
    }

    // `text` less the zero byte that a Save appended.
    static std::string_view withoutTerminator(std::string_view text, bool terminated);

private:
    // By row: the listed text of a changed row, a null view (or no page) for a row that never
    // changed.
    RowPages<std::string_view> m_listed;
    TextArena m_listedTexts;                 // what m_listed views
    std::vector<bool> m_translatedAsListed;  // by row, as far as a loaded file reached
};

}  // namespace zarn
