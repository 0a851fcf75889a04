#include "ItemGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QValidator>
#include <algorithm>
#include <functional>
#include <limits>

#include "ItemTableModel.h"
#include "QtVisibleText.h"

namespace zarn {

namespace {

// Lets the editor take only what the code page can hold, so that the table never shows a text
// the file could not keep: a refused keystroke or paste leaves the text as it was. What it takes
// shows with the marks of the table, one character for one character.
class CodePageValidator : public QValidator {
public:
    CodePageValidator(const CodePage& codePage, QObject* parent)
        : QValidator(parent), m_codePage(codePage) {}

    State validate(QString& input, int&) const override {
        const QString text = VisibleText::decoded(input, m_codePage);
        if (!qt::canEncode(m_codePage, text)) return Invalid;
        input = VisibleText::shown(text, m_codePage);  // a pasted tab shows as its mark at once
        return Acceptable;
    }

private:
    const CodePage& m_codePage;
};

// Fixed cells are drawn on the button-face colour, like the header row; those of the current row
// in the selection colour, so that the row the editor and the preview are on stands out.
class FixedCellDelegate : public QStyledItemDelegate {
public:
    FixedCellDelegate(std::function<bool(const QModelIndex&)> isCurrentRow, QObject* parent)
        : QStyledItemDelegate(parent), m_isCurrentRow(std::move(isCurrentRow)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!m_isCurrentRow(index)) {
            painter->fillRect(option.rect, option.palette.button());
            return QStyledItemDelegate::paint(painter, option, index);
        }
        painter->fillRect(option.rect, option.palette.highlight());
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.backgroundBrush = Qt::NoBrush;
        cell.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }

private:
    std::function<bool(const QModelIndex&)> m_isCurrentRow;
};

void useFixedRows(QHeaderView* rows) {
    rows->setMinimumSectionSize(ItemGrid::kRowHeight);
    rows->setDefaultSectionSize(ItemGrid::kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->hide();
}

void useHeaderRow(QHeaderView* header) {
    header->setFixedHeight(ItemGrid::kRowHeight);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace

// The rows of the item table that are in sight, as a model of their own, for the view of the
// fixed columns: a view keeps bookkeeping for every row of its model (its row header holds an
// entry per row), and with a million rows a second full view would cost megabytes for nothing.
class RowsInSight : public QAbstractTableModel {
public:
    explicit RowsInSight(QObject* parent) : QAbstractTableModel(parent) {}

    void setSource(QAbstractItemModel* source) {
        beginResetModel();
        if (m_source) disconnect(m_source, nullptr, this, nullptr);
        m_source = source;
        clampRows();
        endResetModel();
        if (!source) return;

        // Anything that changes the source's rows starts afresh here too.
        const auto begin = [this] {
            m_resetting = true;
            beginResetModel();
        };
        const auto end = [this] {
            clampRows();
            m_resetting = false;
            endResetModel();
        };
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(source, &QAbstractItemModel::modelReset, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
        connect(source, &QAbstractItemModel::rowsInserted, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
        connect(source, &QAbstractItemModel::rowsRemoved, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, begin);
        connect(source, &QAbstractItemModel::rowsMoved, this, end);
        connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, begin);
        connect(source, &QAbstractItemModel::columnsInserted, this, end);
        connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin);
        connect(source, &QAbstractItemModel::columnsRemoved, this, end);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
        connect(source, &QAbstractItemModel::layoutChanged, this, end);
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles) {
                    const int top = std::max(topLeft.row(), m_first);
                    const int bottom = std::min(bottomRight.row(), m_first + m_count - 1);
                    if (top > bottom) return;
                    Q_EMIT dataChanged(index(top - m_first, topLeft.column()),
                                       index(bottom - m_first, bottomRight.column()), roles);
                });
        connect(source, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation orientation, int first, int last) {
                    if (orientation == Qt::Horizontal)
                        Q_EMIT headerDataChanged(orientation, first, last);
                });
    }

