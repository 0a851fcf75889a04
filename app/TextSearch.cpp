#include "TextSearch.h"

#include <QRegularExpression>
#include <array>
#include <vector>

namespace zarn {

namespace {

bool isWordCharacter(char16_t c) { return c == u'_' || QChar(c).isLetterOrNumber(); }

// Puts what the groups of `match` matched in place of \1 to \99 in `replacement`, and a
// backslash in place of \\.
QString expanded(const QString& replacement, const QRegularExpressionMatch& match) {
    QString out;
    out.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c == u'\\' && i + 1 < replacement.size()) {
            const QChar next = replacement[i + 1];
            if (next == u'\\') {
                out += next;
                ++i;
                continue;
            }
            if (next.isDigit()) {
                int group = next.digitValue();
                ++i;
                if (i + 1 < replacement.size() && replacement[i + 1].isDigit() &&
                    group * 10 + replacement[i + 1].digitValue() <= match.lastCapturedIndex()) {
                    group = group * 10 + replacement[i + 1].digitValue();
                    ++i;
                }
                out += match.captured(group);
                continue;
            }
        }
        out += c;
    }
    return out;
}

QRegularExpression compiled(const SearchQuery& query) {
    QRegularExpression expression(query.needle);
    if (query.caseSensitivity == Qt::CaseInsensitive)
        expression.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
    return expression;
}

}  // namespace

QString SearchQuery::problem() const {
    if (!regularExpression) return {};
    const QRegularExpression expression(needle);
    if (expression.isValid()) return {};
    return QStringLiteral("Not a regular expression: %1 at character %2")
        .arg(expression.errorString())
        .arg(expression.patternErrorOffset() + 1);
}

// Finds the needle in one row's bytes without decoding the row into a new string: the row is
// turned into the characters it shows (case-folded unless the case must match, or a regular
// expression folds it itself) through tables built once per search, into one buffer that every
// row reuses, and the needle is looked for in that buffer. Its positions are those of the
// characters that decoding the row gives. In a single-byte page every byte is one character, so
// they are byte positions too.
class TextSearch::Finder {
public:
    struct Found {
        qsizetype start = -1;  // none
        qsizetype length = 0;
        bool found() const { return start >= 0; }
    };

    Finder(const CodePage& codePage, const SearchQuery& query)
        : m_fold(query.caseSensitivity == Qt::CaseInsensitive && !query.regularExpression),
          m_wholeWords(query.wholeWords) {
        if (query.regularExpression) {
            m_expression = compiled(query);
            m_expression->optimize();
        }
        const auto shownBy = [&](std::string bytes) -> char16_t {
            const QString shown = qt::decode(codePage, bytes);
            return shown.size() == 1 ? folded(shown[0].unicode()) : u'\0';
        };
        for (int byte = 0; byte < 256; ++byte)
            m_shown[static_cast<std::size_t>(byte)] =
                shownBy(std::string(1, static_cast<char>(byte)));
        if (!isSingleByte(codePage)) {
            // The pairs of a lead byte (0x80 and above) and any byte that read as one character.
            m_pairShown.assign(0x80 * 0x100, u'\0');
            for (int lead = 0x80; lead < 0x100; ++lead) {
                for (int trail = 0; trail < 0x100; ++trail) {
                    m_pairShown[pairSlot(lead, trail)] =
                        shownBy(std::string{static_cast<char>(lead), static_cast<char>(trail)});
                }
            }
        }
        m_needle.reserve(static_cast<std::size_t>(query.needle.size()));
        for (const QChar c : query.needle) m_needle.push_back(folded(c.unicode()));
    }

    bool singleByte() const { return m_pairShown.empty(); }
    bool searchable() const { return !m_expression || m_expression->isValid(); }

    // Calls `found(start, length, match)` for every occurrence in `bytes`, left to right, not
    // overlapping; `match` is the regular expression's match, null for a plain needle.
    template <typename Found>
    void forEach(std::string_view bytes, Found found) const {
        const std::u16string_view text = shownText(bytes);
        QRegularExpressionMatch match;
        for (Finder::Found at = firstIn(text, 0, &match); at.found();
             at = firstIn(text, at.start + at.length, &match))
            found(at.start, at.length, m_expression ? &match : nullptr);
    }

    // The first occurrence that begins at or after `from`.
    Found firstFrom(std::string_view bytes, qsizetype from) const {
        return firstIn(shownText(bytes), from, nullptr);
    }

