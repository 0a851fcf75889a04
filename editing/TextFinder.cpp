#include "TextFinder.h"

#include <algorithm>

#include "TextFold.h"

namespace zarn {

bool TextMatcher::standsAlone(std::u16string_view text, TextIndex start, TextIndex length) {
    const auto isWordCharacter = [](char16_t c) { return c == u'_' || isLetterOrNumber(c); };
    const auto end = static_cast<std::size_t>(start + length);
    return (start == 0 || !isWordCharacter(text[static_cast<std::size_t>(start - 1)])) &&
           (end >= text.size() || !isWordCharacter(text[end]));
}

NeedleMatcher::NeedleMatcher(const FindQuery& query)
    : m_fold(!query.matchCase), m_wholeWords(query.wholeWords), m_needle(query.needle) {
    if (m_fold) std::transform(m_needle.begin(), m_needle.end(), m_needle.begin(), foldCase);
}

TextMatcher::Found NeedleMatcher::firstIn(std::u16string_view text, TextIndex from) const {
    if (m_needle.empty()) return {};
    const auto length = TextIndex(m_needle.size());
    for (std::size_t at = text.find(m_needle, static_cast<std::size_t>(from));
         at != std::u16string_view::npos; at = text.find(m_needle, at + 1)) {
        if (!m_wholeWords || standsAlone(text, TextIndex(at), length))
            return {TextIndex(at), length};
    }
    return {};
}

TextMatcher::Found NeedleMatcher::lastEndingBy(std::u16string_view text, TextIndex end) const {
    if (m_needle.empty()) return {};
    const auto length = TextIndex(m_needle.size());
    TextIndex lastStart = end < 0 ? TextIndex(text.size()) : end - length;
    while (lastStart >= 0) {
        const std::size_t at = text.rfind(m_needle, static_cast<std::size_t>(lastStart));
        if (at == std::u16string_view::npos) return {};
        if (!m_wholeWords || standsAlone(text, TextIndex(at), length))
            return {TextIndex(at), length};
        lastStart = TextIndex(at) - 1;
    }
    return {};
}

// Turns one row's bytes into the characters it shows (case-folded when the matcher wants it)
// without decoding the row into a new string: through tables built once per search, into one
// buffer that every row reuses. Its positions are those of the characters that decoding the
// row gives. In a single-byte page every byte is one character, so they are byte positions too.
class TextFinder::RowReader {
public:
    RowReader(const CodePage& codePage, bool fold) : m_fold(fold) {
        const auto shownBy = [&](std::string bytes) -> char16_t {
            const std::u16string shown = codePage.decode(bytes);
            return shown.size() == 1 ? folded(shown[0]) : u'\0';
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
    }

    bool singleByte() const { return m_pairShown.empty(); }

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

private:
    static bool isSingleByte(const CodePage& codePage) {
        // A double-byte page reads some byte and the one after it as one character.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (const char trail : {'\x41', '\xA1'}) {
                if (codePage.decode(std::string{static_cast<char>(lead), trail}).size() == 1)
                    return false;
            }
        }
        return true;
    }

    static std::size_t pairSlot(int lead, int trail) {
        return static_cast<std::size_t>((lead - 0x80) << 8 | trail);
    }

    char16_t folded(char16_t c) const { return m_fold ? foldCase(c) : c; }

    const bool m_fold;
    std::array<char16_t, 256> m_shown{};
    std::vector<char16_t> m_pairShown;  // double-byte pages only
    mutable std::u16string m_text;      // the row being searched
};

namespace {

// Calls `found(occurrence)` for every occurrence in `text`, left to right, not overlapping.
template <typename Found>
void forEachIn(const TextMatcher& matcher, std::u16string_view text, Found found) {
    for (TextMatcher::Found at = matcher.firstIn(text, 0); at.found();
         at = matcher.firstIn(text, at.start + at.length))
        found(at);
}

}  // namespace

std::string_view TextFinder::bytesOf(int row) const {
    if (m_textOf) return m_textOf(row);
    return m_table.rows[static_cast<std::size_t>(row)].text;
}

std::optional<TextMatch> TextFinder::next(const TextMatcher& matcher, int row,
                                          TextIndex from) const {
    const int rows = rowCount();
    if (!matcher.searchable() || rows == 0) return std::nullopt;
    row = std::clamp(row, 0, rows - 1);
    const RowReader reader(m_codePage, matcher.foldedTexts());
    // The rest of `row`, the rows after it and, after wrapping, the rows before it and all of
    // `row` again (its part before `from` may hold the only occurrence).
    for (int step = 0; step <= rows; ++step) {
        const int r = (row + step) % rows;
        if (!wanted(r)) continue;
        const TextMatcher::Found found = matcher.firstIn(
            reader.shownText(bytesOf(r)), step == 0 ? std::max<TextIndex>(0, from) : 0);
        if (found.found()) return TextMatch{r, found.start, found.length};
    }
    return std::nullopt;
}