    // Shows `count` rows of the source from row `first` on (fewer near its end).
    void showRows(int first, int count) {
        if (first == m_wantedFirst && count == m_wantedCount) return;
        m_wantedFirst = first;
        m_wantedCount = count;
        if (m_resetting) return;  // taken up when the source's change ends
        const int rowsBefore = m_count;
        const int firstBefore = m_first;
        if (rowsBefore != rowsFor(first, count)) {
            beginResetModel();
            clampRows();
            endResetModel();
        } else {
            clampRows();
            if (m_first != firstBefore && m_count > 0)
                Q_EMIT dataChanged(index(0, 0), index(m_count - 1, columnCount() - 1));
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_count;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_source ? 0 : m_source->columnCount();
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        return index.isValid() ? toSource(index).data(role) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override {
        if (!m_source || orientation != Qt::Horizontal) return {};
        return m_source->headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? toSource(index).flags() : Qt::NoItemFlags;
    }
    int sourceRow(int row) const { return m_first + row; }

private:
    QModelIndex toSource(const QModelIndex& index) const {
        return m_source ? m_source->index(m_first + index.row(), index.column()) : QModelIndex();
    }
    int firstFor(int first) const {
        const int rows = m_source ? m_source->rowCount() : 0;
        return std::clamp(first, 0, std::max(rows - 1, 0));
    }
    int rowsFor(int first, int count) const {
        const int rows = m_source ? m_source->rowCount() : 0;
        return std::clamp(count, 0, rows - firstFor(first));
    }
    void clampRows() {
        m_first = firstFor(m_wantedFirst);
        m_count = rowsFor(m_wantedFirst, m_wantedCount);
    }

    QAbstractItemModel* m_source = nullptr;
    int m_wantedFirst = 0;
    int m_wantedCount = 0;
    int m_first = 0;
    int m_count = 0;
    bool m_resetting = false;  // the source is changing its rows
};

ItemGrid::ItemGrid(QWidget* parent)
    : QTableView(parent),
      m_fixedColumns(new QTableView(this)),
      m_rowsInSight(new RowsInSight(this)) {
    setObjectName(QStringLiteral("SG1"));
    setTabKeyNavigation(false);             // Tab leaves the table
    setEditTriggers(NoEditTriggers);        // the grid keeps its one editor open itself
    setSelectionMode(ContiguousSelection);  // range selection
    setSelectionBehavior(SelectItems);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    useFixedRows(verticalHeader());
    useHeaderRow(horizontalHeader());
    setItemDelegateForColumn(ItemTableModel::TextColumn, new TextCellDelegate(this));
    buildContextMenu();

    // The fixed columns: a second view of the same model lying over the left of this one,
    // never scrolled sideways, drawn in the button-face colour and taking neither focus nor
    // clicks.
    m_fixedColumns->setObjectName(QStringLiteral("SG1FixedColumns"));
    m_fixedColumns->setFocusPolicy(Qt::NoFocus);
    m_fixedColumns->setFrameShape(QFrame::NoFrame);
    m_fixedColumns->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixedColumns->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Moved by the pixel to where the table's rows are (scrolled to its end, the table shows
    // its last row whole at the bottom and the top row in part).
    m_fixedColumns->setVerticalScrollMode(ScrollPerPixel);
    m_fixedColumns->setEditTriggers(NoEditTriggers);
    m_fixedColumns->setSelectionMode(NoSelection);
    m_fixedColumns->setWordWrap(false);
    m_fixedColumns->setTextElideMode(Qt::ElideNone);
    m_fixedColumns->setCornerButtonEnabled(false);
    useFixedRows(m_fixedColumns->verticalHeader());
    useHeaderRow(m_fixedColumns->horizontalHeader());
    m_fixedColumns->setItemDelegate(new FixedCellDelegate(
        [this](const QModelIndex& index) {
            return m_rowsInSight->sourceRow(index.row()) == currentIndex().row();
        },
        m_fixedColumns));
    m_fixedColumns->viewport()->installEventFilter(this);
    viewport()->stackUnder(m_fixedColumns);

    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        // With a bar over the bottom the range reaches past the last row (updateGeometries());
        // its very end would put the last row back at the bottom, under the bar.
        QScrollBar* rows = verticalScrollBar();
        if (m_coveredBelow > 0 && value > 0 && value == rows->maximum()) {
            rows->setValue(value - 1);
            return;
        }
        showRowsInSight();
    });
}

