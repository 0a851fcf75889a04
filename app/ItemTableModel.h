#pragma once

#include <QAbstractTableModel>

#include "CodePage.h"
#include "ItemTable.h"

namespace zarn {

// The item table as the grid sees it: one model row per item row of the library's ItemTable,
// which it wraps without copying; every cell is computed when the view asks for it. The
// header row is the view's horizontal header.
class ItemTableModel : public QAbstractTableModel {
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

    const CodePage& codePage() const { return m_codePage; }

    // The smallest and the largest number of a number column as shown (one of them is its
    // widest number); none while the column is empty.
    QStringList extremeNumbers(int column) const;

    // Whether every text ends in the zero byte that a Save appended.
    bool textsTerminated() const { return m_table.textsTerminated; }

    // Brackets a command that may change the number of rows (the views let go of every row).
    void beginCommand() { beginResetModel(); }
    void endCommand() { endResetModel(); }

    // Tells the views that a command rewrote cells without changing the number of rows: every
    // cell and the header are shown anew (an open editor included).
    void cellsRewritten();

private:
    ItemTable& m_table;
    const CodePage& m_codePage;
};

}  // namespace zarn