    // The last occurrence that ends at or before `end` (anywhere when negative).
    Found lastEndingBy(std::string_view bytes, qsizetype end) const {
        const std::u16string_view text = shownText(bytes);
        if (!m_expression && !m_wholeWords) {
            const qsizetype lastStart =
                end < 0 ? qsizetype(text.size()) : end - qsizetype(m_needle.size());
            if (lastStart < 0) return {};
            const std::size_t at = text.rfind(m_needle, static_cast<std::size_t>(lastStart));
            if (at == std::u16string_view::npos) return {};
            return {static_cast<qsizetype>(at), qsizetype(m_needle.size())};
        }
        // An expression's matches as forEach() finds them (within "345", "\d+" is one match,
        // not three); a needle's at every place.
        Found last;
        for (Found at = firstIn(text, 0, nullptr); at.found();
             at = firstIn(text, at.start + (m_expression ? at.length : 1), nullptr)) {
            if (end >= 0 && at.start + at.length > end) break;
            last = at;
        }
        return last;
    }

private:
    static bool isSingleByte(const CodePage& codePage) {
        // A double-byte page reads some byte and the one after it as one character.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (const char trail : {'\x41', '\xA1'}) {
                if (qt::decode(codePage, std::string{static_cast<char>(lead), trail}).size() == 1)
                    return false;
            }
        }
        return true;
    }

    static std::size_t pairSlot(int lead, int trail) {
        return static_cast<std::size_t>((lead - 0x80) << 8 | trail);
    }

    char16_t folded(char16_t c) const {
        return m_fold ? static_cast<char16_t>(QChar::toCaseFolded(c)) : c;
    }

    bool standsAlone(std::u16string_view text, qsizetype start, qsizetype length) const {
        if (!m_wholeWords) return true;
        const auto end = static_cast<std::size_t>(start + length);
        return (start == 0 || !isWordCharacter(text[static_cast<std::size_t>(start - 1)])) &&
               (end >= text.size() || !isWordCharacter(text[end]));
    }

    // The first occurrence in `text` that begins at or after `from`.
    Found firstIn(std::u16string_view text, qsizetype from, QRegularExpressionMatch* match) const {
        if (m_expression) {
            const QString subject = QString::fromRawData(
                reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
            while (from <= qsizetype(text.size())) {
                QRegularExpressionMatch found = m_expression->match(subject, from);
                if (!found.hasMatch()) return {};
                const qsizetype start = found.capturedStart(0);
                const qsizetype length = found.capturedLength(0);
                if (length > 0 && standsAlone(text, start, length)) {
                    if (match) *match = std::move(found);
                    return {start, length};
                }
                from = start + 1;
            }
            return {};
        }
        if (m_needle.empty()) return {};
        for (std::size_t at = text.find(m_needle, static_cast<std::size_t>(from));
             at != std::u16string_view::npos; at = text.find(m_needle, at + 1)) {
            if (standsAlone(text, qsizetype(at), qsizetype(m_needle.size())))
                return {qsizetype(at), qsizetype(m_needle.size())};
        }
        return {};
    }

    // What decoding gives, character for character (folded when the case does not matter).
    std::u16string_view shownText(std::string_view bytes) const {
        m_text.clear();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte >= 0x80 && !m_pairShown.empty() && i + 1 < bytes.size()) {
                const char16_t pair =
                    m_pairShown[pairSlot(byte, static_cast<unsigned char>(bytes[i + 1]))];
                if (pair != u'\0') {
                    m_text.push_back(pair);
                    ++i;
                    continue;
                }
            }
            m_text.push_back(m_shown[byte]);
        }
        return m_text;
    }

    const bool m_fold;
    const bool m_wholeWords;
    std::optional<QRegularExpression> m_expression;
    std::array<char16_t, 256> m_shown{};
    std::vector<char16_t> m_pairShown;  // double-byte pages only
    std::u16string m_needle;
    mutable std::u16string m_text;  // the row being searched
};

TextSearch::Finder TextSearch::finderFor(const SearchQuery& query) const {
    return Finder(m_codePage, query);
}

std::string_view TextSearch::bytesOf(int row) const {
    if (m_textOf) return m_textOf(row);
    return m_table.rows[static_cast<std::size_t>(row)].text;
}

QString TextSearch::textOf(int row) const { return qt::decode(m_codePage, bytesOf(row)); }

std::optional<TextMatch> TextSearch::next(const SearchQuery& query, int row, qsizetype from) const {
    const int rows = rowCount();
    if (query.needle.isEmpty() || rows == 0) return std::nullopt;
    row = qBound(0, row, rows - 1);
    const Finder finder = finderFor(query);
    if (!finder.searchable()) return std::nullopt;
    // The rest of `row`, the rows after it and, after wrapping, the rows before it and all of
    // `row` again (its part before `from` may hold the only occurrence).
    for (int step = 0; step <= rows; ++step) {
        const int r = (row + step) % rows;
        if (!wanted(r)) continue;
        const Finder::Found found =
            finder.firstFrom(bytesOf(r), step == 0 ? qMax<qsizetype>(0, from) : 0);
        if (found.found()) return TextMatch{r, found.start, found.length};
    }
    return std::nullopt;
}

