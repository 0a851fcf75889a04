#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ItemTable.h"
#include "QtCodePage.h"

namespace zarn {

// What the user looks for in the item texts: the needle as it stands, or a regular
// expression (Perl's syntax, as QRegularExpression reads it); either only where it stands as
// a whole word, with no letter, digit or underscore right before or after it.
struct SearchQuery {
    QString needle;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive;
    bool wholeWords = false;
    bool regularExpression = false;

    // Why the needle cannot be searched for (a regular expression that does not compile),
    // empty when it can.
    QString problem() const;
};

// One occurrence of the needle: its row and where it lies in the row's text as the code page
// shows it (in UTF-16 units of the decoded text).
struct TextMatch {
    int row = -1;
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

// Finds and replaces text among the item texts as the code page shows them. Each row is decoded
// and searched as characters, so a needle never matches half of a double-byte character, and
// case is folded on characters, never on bytes. Occurrences within a text do not overlap; a
// regular expression's empty matches are no occurrences.
class TextSearch {
public:
    TextSearch(const ItemTable& table, const CodePage& codePage)
        : m_table(table), m_codePage(codePage) {}

    // Searches other texts of the rows than the table's own (the texts as they were listed,
    // say): `textOf` gives the bytes of a row.
    void setTexts(std::function<std::string_view(int)> textOf) { m_textOf = std::move(textOf); }
    // Searches only the rows for which `wanted` holds.
    void setRowFilter(std::function<bool(int)> wanted) { m_rowWanted = std::move(wanted); }

    // The first occurrence that begins at or after `from` in `row`, else in the rows after it,
    // wrapping around to the first row and back to `row`.
    std::optional<TextMatch> next(const SearchQuery& query, int row, qsizetype from) const;
    // The last occurrence that ends at or before `before` in `row`, else in the rows before it,
    // wrapping around to the last row and back to `row`.
    std::optional<TextMatch> previous(const SearchQuery& query, int row, qsizetype before) const;

    struct Tally {
        qsizetype total = 0;   // occurrences in all texts
        qsizetype before = 0;  // of which begin before the given place
    };
    Tally tally(const SearchQuery& query, int row, qsizetype start) const;

    // Whether `match` is still an occurrence of the needle in the text as it now stands.
    bool stillMatches(const SearchQuery& query, const TextMatch& match) const;

    // The texts that replacing every occurrence gives. A row whose new text the code page cannot
    // hold keeps its text and is listed in `refusedRows`.
    struct Replacement {
        std::vector<std::pair<int, std::string>> texts;  // row, new bytes
        std::vector<int> refusedRows;
        qsizetype occurrences = 0;  // replaced, in the rows of `texts`
    };
    Replacement replaceAll(const SearchQuery& query, const QString& replacement) const;
    // The text of match.row with that one occurrence replaced, nullopt when the code page
    // cannot hold it. With a regular expression, \1 to \99 in the replacement stand for what
    // the groups of the occurrence matched, and \\ for a backslash.
    std::optional<std::string> replaceOne(const TextMatch& match, const QString& replacement) const;
    std::optional<std::string> replaceOne(const SearchQuery& query, const TextMatch& match,
                                          const QString& replacement) const;

    // The rows for which the row filter holds, from the one after `row` on (forward) or back
    // from the one before it, wrapping round; -1 when there is none. `row` itself comes last.
    int nextRow(int row, bool forward) const;
    // How many rows the row filter lets through, and how many of them lie before `row`.
    Tally tallyRows(int row) const;

private:
    class Finder;
    Finder finderFor(const SearchQuery& query) const;
    std::string_view bytesOf(int row) const;
    QString textOf(int row) const;
    int rowCount() const { return static_cast<int>(m_table.rows.size()); }
    bool wanted(int row) const { return !m_rowWanted || m_rowWanted(row); }

    const ItemTable& m_table;
    const CodePage& m_codePage;
    std::function<std::string_view(int)> m_textOf;
    std::function<bool(int)> m_rowWanted;
};

}  // namespace zarn
