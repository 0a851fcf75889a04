#pragma once

#include <optional>
#include <string>

#include "CodePage.h"
#include "EditSession.h"
#include "ItemTable.h"
#include "TextFinder.h"

namespace zarn {

// What a window says about a find, a replace or a go to index, worded once for both windows
// (UTF-8). Each function picks the message for what the search gave.
namespace findMessages {

// After a find: "Match 3 of 12" for the occurrence that `tally` places, "No matches" for none.
std::string found(const std::optional<TextMatch>& match, const TextFinder::Tally& tally);

// Whether a find with nothing to look for steps from row to row: in the edited texts and in the
// texts with problems (the other scopes ask for something to find).
bool stepsRows(EditSession::SearchScope scope);
// After such a step: "Edited text 2 of 5" or "Problem 2 of 5"; "No edited texts" or "No texts
// with problems" when `row` is -1.
std::string stepped(EditSession::SearchScope scope, int row, const TextFinder::Tally& tally);

// Whether the texts of `scope` can be replaced: the original texts are found, never replaced.
bool replaceable(EditSession::SearchScope scope);

// The status after a replace all: "Replaced 4 in 3 texts".
std::string replaced(const TextFinder::Replacement& result);
// The notice of the texts a replace all left as they were, because the code page cannot hold
// the replacement there: their count and up to twenty indexes. Empty when none were.
std::string notReplaced(const TextFinder::Replacement& result, const ItemTable& table,
                        const CodePage& codePage);
// The notice when the code page cannot hold the replacement of the one selected occurrence.
std::string notReplacedIn(int row, const ItemTable& table, const CodePage& codePage);

// Go to an index that no item has.
std::string noItemWithIndex(int index);

// How a row is named in these messages: its item's index, or its row number where the Open
// ended before the index cell.
std::string indexOf(const ItemTable& table, int row);

}  // namespace findMessages
}  // namespace zarn
