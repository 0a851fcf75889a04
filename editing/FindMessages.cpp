/*
 * Words the status lines and notices for searches, replacements and index lookups from results the
 * caller already has; nothing here searches or changes a text. Two predicates tell a window
 * whether a scope steps by row and whether its texts can be replaced. Messages about a row name it
 * through indexOf, which reads the table unchecked, so the row must still exist there.
 */
#include "FindMessages.h"

#include <cstddef>
#include <vector>

namespace zarn::findMessages {

namespace {

using Scope = EditSession::SearchScope;

// At most this many indexes are named when a replace all leaves texts as they were.
constexpr std::size_t kListedIndexes = 20;

std::string count(long long number) { return std::to_string(number); }

}  // namespace

std::string found(const std::optional<TextMatch>& match, const TextFinder::Tally& tally) {
    if (!match) return "No matches";
    // `before` counts the matches ahead of this one, so the first of five has 0 and reads "Match 1
    // of 5".
    return "Match " + count(tally.before + 1) + " of " + count(tally.total);
}

bool stepsRows(Scope scope) { return scope == Scope::EditedTexts || scope == Scope::ProblemTexts; }

std::string stepped(Scope scope, int row, const TextFinder::Tally& tally) {
    // Any scope but EditedTexts is worded as problems, so this fits only the scopes that stepsRows
    // accepts.
    const bool edited = scope == Scope::EditedTexts;
    if (row < 0) return edited ? "No edited texts" : "No texts with problems";
    return (edited ? "Edited text " : "Problem ") + count(tally.before + 1) + " of " +
           count(tally.total);
}

bool replaceable(Scope scope) { return scope != Scope::ListedTexts; }

std::string replaced(const TextFinder::Replacement& result) {
    return "Replaced " + count(result.occurrences) + " in " +
           count(static_cast<long long>(result.texts.size())) + " texts";
}

std::string notReplaced(const TextFinder::Replacement& result, const ItemTable& table,
                        const CodePage& codePage) {
    const std::vector<int>& refused = result.refusedRows;
    if (refused.empty()) return {};
    // Never skipped silently: the texts that keep their old wording are named.
    std::string list;
    // With 23 refused rows the first 20 are listed, followed by " and 3 more"; with exactly 20
    // nothing follows.
    for (std::size_t i = 0; i < refused.size() && i < kListedIndexes; ++i) {
        if (i > 0) list += ", ";
        list += indexOf(table, refused[i]);
    }
    if (refused.size() > kListedIndexes)
        list += " and " + count(static_cast<long long>(refused.size() - kListedIndexes)) + " more";
    return "Not replaced in " + count(static_cast<long long>(refused.size())) +
           " texts: the code page " + codePage.name() +
           " cannot hold the replacement there. Indexes: " + list + ".";
}

std::string notReplacedIn(int row, const ItemTable& table, const CodePage& codePage) {
    return "Not replaced: the code page " + codePage.name() +
           " cannot hold the replacement in the text of index " + indexOf(table, row) + ".";
}

std::string noItemWithIndex(int index) { return "No item with index " + count(index); }

std::string indexOf(const ItemTable& table, int row) {
    const ItemRow& item = table.rows[static_cast<std::size_t>(row)];
    // The row number used as a fallback counts from 0.
    return count(item.has(ItemRow::IndexCell) ? item.index : row);
}

}  // namespace zarn::findMessages
