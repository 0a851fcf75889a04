#include "ItemTableModel.h"

#include <QBrush>
#include <QColor>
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

namespace {

// Edited rows are marked in their index and text cells; a text that lost or added a
// placeholder has its index cell marked in red instead.
const QColor kEditedColour(255, 236, 160);
const QColor kProblemColour(255, 176, 168);

}  // namespace

QVariant ItemTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::BackgroundRole || role == Qt::ToolTipRole) {
        const std::string* original = m_edits.originalText(index.row());
        const bool problem = m_placeholderMarks.marked(index.row());
        if (role == Qt::BackgroundRole) {
            if (problem && index.column() == IndexColumn) return QBrush(kProblemColour);
            const bool marked = index.column() == IndexColumn || index.column() == TextColumn;
            return original && marked ? QVariant(QBrush(kEditedColour)) : QVariant();
        }
        if (!original && !problem) return {};
        // Rich text, so that the original shows exactly as it is, markup and blanks included,
        // with the marks of the cells.
        QString tip;
        if (original)
            tip = QStringLiteral("<p style=\"white-space:pre\">Original: %1</p>")
                      .arg(VisibleText::shown(qt::decode(m_codePage, *original), m_codePage)
                               .toHtmlEscaped());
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
            return VisibleText::shown(qt::decode(m_codePage, row.text), m_codePage);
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
    // An image container's items have no text to type.
    if (!m_table.textsEditable) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool ItemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != TextColumn || role != Qt::EditRole ||
        !m_table.textsEditable)
        return false;
    std::string bytes;
    if (!qt::encode(m_codePage, VisibleText::decoded(value.toString(), m_codePage), bytes))
        return false;
    std::string& text = m_table.rows[static_cast<std::size_t>(index.row())].text;
    if (bytes == text) return true;
    keepSource(index.row());
    m_edits.recordTyping(index.row(), text, bytes);
    text = std::move(bytes);
    recheck(index.row());
    // From the index cell on: the row's mark may have come or gone.
    Q_EMIT dataChanged(this->index(index.row(), 0), index,
                       {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole, Qt::ToolTipRole});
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

void ItemTableModel::endCommand() {
    m_edits.clear();
    m_sources.clear();
    m_placeholderMarks.clear();
    endResetModel();
}

void ItemTableModel::replaceTexts(std::vector<std::pair<int, std::string>> texts) {
    std::vector<EditHistory::Change> changes;
    changes.reserve(texts.size());
    std::vector<int> rows;
    rows.reserve(texts.size());
    m_sources.reserve(texts.size());
    for (auto& [row, bytes] : texts) {
        keepSource(row);
        std::string& text = m_table.rows[static_cast<std::size_t>(row)].text;
        changes.push_back({row, std::move(text), bytes});
        text = std::move(bytes);
        recheck(row);
        rows.push_back(row);
    }
    m_edits.recordStep(std::move(changes));
    textsChanged(rows);
}

int ItemTableModel::undoEdit() {
    for (const int row : m_edits.rowsOfNextStep(true)) keepSource(row);
    const std::vector<int> rows = m_edits.undo(m_table);
    for (const int row : rows) recheck(row);
    textsChanged(rows);
    if (!rows.empty()) Q_EMIT historyReplayed();
    return rows.empty() ? -1 : rows.front();
}

int ItemTableModel::redoEdit() {
    for (const int row : m_edits.rowsOfNextStep(false)) keepSource(row);
    const std::vector<int> rows = m_edits.redo(m_table);
    for (const int row : rows) recheck(row);
    textsChanged(rows);
    if (!rows.empty()) Q_EMIT historyReplayed();
    return rows.empty() ? -1 : rows.front();
}

std::string_view ItemTableModel::currentText(int row) const {
    return SourceTexts::withoutTerminator(m_table.rows[static_cast<std::size_t>(row)].text,
                                          m_table.textsTerminated);
}

std::string_view ItemTableModel::listedText(int row) const {
    return m_sources.listed(row, m_table.rows[static_cast<std::size_t>(row)].text,
                            m_table.textsTerminated);
}

std::size_t ItemTableModel::loadTranslation(std::vector<std::pair<int, std::string>> texts) {
    std::vector<std::pair<int, std::string>> changed;
    changed.reserve(texts.size());
    for (auto& [row, bytes] : texts) {
        m_sources.noteLoaded(row, bytes, listedText(row));
        // After a Save every text ends in its zero byte, a loaded one too.
        if (m_table.textsTerminated) bytes.push_back('\0');
        if (bytes != m_table.rows[static_cast<std::size_t>(row)].text)
            changed.emplace_back(row, std::move(bytes));
    }
    const auto byRow = [](const auto& a, const auto& b) { return a.first < b.first; };
    // A file written by the window or restext lists the rows in order already.
    if (!std::is_sorted(changed.begin(), changed.end(), byRow))
        std::sort(changed.begin(), changed.end(), byRow);
    const std::size_t count = changed.size();
    replaceTexts(std::move(changed));
    return count;
}

PlaceholderCheck ItemTableModel::placeholderCheck(int row) const {
    return checkPlaceholders(m_codePage.decode(listedText(row)),
                             m_codePage.decode(currentText(row)));
}

void ItemTableModel::keepSource(int row) {
    m_sources.keep(row, m_table.rows[static_cast<std::size_t>(row)].text,
                   m_table.textsTerminated);
}

void ItemTableModel::recheck(int row) {
    const std::string_view source = listedText(row);
    const std::string_view text = currentText(row);
    if (source == text) {
        m_placeholderMarks.update(row, {}, {});
        return;
    }
    m_codePage.decode(source, m_decodedSource);
    m_codePage.decode(text, m_decodedText);
    m_placeholderMarks.update(row, m_decodedSource, m_decodedText);
}

void ItemTableModel::codePageChanged() {
    m_sources.forEachChangedRow([this](int row) { recheck(row); });
    cellsRewritten();
}

void ItemTableModel::startAfresh() {
    m_edits.clear();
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