std::optional<TextMatch> TextSearch::previous(const SearchQuery& query, int row,
                                              qsizetype before) const {
    const int rows = rowCount();
    if (query.needle.isEmpty() || rows == 0) return std::nullopt;
    row = qBound(0, row, rows - 1);
    const Finder finder = finderFor(query);
    if (!finder.searchable()) return std::nullopt;
    for (int step = 0; step <= rows; ++step) {
        const int r = ((row - step) % rows + rows) % rows;
        if (!wanted(r)) continue;
        qsizetype end = -1;  // the whole text
        if (step == 0) {
            end = before;
            if (end <= 0) continue;
        }
        const Finder::Found found = finder.lastEndingBy(bytesOf(r), end);
        if (found.found()) return TextMatch{r, found.start, found.length};
    }
    return std::nullopt;
}

TextSearch::Tally TextSearch::tally(const SearchQuery& query, int row, qsizetype start) const {
    Tally tally;
    if (query.needle.isEmpty()) return tally;
    const Finder finder = finderFor(query);
    if (!finder.searchable()) return tally;
    for (int r = 0; r < rowCount(); ++r) {
        if (!wanted(r)) continue;
        finder.forEach(bytesOf(r), [&](qsizetype found, qsizetype, const void*) {
            ++tally.total;
            if (r < row || (r == row && found < start)) ++tally.before;
        });
    }
    return tally;
}

bool TextSearch::stillMatches(const SearchQuery& query, const TextMatch& match) const {
    if (query.needle.isEmpty() || match.row < 0 || match.row >= rowCount()) return false;
    const Finder finder = finderFor(query);
    if (!finder.searchable()) return false;
    const Finder::Found found = finder.firstFrom(bytesOf(match.row), match.start);
    return found.start == match.start && found.length == match.length;
}

TextSearch::Replacement TextSearch::replaceAll(const SearchQuery& query,
                                               const QString& replacement) const {
    Replacement result;
    if (query.needle.isEmpty()) return result;
    const Finder finder = finderFor(query);
    if (!finder.searchable()) return result;
    if (finder.singleByte() && !query.regularExpression) {
        // Every character is one byte on its own: the replacement's bytes go in place of each
        // occurrence's bytes, and either the page holds the replacement or no text can take it.
        std::string replacementBytes;
        const bool holdable = qt::encode(m_codePage, replacement, replacementBytes);
        for (int r = 0; r < rowCount(); ++r) {
            if (!wanted(r)) continue;
            const std::string_view bytes = bytesOf(r);
            std::string replaced;
            std::size_t copied = 0;
            qsizetype occurrences = 0;
            finder.forEach(bytes, [&](qsizetype found, qsizetype length, const void*) {
                const auto at = static_cast<std::size_t>(found);
                replaced.append(bytes.substr(copied, at - copied)).append(replacementBytes);
                copied = at + static_cast<std::size_t>(length);
                ++occurrences;
            });
            if (occurrences == 0) continue;
            if (!holdable) {
                result.refusedRows.push_back(r);
                continue;
            }
            replaced.append(bytes.substr(copied));
            result.texts.emplace_back(r, std::move(replaced));
            result.occurrences += occurrences;
        }
        return result;
    }
    for (int r = 0; r < rowCount(); ++r) {
        if (!wanted(r)) continue;
        // Only the texts that hold the needle are decoded, replaced and encoded again: in a
        // double-byte page a replacement can join a stand-in byte into a character, so each
        // text is checked as a whole.
        QString text;
        QString replaced;
        qsizetype copied = 0;
        qsizetype occurrences = 0;
        finder.forEach(bytesOf(r), [&](qsizetype found, qsizetype length,
                                       const QRegularExpressionMatch* match) {
            if (occurrences++ == 0) text = textOf(r);
            replaced += QStringView(text).mid(copied, found - copied);
            replaced += match ? expanded(replacement, *match) : replacement;
            copied = found + length;
        });
        if (occurrences == 0) continue;
        replaced += QStringView(text).mid(copied);
        std::string bytes;
        if (qt::encode(m_codePage, replaced, bytes)) {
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
    if (!qt::encode(m_codePage, text, bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::string> TextSearch::replaceOne(const SearchQuery& query, const TextMatch& match,
                                                  const QString& replacement) const {
    if (!query.regularExpression) return replaceOne(match, replacement);
    const QRegularExpression expression = compiled(query);
    const QRegularExpressionMatch found = expression.match(textOf(match.row), match.start);
    if (!found.hasMatch() || found.capturedStart(0) != match.start) return std::nullopt;
    return replaceOne(match, expanded(replacement, found));
}

int TextSearch::nextRow(int row, bool forward) const {
    const int rows = rowCount();
    for (int step = 1; step <= rows; ++step) {
        const int r = ((forward ? row + step : row - step) % rows + rows) % rows;
        if (wanted(r)) return r;
    }
    return -1;
}

TextSearch::Tally TextSearch::tallyRows(int row) const {
    Tally tally;
    for (int r = 0; r < rowCount(); ++r) {
        if (!wanted(r)) continue;
        ++tally.total;
        if (r < row) ++tally.before;
    }
    return tally;
}

}  // namespace zarn