void ItemGrid::setItemModel(ItemTableModel* model) {
    m_rowsInSight->setSource(model);
    setModel(model);
    m_fixedColumns->setModel(m_rowsInSight);  // its cells are never selected: no selection shared

    for (int column = 0; column < ItemTableModel::ColumnCount; ++column) {
        const bool fixed = column < ItemTableModel::kFixedColumns;
        setColumnWidth(column, kColumnWidths[column]);
        horizontalHeader()->setSectionResizeMode(
            column, fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
        m_fixedColumns->setColumnWidth(column, kColumnWidths[column]);
        m_fixedColumns->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        m_fixedColumns->setColumnHidden(column, !fixed);
    }

    // A command that changes the rows lets go of the editor; the focus must not go with it.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_rowBeforeReset = currentIndex().row();
        if (hasFocusWithin()) {
            m_movingEditor = true;
            setFocus();
            m_movingEditor = false;
        }
        m_editedIndex = QPersistentModelIndex();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        fitNumberColumns();
        selectTextCell(m_rowBeforeReset);
    });
    // The numbers change only with the rows (a reset) or when a Save lays the items out anew,
    // which the model announces as a header change; typing into a text changes none of them.
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { fitNumberColumns(); });
    selectTextCell(0);
    placeFixedColumns();
}

void ItemGrid::buildContextMenu() {
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("SG1Menu"));
}

void ItemGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (m_contextMenu->isEmpty()) return;
    m_contextMenu->popup(event->globalPos());
    event->accept();
}

void ItemGrid::fitNumberColumns() {
    const auto* model = static_cast<const ItemTableModel*>(this->model());
    const QFontMetrics metrics(font());
    // The text margins a cell keeps on either side, and the grid line.
    const int padding =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) +
        (showGrid() ? 1 : 0);
    for (int column = 0; column < ItemTableModel::kFixedColumns; ++column) {
        int width = kColumnWidths[column];
        for (const QString& number : model->extremeNumbers(column))
            width = std::max(width, metrics.horizontalAdvance(number) + padding);
        if (columnWidth(column) == width) continue;
        setColumnWidth(column, width);
        m_fixedColumns->setColumnWidth(column, width);
    }
    placeFixedColumns();
}

void ItemGrid::selectTextCell(int row) {
    const int rows = model()->rowCount();
    if (rows == 0) return;
    setCurrentIndex(model()->index(qBound(0, row, rows - 1), ItemTableModel::TextColumn));
    openEditorOnCurrent();
}

void ItemGrid::goToRow(int row) {
    selectTextCell(row);
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

void ItemGrid::setRowsCoveredBelow(int height) {
    if (m_coveredBelow == height) return;
    m_coveredBelow = height;
    updateGeometries();
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

QLineEdit* ItemGrid::editor() const {
    return m_editedIndex.isValid() ? qobject_cast<QLineEdit*>(indexWidget(m_editedIndex)) : nullptr;
}

bool ItemGrid::hasFocusWithin() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void ItemGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row()) m_fixedColumns->viewport()->update();  // its highlight
    if (m_editedIndex.isValid() && m_editedIndex != current) {
        // Park the focus on the grid while the old editor goes, so that it does not leave the
        // table, then hand it to the new one.
        const bool focused = hasFocusWithin();
        if (focused) {
            m_movingEditor = true;
            setFocus();
            m_movingEditor = false;
        }
        closePersistentEditor(m_editedIndex);
        m_editedIndex = QPersistentModelIndex();
    }
    openEditorOnCurrent();
}

void ItemGrid::openEditorOnCurrent() {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.column() != ItemTableModel::TextColumn) return;
    if (!isPersistentEditorOpen(current)) openPersistentEditor(current);
    // Shown for every row, so the keys move as always; a cell without a text takes no typing.
    if (QLineEdit* edit = editor())
        edit->setReadOnly(!(model()->flags(current) & Qt::ItemIsEditable));
    m_editedIndex = current;
    if (hasFocusWithin()) {
        if (QLineEdit* edit = editor()) edit->setFocus();
    }
}

