#include "ItemTableModel.h"

#include <algorithm>
#include <string>

#include "VisibleText.h"

namespace zarn {

ItemTableModel::ItemTableModel(ItemTable& table, const CodePage& codePage, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_codePage(codePage) {}

int ItemTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_table.rows.size());
}

int ItemTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ItemTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const ItemRow& row = m_table.rows[static_cast<std::size_t>(index.row())];
    // Numbers as plain decimal text: no group separators, whatever the locale.
    const auto number = [&](ItemRow::Cell cell, std::int32_t value) -> QVariant {
        return row.has(cell) ? QVariant(QString::number(value)) : QVariant(QString());
    };
    switch (index.column()) {
        case IndexColumn:
            return number(ItemRow::IndexCell, row.index);
        case OffsetColumn:
            return number(ItemRow::OffsetCell, row.offset);
        case PositionColumn:
            return number(ItemRow::PositionCell, row.position);
        case SizeColumn:
            return number(ItemRow::SizeCell, row.size);
        case TextColumn:
            return VisibleText::shown(m_codePage.decode(row.text), m_codePage);
        default:
            return {};
    }
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Blank until the first Open; the text column never has a label.
    if (!m_table.headerLabelled || section >= static_cast<int>(kColumnLabels.size()))
        return QString();
    const std::string_view label = kColumnLabels[static_cast<std::size_t>(section)];
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

Qt::ItemFlags ItemTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() < kFixedColumns) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool ItemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != TextColumn || role != Qt::EditRole) return false;
    std::string bytes;
    if (!m_codePage.encode(VisibleText::decoded(value.toString(), m_codePage), bytes)) return false;
    m_table.rows[static_cast<std::size_t>(index.row())].text = std::move(bytes);
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QStringList ItemTableModel::extremeNumbers(int column) const {
    static constexpr ItemRow::Cell kCells[] = {ItemRow::IndexCell, ItemRow::OffsetCell,
                                               ItemRow::PositionCell, ItemRow::SizeCell};
    static constexpr std::int32_t ItemRow::*kValues[] = {&ItemRow::index, &ItemRow::offset,
                                                         &ItemRow::position, &ItemRow::size};
    if (column < 0 || column >= kFixedColumns) return {};
    const auto cell = kCells[column];
    const auto value = kValues[column];
    bool any = false;
    std::int32_t smallest = 0, largest = 0;
    for (const ItemRow& row : m_table.rows) {
        if (!row.has(cell)) continue;
        smallest = any ? std::min(smallest, row.*value) : row.*value;
        largest = any ? std::max(largest, row.*value) : row.*value;
        any = true;
    }
    if (!any) return {};
    return {QString::number(smallest), QString::number(largest)};
}

void ItemTableModel::cellsRewritten() {
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

}  // namespace zarn
