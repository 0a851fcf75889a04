#include "TextSearch.h"

namespace zarn {

namespace {

// Occurrences that do not overlap, as a replace takes them (QString::count counts overlapping
// ones).
qsizetype occurrencesIn(const QString& text, const SearchQuery& query) {
    qsizetype count = 0;
    for (qsizetype found = text.indexOf(query.needle, 0, query.caseSensitivity); found >= 0;
         found = text.indexOf(query.needle, found + query.needle.size(), query.caseSensitivity))
        ++count;
    return count;
}

}  // namespace

QString TextSearch::textOf(int row) const {
    return m_codePage.decode(m_table.rows[static_cast<std::size_t>(row)].text);
}

std::optional<TextMatch> TextSearch::next(const SearchQuery& query, int row, qsizetype from) const {
    const int rows = rowCount();
    if (query.needle.isEmpty() || rows == 0) return std::nullopt;
    row = qBound(0, row, rows - 1);
    const qsizetype length = query.needle.size();
    // The rest of `row`, the rows after it and, after wrapping, the rows before it and all of
    // `row` again (its part before `from` may hold the only occurrence).
    for (int step = 0; step <= rows; ++step) {
        const int r = (row + step) % rows;
        const QString text = textOf(r);
        const qsizetype start = step == 0 ? qMax<qsizetype>(0, from) : 0;
        if (start > text.size()) continue;
        const qsizetype found = text.indexOf(query.needle, start, query.caseSensitivity);
        if (found >= 0) return TextMatch{r, found, length};
    }
    return std::nullopt;
}

std::optional<TextMatch> TextSearch::previous(const SearchQuery& query, int row,
                                              qsizetype before) const {
    const int rows = rowCount();
    if (query.needle.isEmpty() || rows == 0) return std::nullopt;
    row = qBound(0, row, rows - 1);
    const qsizetype length = query.needle.size();
    for (int step = 0; step <= rows; ++step) {
        const int r = ((row - step) % rows + rows) % rows;
        const QString text = textOf(r);
        // lastIndexOf looks for an occurrence that begins at or before the given index.
        const qsizetype lastStart = step == 0 ? before - length : text.size() - length;
        if (lastStart < 0) continue;
        const qsizetype found = text.lastIndexOf(query.needle, lastStart, query.caseSensitivity);
        if (found >= 0) return TextMatch{r, found, length};
    }
    return std::nullopt;
}

TextSearch::Tally TextSearch::tally(const SearchQuery& query, int row, qsizetype start) const {
    Tally tally;
    if (query.needle.isEmpty()) return tally;
    const qsizetype length = query.needle.size();
    for (int r = 0; r < rowCount(); ++r) {
        const QString text = textOf(r);
        for (qsizetype found = text.indexOf(query.needle, 0, query.caseSensitivity); found >= 0;
             found = text.indexOf(query.needle, found + length, query.caseSensitivity)) {
            ++tally.total;
            if (r < row || (r == row && found < start)) ++tally.before;
        }
    }
    return tally;
}

bool TextSearch::stillMatches(const SearchQuery& query, const TextMatch& match) const {
    if (query.needle.isEmpty() || match.row < 0 || match.row >= rowCount()) return false;
    if (match.length != query.needle.size()) return false;
    const QString text = textOf(match.row);
    if (match.start < 0 || match.start + match.length > text.size()) return false;
    return QStringView(text)
               .mid(match.start, match.length)
               .compare(query.needle, query.caseSensitivity) == 0;
}

TextSearch::Replacement TextSearch::replaceAll(const SearchQuery& query,
                                               const QString& replacement) const {
    Replacement result;
    if (query.needle.isEmpty()) return result;
    for (int r = 0; r < rowCount(); ++r) {
        QString text = textOf(r);
        const qsizetype occurrences = occurrencesIn(text, query);
        if (occurrences == 0) continue;
        text.replace(query.needle, replacement, query.caseSensitivity);
        std::string bytes;
        if (m_codePage.encode(text, bytes)) {
            result.texts.emplace_back(r, std::move(bytes));
            result.occurrences += occurrences;
        } else {
            result.refusedRows.push_back(r);
        }
    }
    return result;
}

std::optional<std::string> TextSearch::replaceOne(const TextMatch& match,
                                                  const QString& replacement) const {
    QString text = textOf(match.row);
    text.replace(match.start, match.length, replacement);
    std::string bytes;
    if (!m_codePage.encode(text, bytes)) return std::nullopt;
    return bytes;
}

}  // namespace zarn