QModelIndex ItemGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Only the text column takes the current cell: moves keep the row and stay in column 4.
    const QModelIndex moved = QTableView::moveCursor(action, modifiers);
    const int row = moved.isValid() ? moved.row() : currentIndex().row();
    if (row < 0) return {};
    return model()->index(row, ItemTableModel::TextColumn);
}

void ItemGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Rows scroll into view; sideways the text column stays where the user scrolled it, since
    // it begins under the fixed columns' right edge at every position.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
    // A row under the bar that lies over the table's bottom scrolls up above it.
    const int free = viewport()->height() - m_coveredBelow;
    if (m_coveredBelow > 0 && index.isValid() && free >= kRowHeight) {
        const QRect row = visualRect(index);
        if (row.bottom() >= free)
            verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                          (row.bottom() - free) / kRowHeight + 1);
    }
}

void ItemGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (m_movingEditor) return;
    if (QLineEdit* edit = editor()) edit->setFocus(event->reason());
}

void ItemGrid::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    // The editor opened on the clicked cell selects its whole text; a click puts the caret
    // where it was made instead, as in any text field.
    QLineEdit* edit = editor();
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && edit && edit->geometry().contains(at)) {
        edit->deselect();
        edit->setCursorPosition(edit->cursorPositionAt(edit->mapFrom(viewport(), at)));
    }
}

bool ItemGrid::focusNextPrevChild(bool next) {
    leaveTable(next);
    return true;
}

void ItemGrid::leaveTable(bool forward) {
    // The next control in the window's tab order that is not part of the table.
    QWidget* candidate = this;
    for (int steps = 0; steps < 10000; ++steps) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == this) return;
        if (isAncestorOf(candidate)) continue;
        if (candidate->isVisible() && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus) && candidate->window() == window()) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void ItemGrid::navigate(QKeyEvent* event) { QTableView::keyPressEvent(event); }

bool ItemGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_fixedColumns->viewport()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                return true;  // fixed cells cannot be chosen
            case QEvent::Wheel:
                // The fixed columns never scroll themselves: the table scrolls beneath them.
                QApplication::sendEvent(viewport(), event);
                return true;
            default:
                break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void ItemGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    placeFixedColumns();
}

void ItemGrid::updateGeometries() {
    QTableView::updateGeometries();
    if (m_coveredBelow > 0) {
        // Room to scroll the last rows up above the bar (less than a screenful, so that the top
        // row in sight is always a row).
        const int inSight = viewport()->height() / kRowHeight;
        const int extra =
            std::min((m_coveredBelow + kRowHeight - 1) / kRowHeight, std::max(inSight - 1, 0));
        // One more: at its maximum the scroll bar shows the last row at the bottom whatever the
        // range, so the maximum itself is never used (see the constructor).
        // Rows that all fit above the bar need no scrolling.
        QScrollBar* rows = verticalScrollBar();
        const int rowCount = model() ? model()->rowCount() : 0;
        if (qint64(rowCount) * kRowHeight > viewport()->height() - m_coveredBelow)
            rows->setMaximum(rows->maximum() + extra + 1);
    }
    placeFixedColumns();
}

void ItemGrid::placeFixedColumns() {
    int width = 0;
    for (int column = 0; column < ItemTableModel::kFixedColumns; ++column)
        width += columnWidth(column);
    m_fixedColumns->setGeometry(frameWidth(), frameWidth(), width,
                                viewport()->height() + horizontalHeader()->height());
    showRowsInSight();
}

void ItemGrid::showRowsInSight() {
    // The rows from the first in sight, whole or in part, to one partly in sight at the bottom,
    // moved up by the part of the first one that is out of sight.
    const int first = std::max(rowAt(0), 0);
    const int hidden = rowAt(0) < 0 ? 0 : -rowViewportPosition(first);
    m_rowsInSight->showRows(first, viewport()->height() / kRowHeight + 2);
    QScrollBar* fixedRows = m_fixedColumns->verticalScrollBar();
    if (fixedRows->maximum() < hidden) m_fixedColumns->doItemsLayout();  // rows just shown
    fixedRows->setValue(hidden);
}

