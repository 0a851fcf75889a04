#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CodePage.h"
#include "ItemTable.h"

namespace zarn {

// A place in a text as the code page shows it, in UTF-16 units of the decoded text (the same
// integer type as the Qt window's qsizetype).
using TextIndex = long long;

// One occurrence of what the user looks for: its row and where it lies in the row's text.
struct TextMatch {
    int row = -1;
    TextIndex start = 0;
    TextIndex length = 0;

    friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

// How occurrences are found in the text of one row. NeedleMatcher looks for a needle as it
// stands; the Qt window adds a matcher for regular expressions.
class TextMatcher {
public:
    struct Found {
        TextIndex start = -1;  // none
        TextIndex length = 0;
        bool found() const { return start >= 0; }
    };

    virtual ~TextMatcher() = default;

    // False when nothing can be looked for (an empty needle, a regular expression that does
    // not compile).
    virtual bool searchable() const = 0;
    // Whether the texts are given case-folded (foldCase) to firstIn() and lastEndingBy().
    virtual bool foldedTexts() const = 0;
    // The first occurrence in `text` that begins at or after `from`.
    virtual Found firstIn(std::u16string_view text, TextIndex from) const = 0;
    // The last occurrence in `text` that ends at or before `end` (anywhere when negative), as
    // firstIn() finds them from the start.
    virtual Found lastEndingBy(std::u16string_view text, TextIndex end) const = 0;
    // What goes in place of the occurrence `found` of `text` (the decoded text, never folded):
    // `replacement` itself, or for a regular expression with its groups filled in; nullopt
    // when `found` is no longer an occurrence there.
    virtual std::optional<std::u16string> replacementFor(std::u16string_view /*text*/,
                                                         Found /*found*/,
                                                         std::u16string_view replacement) const {
        return std::u16string(replacement);
    }
    // Whether every occurrence is replaced by the replacement as it stands.
    virtual bool literalReplacement() const { return true; }

    // Whether the occurrence [start, start + length) of `text` has no letter, digit or
    // underscore right before or after it.
    static bool standsAlone(std::u16string_view text, TextIndex start, TextIndex length);
};

// What the user looks for as it stands: case-insensitive on characters (Unicode case folding)
// unless the case must match, and either anywhere or only as a whole word.
struct FindQuery {
    std::u16string needle;
    bool matchCase = false;
    bool wholeWords = false;
};

class NeedleMatcher : public TextMatcher {
public:
    explicit NeedleMatcher(const FindQuery& query);

    bool searchable() const override { return !m_needle.empty(); }
    bool foldedTexts() const override { return m_fold; }
    Found firstIn(std::u16string_view text, TextIndex from) const override;
    Found lastEndingBy(std::u16string_view text, TextIndex end) const override;

private:
    bool m_fold;
    bool m_wholeWords;
    std::u16string m_needle;  // folded unless the case must match
};

// Finds and replaces among the item texts as the code page shows them. Each row is decoded and
// searched as characters, so a match never takes half of a double-byte character, and case is
// folded on characters, never on bytes. Occurrences within a text do not overlap; empty
// matches are no occurrences. The search goes from row to row and wraps round at either end.
//
// A window builds one for each search (EditSession::finder gives it the rows the user chose)
// and a matcher for what the user typed, then asks:
//
//   NeedleMatcher needle({u"gold", /*matchCase*/ false, /*wholeWords*/ true});
//   std::optional<TextMatch> hit = finder.next(needle, currentRow, caretPosition);
class TextFinder {
public:
    TextFinder(const ItemTable& table, const CodePage& codePage)
        : m_table(table), m_codePage(codePage) {}

    // Searches other texts of the rows than the table's own (the texts as they were listed,
    // say): `textOf` gives the bytes of a row.
    void setTexts(std::function<std::string_view(int)> textOf) { m_textOf = std::move(textOf); }
    // Searches only the rows for which `wanted` holds.
    void setRowFilter(std::function<bool(int)> wanted) { m_rowWanted = std::move(wanted); }

    // The first occurrence that begins at or after `from` in `row`, else in the rows after it,
    // wrapping around to the first row and back to `row`.
    std::optional<TextMatch> next(const TextMatcher& matcher, int row, TextIndex from) const;
    // The last occurrence that ends at or before `before` in `row`, else in the rows before it,
    // wrapping around to the last row and back to `row`.
    std::optional<TextMatch> previous(const TextMatcher& matcher, int row, TextIndex before) const;

    struct Tally {
        TextIndex total = 0;   // occurrences in all texts
        TextIndex before = 0;  // of which begin before the given place
    };
    Tally tally(const TextMatcher& matcher, int row, TextIndex start) const;

    // Whether `match` is still an occurrence in the text as it now stands.
    bool stillMatches(const TextMatcher& matcher, const TextMatch& match) const;

    // The texts that replacing every occurrence gives. A row whose new text the code page
    // cannot hold keeps its text and is listed in `refusedRows`. The texts go to
    // EditSession::replaceTexts as one undo step.
    struct Replacement {
        std::vector<std::pair<int, std::string>> texts;  // row, new bytes
        std::vector<int> refusedRows;
        TextIndex occurrences = 0;  // replaced, in the rows of `texts`
    };
    Replacement replaceAll(const TextMatcher& matcher, std::u16string_view replacement) const;
    // The text of match.row with that one occurrence replaced, nullopt when the code page
    // cannot hold it or `match` is no occurrence of `matcher` there.
    std::optional<std::string> replaceOne(const TextMatcher& matcher, const TextMatch& match,
                                          std::u16string_view replacement) const;

    // The rows for which the row filter holds, from the one after `row` on (forward) or back
    // from the one before it, wrapping round; -1 when there is none. `row` itself comes last.
    int nextRow(int row, bool forward) const;
    // How many rows the row filter lets through, and how many of them lie before `row`.
    Tally tallyRows(int row) const;

    // The decoded text of a row that the search reads.
    std::u16string textOf(int row) const { return m_codePage.decode(bytesOf(row)); }

private:
    class RowReader;
    std::string_view bytesOf(int row) const;
    int rowCount() const { return static_cast<int>(m_table.rows.size()); }
    bool wanted(int row) const { return !m_rowWanted || m_rowWanted(row); }

    const ItemTable& m_table;
    const CodePage& m_codePage;
    std::function<std::string_view(int)> m_textOf;
    std::function<bool(int)> m_rowWanted;
};

}  // namespace zarn
