#include "TextSearch.h"

#include <array>
#include <vector>

namespace zarn {

// Finds the needle in one row's bytes without decoding the row into a new string: the row is
// turned into the characters it shows (case-folded unless the case must match) through tables
// built once per search, into one buffer that every row reuses, and the needle is looked for in
// that buffer. Its positions are those of the characters that decoding the row gives. In a
// single-byte page every byte is one character, so they are byte positions too.
class TextSearch::Finder {
public:
    Finder(const CodePage& codePage, const SearchQuery& query)
        : m_fold(query.caseSensitivity == Qt::CaseInsensitive) {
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

    // Calls `found(start)` for every occurrence in `bytes`, left to right, not overlapping.
    template <typename Found>
    void forEach(std::string_view bytes, Found found) const {
        const std::u16string_view text = shownText(bytes);
        for (std::size_t at = text.find(m_needle); at != text.npos;
             at = text.find(m_needle, at + m_needle.size()))
            found(static_cast<qsizetype>(at));
    }

    // The first occurrence that begins at or after `from`, -1 for none.
    qsizetype indexIn(std::string_view bytes, qsizetype from) const {
        const std::size_t at = shownText(bytes).find(m_needle, static_cast<std::size_t>(from));
        return at == std::u16string_view::npos ? -1 : static_cast<qsizetype>(at);
    }

    // The last occurrence that begins at or before `lastStart` (anywhere when negative), -1 for
    // none.
    qsizetype lastIndexIn(std::string_view bytes, qsizetype lastStart) const {
        const std::u16string_view text = shownText(bytes);
        const std::size_t at =
            text.rfind(m_needle, lastStart < 0 ? text.npos : static_cast<std::size_t>(lastStart));
        return at == std::u16string_view::npos ? -1 : static_cast<qsizetype>(at);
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
    std::array<char16_t, 256> m_shown{};
    std::vector<char16_t> m_pairShown;  // double-byte pages only
    std::u16string m_needle;
    mutable std::u16string m_text;  // the row being searched
};

TextSearch::Finder TextSearch::finderFor(const SearchQuery& query) const {
    return Finder(m_codePage, query);
}

std::string_view TextSearch::bytesOf(int row) const {
    return m_table.rows[static_cast<std::size_t>(row)].text;
}

QString TextSearch::textOf(int row) const { return qt::decode(m_codePage, bytesOf(row)); }

std::optional<TextMatch> TextSearch::next(const SearchQuery& query, int row, qsizetype from) const {
    const int rows = rowCount();
    if (query.needle.isEmpty() || rows == 0) return std::nullopt;
    row = qBound(0, row, rows - 1);
    const Finder finder = finderFor(query);
    // The rest of `row`, the rows after it and, after wrapping, the rows before it and all of
    // `row` again (its part before `from` may hold the only occurrence).
    for (int step = 0; step <= rows; ++step) {
        const int r = (row + step) % rows;
        const qsizetype found =
            finder.indexIn(bytesOf(r), step == 0 ? qMax<qsizetype>(0, from) : 0);
        if (found >= 0) return TextMatch{r, found, query.needle.size()};
    }
    return std::nullopt;
}

std::optional<TextMatch> TextSearch::previous(const SearchQuery& query, int row,
                                              qsizetype before) const {
    const int rows = rowCount();
    if (query.needle.isEmpty() || rows == 0) return std::nullopt;
    row = qBound(0, row, rows - 1);
    const Finder finder = finderFor(query);
    for (int step = 0; step <= rows; ++step) {
        const int r = ((row - step) % rows + rows) % rows;
        qsizetype lastStart = -1;  // the whole text
        if (step == 0) {
            lastStart = before - query.needle.size();
            if (lastStart < 0) continue;
        }
        const qsizetype found = finder.lastIndexIn(bytesOf(r), lastStart);
        if (found >= 0) return TextMatch{r, found, query.needle.size()};
    }
    return std::nullopt;
}

TextSearch::Tally TextSearch::tally(const SearchQuery& query, int row, qsizetype start) const {
    Tally tally;
    if (query.needle.isEmpty()) return tally;
    const Finder finder = finderFor(query);
    for (int r = 0; r < rowCount(); ++r) {
        finder.forEach(bytesOf(r), [&](qsizetype found) {
            ++tally.total;
            if (r < row || (r == row && found < start)) ++tally.before;
        });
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
    const Finder finder = finderFor(query);
    if (finder.singleByte()) {
        // Every character is one byte on its own: the replacement's bytes go in place of each
        // occurrence's bytes, and either the page holds the replacement or no text can take it.
        std::string replacementBytes;
        const bool holdable = qt::encode(m_codePage, replacement, replacementBytes);
        const auto needleSize = static_cast<std::size_t>(query.needle.size());
        for (int r = 0; r < rowCount(); ++r) {
            const std::string_view bytes = bytesOf(r);
            std::string replaced;
            std::size_t copied = 0;
            qsizetype occurrences = 0;
            finder.forEach(bytes, [&](qsizetype found) {
                const auto at = static_cast<std::size_t>(found);
                replaced.append(bytes.substr(copied, at - copied)).append(replacementBytes);
                copied = at + needleSize;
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
        qsizetype occurrences = 0;
        finder.forEach(bytesOf(r), [&](qsizetype) { ++occurrences; });
        if (occurrences == 0) continue;
        // Only the texts that hold the needle are decoded, replaced and encoded again: in a
        // double-byte page a replacement can join a stand-in byte into a character, so each
        // text is checked as a whole.
        QString text = textOf(r);
        text.replace(query.needle, replacement, query.caseSensitivity);
        std::string bytes;
        if (qt::encode(m_codePage, text, bytes)) {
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

}  // namespace zarn
