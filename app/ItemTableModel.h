#pragma once

#include <QAbstractTableModel>
#include <string>
#include <utility>
#include <vector>

#include "EditSession.h"
#include "ItemTable.h"
#include "Placeholders.h"
#include "QtCodePage.h"
#include "SourceTexts.h"

namespace zarn {

// The item table as the grid sees it: one model row per item row of the library's ItemTable,
// which it wraps without copying; every cell is computed when the view asks for it. The
// header row is the view's horizontal header. What the texts show and how edits are kept is
// the EditSession's (editing/), which the Win32 window drives too; this is its Qt face.
class ItemTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { IndexColumn, OffsetColumn, PositionColumn, SizeColumn, TextColumn, ColumnCount };
    static constexpr int kFixedColumns = 4;

    ItemTableModel(ItemTable& table, const CodePage& codePage, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The text column shows a text with its invisible bytes marked (VisibleText). Stores a typed
    // text, marks included, into its row as bytes of the code page; refuses a text that the code
    // page cannot hold.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const CodePage& codePage() const { return m_session.codePage(); }
    const ItemTable& table() const { return m_table; }
    const EditSession& session() const { return m_session; }

    // The smallest and the largest number of a number column as shown (one of them is its
    // widest number); none while the column is empty.
    QStringList extremeNumbers(int column) const;

    // Whether every text ends in the zero byte that a Save appended.
    bool textsTerminated() const { return m_table.textsTerminated; }

    // Brackets a command that may change the number of rows (the views let go of every row);
    // the edits made before it are forgotten.
    void beginCommand() { beginResetModel(); }
    void endCommand();

    // Tells the views that a command rewrote cells without changing the number of rows: every
    // cell and the header are shown anew (an open editor included). The header change is how
    // the grid learns that the numbers may have changed (a Save lays the items out anew).
    void cellsRewritten();

    // The edits since the last Open or completed Save: marks, original texts and undo.
    const EditHistory& edits() const { return m_session.edits(); }
    // Stores new texts into several rows as one undo step (a replace all): row, bytes.
    void replaceTexts(std::vector<std::pair<int, std::string>> texts);
    // Undoes or redoes one step; returns the first row it changed, -1 when there was none.
    int undoEdit();
    int redoEdit();
    // The user left the cell: what is typed next is a step of its own.
    void closeTypingStep() { m_session.closeTyping(); }
    // The texts as they are become the originals (a completed Save).
    void startAfresh();

    // A row's text less the zero byte that a Save appended, and the text as the last Open
    // listed it: the original that the text is a translation of.
    std::string_view currentText(int row) const { return m_session.currentText(row); }
    std::string_view listedText(int row) const { return m_session.listedText(row); }
    const SourceTexts& sources() const { return m_session.sources(); }

    // Rows whose text lost or added a placeholder against its source are marked; the marks
    // are kept per row and renewed when a text changes.
    bool hasPlaceholderProblem(int row) const { return m_session.hasPlaceholderProblem(row); }
    std::size_t placeholderProblemCount() const { return m_session.placeholderProblemCount(); }
    PlaceholderCheck placeholderCheck(int row) const { return m_session.placeholderCheck(row); }

    // Puts the texts a translation file gives into their rows as one undo step (rows whose
    // text is the same stay as they are) and notes which rows the file translated with their
    // listed text. Returns the number of texts changed.
    std::size_t loadTranslation(std::vector<std::pair<int, std::string>> texts);

    // The code page changed: the texts read as other characters, so the marks are renewed.
    void codePageChanged();

Q_SIGNALS:
    // An undo or a redo put texts back.
    void historyReplayed();

private:
    void textsChanged(const std::vector<int>& rows);
    // After an undo or a redo: returns the first row changed, -1 for none.
    int replayed(const std::vector<int>& rows);

    ItemTable& m_table;
    EditSession m_session;
};

}  // namespace zarn