TextCellDelegate::TextCellDelegate(ItemGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void TextCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    QString text = cell.text;
    cell.text.clear();
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);  // background, selection
    if (text.isEmpty()) return;

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget)
                           .adjusted(margin, 0, -margin, 0);
    // Only what can show is laid out: no character is narrower than a quarter of a pixel.
    const qsizetype fits = qsizetype(qMax(area.width(), 0)) * 4 + 1;
    // The zero byte that ends every text after a Save.
    const bool terminated = static_cast<const ItemTableModel*>(index.model())->textsTerminated();
    const qsizetype terminator =
        terminated && text.back() == QChar(VisibleText::kZeroByteMark) ? text.size() - 1 : -1;
    if (text.size() > fits) text.truncate(fits);

    const bool selected = cell.state & QStyle::State_Selected;
    const QColor ink = cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor paper = cell.palette.color(selected ? QPalette::Highlight : QPalette::Base);
    QTextCharFormat markFormat;
    markFormat.setForeground(selected ? ink : cell.palette.color(QPalette::Link));
    QTextCharFormat faintFormat;
    faintFormat.setForeground(QColor::fromRgbF((ink.redF() + 3 * paper.redF()) / 4,
                                               (ink.greenF() + 3 * paper.greenF()) / 4,
                                               (ink.blueF() + 3 * paper.blueF()) / 4));
    QList<QTextLayout::FormatRange> formats;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!VisibleText::isMark(text[i])) continue;
        const bool faint = i == terminator;
        if (!faint && !formats.isEmpty() && formats.back().start + formats.back().length == i &&
            formats.back().format == markFormat) {
            ++formats.back().length;
        } else {
            formats.append({int(i), 1, faint ? faintFormat : markFormat});
        }
    }

    QTextLayout layout(text, cell.font);
    QTextOption oneLine;
    oneLine.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(oneLine);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return;

    painter->save();
    painter->setClipRect(area);
    painter->setPen(ink);
    layout.draw(painter, QPointF(area.left(), area.top() + (area.height() - line.height()) / 2));
    painter->restore();
}

QWidget* TextCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("SG1Editor"));
    edit->setFrame(false);
    edit->setMaxLength(std::numeric_limits<int>::max());
    const auto* model = static_cast<const ItemTableModel*>(index.model());
    edit->setValidator(new CodePageValidator(model->codePage(), edit));
    if (QObject* filter = m_grid->editorFilter()) edit->installEventFilter(filter);
    // Every change is stored into the row at once: a command started while the editor is open
    // sees the text as typed.
    connect(edit, &QLineEdit::textEdited, this,
            [this, edit] { Q_EMIT const_cast<TextCellDelegate*>(this)->commitData(edit); });
    // The editor's own commands, then the table's.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, edit, [grid = m_grid, edit](QPoint at) {
        QMenu* menu = edit->createStandardContextMenu();
        menu->setObjectName(QStringLiteral("SG1EditorMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (!grid->contextMenu()->isEmpty()) {
            menu->addSeparator();
            menu->addActions(grid->contextMenu()->actions());
        }
        menu->popup(edit->mapToGlobal(at));
    });
    return edit;
}

void TextCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // A command rewrote the cell: show the stored text. setText() is no edit, so nothing is
    // stored back; an unchanged text keeps the cursor where it is.
    auto* edit = static_cast<QLineEdit*>(editor);
    const QString stored = index.data(Qt::EditRole).toString();
    if (edit->text() != stored) edit->setText(stored);
}

void TextCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

bool TextCellDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) return false;  // nothing left to commit
    if (event->type() != QEvent::KeyPress) return false;

    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Tab:
            m_grid->leaveTable(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        case Qt::Key_Backtab:
            m_grid->leaveTable(false);
            return true;
        case Qt::Key_Escape:
            return true;  // undoes nothing: every keystroke is already stored
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (key->modifiers() & Qt::ShiftModifier) {  // a line break, shown as its mark
                edit->insert(QString(QChar(VisibleText::kLineFeedMark)));
                return true;
            }
            if (!edit->text().isEmpty() && edit->selectedText() == edit->text())
                edit->deselect();
            else
                edit->selectAll();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            m_grid->navigate(key);
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            if (key->modifiers() & Qt::ControlModifier) {
                m_grid->navigate(key);
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace zarn