std::optional<TextMatch> TextFinder::previous(const TextMatcher& matcher, int row,
                                              TextIndex before) const {
    const int rows = rowCount();
    if (!matcher.searchable() || rows == 0) return std::nullopt;
    row = std::clamp(row, 0, rows - 1);
    const RowReader reader(m_codePage, matcher.foldedTexts());
    for (int step = 0; step <= rows; ++step) {
        const int r = ((row - step) % rows + rows) % rows;
        if (!wanted(r)) continue;
        TextIndex end = -1;  // the whole text
        if (step == 0) {
            end = before;
            if (end <= 0) continue;
        }
        const TextMatcher::Found found = matcher.lastEndingBy(reader.shownText(bytesOf(r)), end);
        if (found.found()) return TextMatch{r, found.start, found.length};
    }
    return std::nullopt;
}

TextFinder::Tally TextFinder::tally(const TextMatcher& matcher, int row, TextIndex start) const {
    Tally tally;
    if (!matcher.searchable()) return tally;
    const RowReader reader(m_codePage, matcher.foldedTexts());
    for (int r = 0; r < rowCount(); ++r) {
        if (!wanted(r)) continue;
        forEachIn(matcher, reader.shownText(bytesOf(r)), [&](TextMatcher::Found found) {
            ++tally.total;
            if (r < row || (r == row && found.start < start)) ++tally.before;
        });
    }
    return tally;
}

bool TextFinder::stillMatches(const TextMatcher& matcher, const TextMatch& match) const {
    if (!matcher.searchable() || match.row < 0 || match.row >= rowCount()) return false;
    const RowReader reader(m_codePage, matcher.foldedTexts());
    const TextMatcher::Found found =
        matcher.firstIn(reader.shownText(bytesOf(match.row)), match.start);
    return found.start == match.start && found.length == match.length;
}

TextFinder::Replacement TextFinder::replaceAll(const TextMatcher& matcher,
                                               std::u16string_view replacement) const {
    Replacement result;
    if (!matcher.searchable()) return result;
    const RowReader reader(m_codePage, matcher.foldedTexts());
    if (reader.singleByte() && matcher.literalReplacement()) {
        // Every character is one byte on its own: the replacement's bytes go in place of each
        // occurrence's bytes, and either the page holds the replacement or no text can take it.
        std::string replacementBytes;
        const bool holdable = m_codePage.encode(replacement, replacementBytes);
        for (int r = 0; r < rowCount(); ++r) {
            if (!wanted(r)) continue;
            const std::string_view bytes = bytesOf(r);
            std::string replaced;
            std::size_t copied = 0;
            TextIndex occurrences = 0;
            forEachIn(matcher, reader.shownText(bytes), [&](TextMatcher::Found found) {
                const auto at = static_cast<std::size_t>(found.start);
                replaced.append(bytes.substr(copied, at - copied)).append(replacementBytes);
                copied = at + static_cast<std::size_t>(found.length);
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
        // Only the texts that hold an occurrence are decoded, replaced and encoded again: in a
        // double-byte page a replacement can join a stand-in byte into a character, so each
        // text is checked as a whole.
        std::u16string text;
        std::u16string replaced;
        std::size_t copied = 0;
        TextIndex occurrences = 0;
        forEachIn(matcher, reader.shownText(bytesOf(r)), [&](TextMatcher::Found found) {
            if (occurrences++ == 0) text = textOf(r);
            const auto at = static_cast<std::size_t>(found.start);
            replaced.append(text, copied, at - copied);
            copied = at + static_cast<std::size_t>(found.length);
            if (const auto with = matcher.replacementFor(text, found, replacement))
                replaced += *with;
            else
                replaced.append(text, at, copied - at);
        });
        if (occurrences == 0) continue;
        replaced.append(text, copied);
        std::string bytes;
        if (m_codePage.encode(replaced, bytes)) {
            result.texts.emplace_back(r, std::move(bytes));
            result.occurrences += occurrences;
        } else {
            result.refusedRows.push_back(r);
        }
    }
    return result;
}

std::optional<std::string> TextFinder::replaceOne(const TextMatcher& matcher,
                                                  const TextMatch& match,
                                                  std::u16string_view replacement) const {
    std::u16string text = textOf(match.row);
    if (match.start < 0 || match.length < 0 || match.start + match.length > TextIndex(text.size()))
        return std::nullopt;
    const auto with = matcher.replacementFor(text, {match.start, match.length}, replacement);
    if (!with) return std::nullopt;
    text.replace(static_cast<std::size_t>(match.start), static_cast<std::size_t>(match.length),
                 *with);
    std::string bytes;
    if (!m_codePage.encode(text, bytes)) return std::nullopt;
    return bytes;
}

int TextFinder::nextRow(int row, bool forward) const {
    const int rows = rowCount();
    for (int step = 1; step <= rows; ++step) {
        const int r = ((forward ? row + step : row - step) % rows + rows) % rows;
        if (wanted(r)) return r;
    }
    return -1;
}

TextFinder::Tally TextFinder::tallyRows(int row) const {
    Tally tally;
    for (int r = 0; r < rowCount(); ++r) {
        if (!wanted(r)) continue;
        ++tally.total;
        if (r < row) ++tally.before;
    }
    return tally;
}

}  // namespace zarn
