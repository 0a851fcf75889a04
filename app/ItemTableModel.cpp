/*
 * Presents a caller-owned ItemTable to Qt's views and routes edits through an edit session over
 * the same table. Reads compute each cell on request from the row, the session's edited and
 * placeholder marks and the current code page, so no cell text is cached here. Writes go the other
 * way: the session changes the texts first and reports which rows it touched, then the model emits
 * dataChanged so that views read the new state. Commands that may change the number of rows are
 * instead bracketed by a model reset, which also clears the session.
 */
#include "ItemTableModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <string>

#include "QtVisibleText.h"

namespace zarn {

// The table is held by reference here and handed to the session too, so it must outlive the model.
ItemTableModel::ItemTableModel(ItemTable& table, const CodePage& codePage, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_session(table, codePage) {}

// A valid parent has no children: the table is flat, and Qt asks this of cells as well.
int ItemTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_table.rows.size());
}

int ItemTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

// Edited rows are marked in their index and text cells; a text that lost or added a
// placeholder has its index cell marked in red instead.
const QColor kEditedColour(255, 236, 160);
const QColor kProblemColour(255, 176, 168);

}  // namespace

QVariant ItemTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::BackgroundRole || role == Qt::ToolTipRole) {
        const bool edited = m_session.isEdited(index.row());
        const bool problem = m_session.hasPlaceholderProblem(index.row());
        if (role == Qt::BackgroundRole) {
            // The problem colour is tested first, so it wins in the index cell; the text cell of a
            // row that is also edited still gets the edited colour.
            if (problem && index.column() == IndexColumn) return QBrush(kProblemColour);
            const bool marked = index.column() == IndexColumn || index.column() == TextColumn;
            return edited && marked ? QVariant(QBrush(kEditedColour)) : QVariant();
        }
        if (!edited && !problem) return {};
        // Rich text, so that the original shows exactly as it is, markup and blanks included,
        // with the marks of the cells.
        QString tip;
        // There may be no original to show, in which case the tip holds the placeholder line alone
        // or stays empty.
        if (const auto original = m_session.shownOriginal(index.row()))
            tip = QStringLiteral("<p style=\"white-space:pre\">Original: %1</p>")
                      .arg(QString::fromStdU16String(*original).toHtmlEscaped());
        if (problem)
            tip += QStringLiteral("<p style=\"white-space:pre\">Placeholders: %1</p>")
                       .arg(QString::fromStdString(placeholderCheck(index.row()).describe())
                                .toHtmlEscaped());
        return tip;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const ItemRow& row = m_table.rows[static_cast<std::size_t>(index.row())];
    // Numbers as plain decimal text: no group separators, whatever the locale.
    const auto number = [&](ItemRow::Cell cell, std::int32_t value) -> QVariant {
        // A cell the row does not have reads as blank, which keeps it distinct from a real 0.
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
            // Display and edit roles give the same marked text, so the editor starts from what the
            // cell shows and setData() gets the marks back.
            return VisibleText::shown(qt::decode(codePage(), row.text), codePage());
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
    // The number columns are neither selectable nor editable, in line with setData(), which
    // accepts the text column only.
    if (index.column() < kFixedColumns) return Qt::ItemIsEnabled;
    // An image container's items have no text to type.
    if (!m_table.textsEditable) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool ItemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != TextColumn || role != Qt::EditRole) return false;
    const QString typed = value.toString();
    const EditSession::Stored stored = m_session.storeTyped(index.row(), qt::view(typed));
    // An unchanged text counts as success but emits nothing; any other result that is not a change
    // returns false.
    if (stored != EditSession::Stored::Changed) return stored == EditSession::Stored::Unchanged;
    // From the index cell on: the row's mark may have come or gone.
    Q_EMIT dataChanged(this->index(index.row(), 0), index,
                       {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole, Qt::ToolTipRole});
    return true;
}

// Scans every row, so the cost grows with the table. Both ends are needed because a minus sign
// takes room: for -120, 5 and 40 it returns "-120" and "40", and the smallest is the widest.
QStringList ItemTableModel::extremeNumbers(int column) const {
    static constexpr ItemRow::Cell kCells[] = {ItemRow::IndexCell, ItemRow::OffsetCell,
                                               ItemRow::PositionCell, ItemRow::SizeCell};
    // Runs parallel to kCells, and both are indexed by the Column value, so the three orders must
    // agree.
    static constexpr std::int32_t ItemRow::*kValues[] = {&ItemRow::index, &ItemRow::offset,
                                                         &ItemRow::position, &ItemRow::size};
    if (column < 0 || column >= kFixedColumns) return {};
    const auto cell = kCells[column];
    const auto value = kValues[column];
    bool any = false;
    std::int32_t smallest = 0, largest = 0;
    for (const ItemRow& row : m_table.rows) {
        if (!row.has(cell)) continue;
        // The first number found seeds both ends; otherwise 7 and 9 would give a smallest of 0.
        smallest = any ? std::min(smallest, row.*value) : row.*value;
        largest = any ? std::max(largest, row.*value) : row.*value;
        any = true;
    }
    if (!any) return {};
    return {QString::number(smallest), QString::number(largest)};
}

void ItemTableModel::endCommand() {
    // Cleared before the reset ends, because views may read cells again as soon as endResetModel()
    // signals. A beginCommand() must have come first.
    m_session.clear();
    endResetModel();
}

void ItemTableModel::replaceTexts(std::vector<std::pair<int, std::string>> texts) {
    textsChanged(m_session.replaceTexts(std::move(texts)));
}

int ItemTableModel::undoEdit() { return replayed(m_session.undo()); }

int ItemTableModel::redoEdit() { return replayed(m_session.redo()); }

// Views are told of the new texts before historyReplayed goes out, so its listeners find them up
// to date. For rows 3, 7 and 9, the signal spans 3 to 9 and 3 is returned.
int ItemTableModel::replayed(const std::vector<int>& rows) {
    textsChanged(rows);
    if (rows.empty()) return -1;
    Q_EMIT historyReplayed();
    return rows.front();
}

std::size_t ItemTableModel::loadTranslation(std::vector<std::pair<int, std::string>> texts) {
    const std::vector<int> rows = m_session.loadTranslation(std::move(texts));
    textsChanged(rows);
    return rows.size();
}

void ItemTableModel::codePageChanged() {
    // The session renews its marks before the signals, since views answer them by asking data()
    // for colours and texts.
    m_session.codePageChanged();
    cellsRewritten();
}

void ItemTableModel::startAfresh() {
    m_session.startAfresh();
    // The texts stay the same, but the edited marks and tips depend on the originals, so all cells
    // are announced. An empty table has no last row to name, hence the check.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void ItemTableModel::textsChanged(const std::vector<int>& rows) {
    // One signal over the span of the rows (in ascending order): a replace all over a million
    // rows stays one signal.
    if (rows.empty()) return;
    Q_EMIT dataChanged(index(rows.front(), 0), index(rows.back(), ColumnCount - 1));
}

void ItemTableModel::cellsRewritten() {
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

}  // namespace zarn
