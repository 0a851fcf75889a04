#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ItemTable.h"
#include "QtCodePage.h"
#include "TextFinder.h"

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

// The search of editing/TextFinder for the Qt window: queries and replacements as QString, and
// regular expressions, which only this window offers (QRegularExpression reads them; the
// standard library has no Unicode-aware equivalent). With a regular expression, \1 to \99 in
// the replacement stand for what the groups of the occurrence matched, and \\ for a backslash.
class TextSearch {
public:
    using Tally = TextFinder::Tally;
    using Replacement = TextFinder::Replacement;

    TextSearch(const ItemTable& table, const CodePage& codePage) : m_finder(table, codePage) {}
    explicit TextSearch(TextFinder finder) : m_finder(std::move(finder)) {}

    // See TextFinder::setTexts and TextFinder::setRowFilter.
    void setTexts(std::function<std::string_view(int)> textOf) {
        m_finder.setTexts(std::move(textOf));
    }
    void setRowFilter(std::function<bool(int)> wanted) { m_finder.setRowFilter(std::move(wanted)); }

    std::optional<TextMatch> next(const SearchQuery& query, int row, qsizetype from) const;
    std::optional<TextMatch> previous(const SearchQuery& query, int row, qsizetype before) const;
    Tally tally(const SearchQuery& query, int row, qsizetype start) const;
    bool stillMatches(const SearchQuery& query, const TextMatch& match) const;
    Replacement replaceAll(const SearchQuery& query, const QString& replacement) const;
    // The text of match.row with that one occurrence replaced as it stands, nullopt when the
    // code page cannot hold it.
    std::optional<std::string> replaceOne(const TextMatch& match, const QString& replacement) const;
    // The same, with a regular expression's groups filled in.
    std::optional<std::string> replaceOne(const SearchQuery& query, const TextMatch& match,
                                          const QString& replacement) const;

    int nextRow(int row, bool forward) const { return m_finder.nextRow(row, forward); }
    Tally tallyRows(int row) const { return m_finder.tallyRows(row); }

private:
    static std::unique_ptr<TextMatcher> matcherFor(const SearchQuery& query);

    TextFinder m_finder;
};

}  // namespace zarn
