/*
 * Adapts Qt strings and regular expressions to the search in TextFinder, which walks the rows and
 * asks a TextMatcher about each text. Every query method has matcherFor() build a matcher for that
 * one call: the plain NeedleMatcher, or the ExpressionMatcher defined here. An expression's match
 * is kept only as a position and a length, so a replacement runs the expression again to get at
 * its groups.
 */
#include "TextSearch.h"

#include <QRegularExpression>

namespace zarn {

namespace {

std::u16string_view view(const QString& text) { return qt::view(text); }

QString fromView(std::u16string_view text) {
    // Nothing is copied: the characters behind the view must stay alive and unchanged for as long
    // as the returned string is used.
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                                qsizetype(text.size()));
}

// Puts what the groups of `match` matched in place of \1 to \99 in `replacement`, and a
// backslash in place of \\.
QString expanded(const QString& replacement, const QRegularExpressionMatch& match) {
    QString out;
    out.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        // A backslash at the very end, or before anything but a digit or another backslash, is
        // copied as it is.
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
                // A second digit counts only if the match has a group that high; otherwise it is
                // ordinary text. With three groups captured, \12 gives group 1 followed by "2";
                // with twelve it gives group 12.
                if (i + 1 < replacement.size() && replacement[i + 1].isDigit() &&
                    group * 10 + replacement[i + 1].digitValue() <= match.lastCapturedIndex()) {
                    group = group * 10 + replacement[i + 1].digitValue();
                    ++i;
                }
                // A group that took no part in the match yields an empty string, so its reference
                // simply disappears. \0 gives the whole match.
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

// A regular expression's matches; an empty match is no occurrence.
class ExpressionMatcher : public TextMatcher {
public:
    explicit ExpressionMatcher(const SearchQuery& query)
        : m_expression(compiled(query)), m_wholeWords(query.wholeWords) {
        // Compiles the pattern at once, as the matcher is about to be run over many texts.
        m_expression.optimize();
    }

    bool searchable() const override { return m_expression.isValid(); }
    // The expression folds case itself.
    bool foldedTexts() const override { return false; }

    Found firstIn(std::u16string_view text, TextIndex from) const override {
        const QString subject = fromView(text);
        while (from <= TextIndex(text.size())) {
            // The offset is passed instead of a shortened text, so that lookbehinds and \b still
            // see the characters before it.
            const QRegularExpressionMatch found = m_expression.match(subject, from);
            if (!found.hasMatch()) return {};
            const qsizetype start = found.capturedStart(0);
            const qsizetype length = found.capturedLength(0);
            if (length > 0 && (!m_wholeWords || standsAlone(text, start, length)))
                return {start, length};
            // Goes on one character after the start of the rejected match, not after its end. For
            // \d* in "ab12" the empty matches at 0 and 1 are passed over and "12" is found at 2.
            from = start + 1;
        }
        return {};
    }

    Found lastEndingBy(std::u16string_view text, TextIndex end) const override {
        // The matches as firstIn() finds them from the start (within "345", "\d+" is one match,
        // not three).
        Found last;
        for (Found at = firstIn(text, 0); at.found(); at = firstIn(text, at.start + at.length)) {
            // A negative end means no limit. Matches do not overlap, so their ends only grow and
            // the first one past the limit ends the search. For \d+ in "12 345 6" with end 6, "6"
            // ends at 8 and "345" is returned.
            if (end >= 0 && at.start + at.length > end) break;
            last = at;
        }
        return last;
    }

    std::optional<std::u16string> replacementFor(std::u16string_view text, Found found,
                                                 std::u16string_view replacement) const override {
        // Matching from the found position, with the whole text as subject, captures the groups
        // anew. If the expression no longer matches exactly there, there is no replacement.
        const QRegularExpressionMatch match = m_expression.match(fromView(text), found.start);
        if (!match.hasMatch() || match.capturedStart(0) != found.start) return std::nullopt;
        return expanded(fromView(replacement), match).toStdU16String();
    }
    bool literalReplacement() const override { return false; }

private:
    QRegularExpression m_expression;
    bool m_wholeWords;
};

}  // namespace

QString SearchQuery::problem() const {
    if (!regularExpression) return {};
    const QRegularExpression expression(needle);
    if (expression.isValid()) return {};
    // The offset counts from 0 and the message from 1, so offset 3 is shown as character 4.
    return QStringLiteral("Not a regular expression: %1 at character %2")
        .arg(expression.errorString())
        .arg(expression.patternErrorOffset() + 1);
}

std::unique_ptr<TextMatcher> TextSearch::matcherFor(const SearchQuery& query) {
    // An empty expression could yield only empty matches, which are no occurrences, so an empty
    // needle goes to the plain matcher in either mode.
    if (query.regularExpression && !query.needle.isEmpty())
        return std::make_unique<ExpressionMatcher>(query);
    return std::make_unique<NeedleMatcher>(FindQuery{query.needle.toStdU16String(),
                                                     query.caseSensitivity == Qt::CaseSensitive,
                                                     query.wholeWords});
}

std::optional<TextMatch> TextSearch::next(const SearchQuery& query, int row, qsizetype from) const {
    // The temporary matcher lives until the end of this statement, which covers the whole search.
    // The same holds for the calls below.
    return m_finder.next(*matcherFor(query), row, from);
}

std::optional<TextMatch> TextSearch::previous(const SearchQuery& query, int row,
                                              qsizetype before) const {
    return m_finder.previous(*matcherFor(query), row, before);
}

TextSearch::Tally TextSearch::tally(const SearchQuery& query, int row, qsizetype start) const {
    return m_finder.tally(*matcherFor(query), row, start);
}

bool TextSearch::stillMatches(const SearchQuery& query, const TextMatch& match) const {
    return m_finder.stillMatches(*matcherFor(query), match);
}

TextSearch::Replacement TextSearch::replaceAll(const SearchQuery& query,
                                               const QString& replacement) const {
    return m_finder.replaceAll(*matcherFor(query), view(replacement));
}

std::optional<std::string> TextSearch::replaceOne(const TextMatch& match,
                                                  const QString& replacement) const {
    // No query is at hand here, so an empty plain matcher stands in for one and backslashes in the
    // replacement are not expanded.
    return m_finder.replaceOne(NeedleMatcher({}), match, view(replacement));
}

std::optional<std::string> TextSearch::replaceOne(const SearchQuery& query, const TextMatch& match,
                                                  const QString& replacement) const {
    // Unlike the overload above, this one uses the query's own matcher, so with a regular
    // expression \1 is filled in from the occurrence.
    return m_finder.replaceOne(*matcherFor(query), match, view(replacement));
}

}  // namespace zarn
