#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CodePage.h"
#include "EditHistory.h"
#include "ItemTable.h"
#include "PlaceholderMarks.h"
#include "Placeholders.h"
#include "SourceTexts.h"
#include "TextFinder.h"

namespace zarn {

// The item texts as a window edits them: the rows of an ItemTable (wrapped, never copied)
// read and written through the code page, with the edit history, the source of every text and
// the rows whose placeholders differ from their source. A window is a view over it: it asks
// for a row's shown text, stores what the user typed, and calls undo, redo and the commands
// that change many rows at once; after each call it redraws the rows the call names.
//
// Rows are numbered from 0 as in ItemTable::rows. Nothing here is computed for a row until it
// is asked for or edited, so a million listed rows cost nothing beyond the table.
class EditSession {
public:
    // `codePage` is the window's current page: it may be assigned another page, after which
    // codePageChanged() is called.
    EditSession(ItemTable& table, const CodePage& codePage)
        : m_table(table), m_codePage(codePage) {}

    const ItemTable& table() const { return m_table; }
    const CodePage& codePage() const { return m_codePage; }
    int rowCount() const { return static_cast<int>(m_table.rows.size()); }
    // False for an image container's items, which have no text to type.
    bool textsEditable() const { return m_table.textsEditable; }

    // The text of `row` as the table shows it: decoded, its invisible bytes marked
    // (VisibleText).
    std::u16string shownText(int row) const;

    enum class Stored { Changed, Unchanged, Refused };
    // Stores text typed into `row` as the table shows it (marks stand for their bytes) as bytes
    // of the code page. Refused, with nothing changed, when the page cannot hold a character
    // (its index in `shown` goes to `badIndex`) or the texts are not editable. Typing into one
    // row forms one undo step until closeTyping().
    Stored storeTyped(int row, std::u16string_view shown, std::size_t* badIndex = nullptr);
    // The user left the cell: what is typed next is a step of its own.
    void closeTyping() { m_edits.closeTyping(); }

    // Stores new texts (row, bytes; rows ascending) as one undo step: a replace all. Returns
    // the rows given.
    std::vector<int> replaceTexts(std::vector<std::pair<int, std::string>> texts);
    // Puts the texts a translation file gives (row, bytes without the zero byte a Save
    // appended) into their rows as one undo step; rows whose text is the same stay as they are.
    // Notes which rows the file translated with their listed text. Returns the rows changed,
    // ascending.
    std::vector<int> loadTranslation(std::vector<std::pair<int, std::string>> texts);

    bool canUndo() const { return m_edits.canUndo(); }
    bool canRedo() const { return m_edits.canRedo(); }
    // Undoes or redoes one step; returns the rows it changed, ascending (none when there was
    // no step).
    std::vector<int> undo();
    std::vector<int> redo();

    // The edits since the last Open or completed Save.
    const EditHistory& edits() const { return m_edits; }
    bool isEdited(int row) const { return m_edits.isEdited(row); }
    // The text an edited row had at the last Open or completed Save, shown as the table shows
    // texts (the hover of an edited row); nullopt for a row that is not edited.
    std::optional<std::u16string> shownOriginal(int row) const;

    // A row's text less the zero byte that a Save appended, and the text as the last Open
    // listed it: the original that the text is a translation of.
    std::string_view currentText(int row) const;
    std::string_view listedText(int row) const;
    const SourceTexts& sources() const { return m_sources; }

    // Rows whose text lost or added a placeholder against its listed text; each row is checked
    // when its text changes.
    bool hasPlaceholderProblem(int row) const { return m_placeholderMarks.marked(row); }
    std::size_t placeholderProblemCount() const { return m_placeholderMarks.count(); }
    PlaceholderCheck placeholderCheck(int row) const;

    // The rows a search goes through: every text, the texts as the last Open listed them, the
    // edited rows, or the rows with a placeholder problem.
    enum class SearchScope { AllTexts, ListedTexts, EditedTexts, ProblemTexts };
    // A search over the texts of `scope`; it reads the session, so it is used before the
    // session changes again.
    TextFinder finder(SearchScope scope) const;

    // The row of the item with that index (go to index), -1 when there is none.
    int rowOfIndex(int index) const;

    // A command (an Open) listed the rows anew: every edit, source and mark is forgotten.
    void clear();
    // The texts as they are become the originals (a completed Save); the sources stay.
    void startAfresh() { m_edits.clear(); }
    // The code page changed: the texts read as other characters, so the marks are renewed.
    void codePageChanged();

private:
    // Before the text of `row` changes, and after.
    void keepSource(int row);
    void recheck(int row);
    std::string& textOf(int row) { return m_table.rows[static_cast<std::size_t>(row)].text; }

    ItemTable& m_table;
    const CodePage& m_codePage;
    EditHistory m_edits;
    SourceTexts m_sources;
    PlaceholderMarks m_placeholderMarks;
    // recheck's texts as characters, their room kept from row to row.
    std::u16string m_decodedSource;
    std::u16string m_decodedText;
};

}  // namespace zarn
