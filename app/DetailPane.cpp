/*
 * Mirrors the grid's current row in two text views and writes typing back to the model. Selection
 * and model signals lead to refresh(), which fills the widgets while the pane is visible; typing
 * goes through textTyped() and withoutBreaks() into setData(), then back through refresh().
 * m_updating separates the pane's own text changes from the user's. The pane lies outside any
 * layout of the table: placeOverTable() computes its place again whenever an event filter reports
 * that the grid, its viewport or a neighbour moved, resized, appeared or vanished.
 */
#include "DetailPane.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "EditControls.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "PaneText.h"
#include "QtVisibleText.h"

namespace zarn {

namespace {

bool isLineBreakMark(QChar c) {
    return c == QChar(VisibleText::kLineFeedMark) || c == QChar(VisibleText::kCarriageReturnMark);
}

// The marks of invisible bytes in the link colour, as the table draws them.
class MarkHighlighter : public QSyntaxHighlighter {
public:
    MarkHighlighter(QTextDocument* document, QColor colour)
        : QSyntaxHighlighter(document), m_colour(colour) {}

protected:
    void highlightBlock(const QString& text) override {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (VisibleText::isMark(text[i])) setFormat(int(i), 1, m_colour);
        }
    }

private:
    QColor m_colour;
};

// The pane's left edge: dragged, it makes the pane wider or narrower.
class EdgeGrip : public QWidget {
public:
    explicit EdgeGrip(DetailPane* pane) : QWidget(pane), m_pane(pane) {
        setObjectName(QStringLiteral("detailGrip"));
        setCursor(Qt::SplitHCursor);
    }

protected:
    // Global coordinates are needed because the grip moves along with the pane's left edge during
    // the drag, which would shift positions measured within the grip.
    void mousePressEvent(QMouseEvent* event) override {
        m_startX = event->globalPosition().toPoint().x();
        m_startWidth = m_pane->width();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        // The right edge stays put, so moving left widens: from width 340, a drag from x 500 to x
        // 470 asks for 370.
        m_pane->setPaneWidth(m_startWidth + m_startX - event->globalPosition().toPoint().x());
    }

private:
    DetailPane* m_pane;
    int m_startX = 0;
    int m_startWidth = 0;
};

constexpr int kGripWidth = 5;

QPlainTextEdit* makeTextView(const char* name, QWidget* parent) {
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setUndoRedoEnabled(false);  // the window's undo takes back the pane's typing
    view->setTabChangesFocus(true);
    // The document is the highlighter's parent and deletes it, so no pointer is kept.
    new MarkHighlighter(view->document(), view->palette().color(QPalette::Link));
    return view;
}

QLabel* makeLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Keeps characters such as < in a label from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString bytesText(const char* what, qsizetype count) {
    return QStringLiteral("%1: %2 %3")
        .arg(QString::fromLatin1(what))
        .arg(count)
        .arg(count == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"));
}

}  // namespace

QString DetailPane::withBreaks(const QString& shown) {
    // QString holds UTF-16, so its buffer can be viewed as char16_t without a copy. The view only
    // borrows from `shown`, which outlives the call.
    const std::u16string pane = PaneText::withBreaks(
        std::u16string_view(reinterpret_cast<const char16_t*>(shown.utf16()), size_t(shown.size())),
        u"\n");
    return QString::fromUtf16(pane.data(), qsizetype(pane.size()));
}

QString DetailPane::withoutBreaks(const QString& paneText) {
    const std::u16string shown = PaneText::withoutBreaks(
        std::u16string_view(reinterpret_cast<const char16_t*>(paneText.utf16()),
                            size_t(paneText.size())),
        u"\n");
    return QString::fromUtf16(shown.data(), qsizetype(shown.size()));
}

// The grid must already have its model: selectionModel() is read once here, and a later setModel()
// on the grid would leave the row connection on the old selection model.
DetailPane::DetailPane(ItemGrid* grid, ItemTableModel* model, std::function<void()> undo,
                       std::function<void()> redo, QWidget* parent)
    : QFrame(parent),
      m_grid(grid),
      m_model(model),
      m_undo(std::move(undo)),
      m_redo(std::move(redo)) {
    setObjectName(QStringLiteral("DetailPane"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    m_title = makeLabel("detailTitle", this);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("detailClose"));
    close->setText(QStringLiteral("\u00D7"));
    close->setToolTip(QStringLiteral("Hide the detail pane (F2)"));
    close->setAutoRaise(true);
    // Clicking the button leaves the keyboard focus where it was, so the toggle's handler can
    // still tell whether the pane had it.
    close->setFocusPolicy(Qt::NoFocus);
    m_sourceBytes = makeLabel("detailSourceBytes", this);
    m_source = makeTextView("detailSource", this);
    m_source->setReadOnly(true);
    m_source->setToolTip(QStringLiteral("The text as the last Open listed it"));
    m_textBytes = makeLabel("detailTextBytes", this);
    m_text = makeTextView("detailText", this);
    m_placeholders = makeLabel("detailPlaceholders", this);
    m_placeholders->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    // The left margin keeps the laid-out widgets clear of the grip, which is no part of the
    // layout.
    layout->setContentsMargins(kGripWidth + 2, 2, 2, 4);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(m_sourceBytes);
    layout->addWidget(m_source, 1);
    layout->addWidget(m_textBytes);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_placeholders);
    m_grip = new EdgeGrip(this);

    m_toggle = new QAction(QStringLiteral("Detail pane"), this);
    m_toggle->setObjectName(QStringLiteral("actionDetailPane"));
    m_toggle->setCheckable(true);
    m_toggle->setShortcut(QKeySequence(Qt::Key_F2));
    connect(m_toggle, &QAction::toggled, this, [this](bool on) {
        // Must be read before setVisible(false), because hiding a widget takes the focus away from
        // its children.
        const bool hadFocus = isAncestorOf(QApplication::focusWidget());
        setVisible(on);
        if (on) raise();
        if (!on && hadFocus) m_grid->setFocus(Qt::OtherFocusReason);
    });
    // Closing goes through the action, so its check mark and the pane's visibility stay in step.
    connect(close, &QToolButton::clicked, m_toggle, [this] { m_toggle->setChecked(false); });

    connect(m_text, &QPlainTextEdit::textChanged, this, &DetailPane::textTyped);
    m_text->installEventFilter(this);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showRow(current.row()); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (m_row >= topLeft.row() && m_row <= bottomRight.row()) refresh();
            });
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { showRow(m_grid->currentIndex().row()); });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &DetailPane::refresh);
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);

    // Matches the unchecked toggle. An explicit hide() also keeps the pane hidden when its parent
    // is shown.
    hide();
    placeOverTable();
}

void DetailPane::setNeighbours(QWidget* neighbour, QWidget* bar) {
    m_neighbour = neighbour;
    m_bar = bar;
    m_neighbour->installEventFilter(this);
    m_bar->installEventFilter(this);
    placeOverTable();
}

void DetailPane::setPaneWidth(int width) {
    // Stores the width asked for, not the one that fits: placeOverTable() narrows the pane in a
    // small window, and it regains this width once there is room.
    m_width = std::max(width, kMinimumWidth);
    placeOverTable();
}

void DetailPane::placeOverTable() {
    // Over the right side of the table's cells (left of the neighbour while it is shown),
    // leaving the scroll bars, the header and the fixed columns free.
    const QRect cells = m_grid->viewport()->geometry().translated(m_grid->pos());
    int right = cells.right();
    if (m_neighbour && m_neighbour->isVisible()) right = m_neighbour->geometry().left() - 1;
    int fixedWidth = 0;
    for (int column = 0; column < ItemTableModel::kFixedColumns; ++column)
        fixedWidth += m_grid->columnWidth(column);
    const int room = std::max(right - cells.left() - fixedWidth, 0);
    const int width = std::min(m_width, room);
    int bottom = cells.bottom();
    if (m_bar && m_bar->isVisible()) bottom = std::min(bottom, m_bar->geometry().top() - 1);
    // QRect's right() and bottom() name the last pixel inside, hence the + 1: with right 799 and
    // width 340 the pane starts at 460 and covers 460 to 799.
    setGeometry(right + 1 - width, cells.top(), width, std::max(bottom + 1 - cells.top(), 0));
    m_grip->setGeometry(0, 0, kGripWidth, height());
    m_grip->raise();
}

bool DetailPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text) {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool undo = isUndoKey(key);
            if (undo || isRedoKey(key)) {
                if (event->type() == QEvent::ShortcutOverride) {
                    event->accept();  // the keys come here, not to the window's shortcuts
                    return true;
                }
                // Ends the current typing step before the history moves, so that later typing does
                // not join it.
                m_model->closeTypingStep();
                (undo ? m_undo : m_redo)();
                return true;
            }
            if (event->type() == QEvent::KeyPress && key->modifiers() == Qt::NoModifier) {
                // The pane's own line breaks belong to the mark before them: Backspace after
                // one takes the mark too, Delete before one takes what follows it.
                QTextCursor cursor = m_text->textCursor();
                const QString text = m_text->toPlainText();
                const int at = cursor.position();
                // True if the character at `i` is a line break the pane added after a mark. The
                // bounds matter: `i` is -1 for Backspace at the start of the text and text.size()
                // for Delete at its end.
                const auto paneBreak = [&](int i) {
                    return i > 0 && i < text.size() && text[i] == u'\n' &&
                           isLineBreakMark(text[i - 1]);
                };
                if (key->key() == Qt::Key_Backspace && !cursor.hasSelection() &&
                    paneBreak(at - 1)) {
                    // With a, mark, break, b and the caret at 3, this selects 1 to 3 and leaves
                    // "ab". Removing the break alone would not change the stored text, and
                    // refresh() would put it back.
                    cursor.setPosition(at - 2);
                    cursor.setPosition(at, QTextCursor::KeepAnchor);
                    cursor.removeSelectedText();
                    return true;
                }
                if (key->key() == Qt::Key_Delete && !cursor.hasSelection() && paneBreak(at)) {
                    // Only steps the caret over the break; returning false lets the editor handle
                    // the same key press and delete the character that follows.
                    cursor.setPosition(at + 1);
                    m_text->setTextCursor(cursor);
                    return false;
                }
            }
        } else if (event->type() == QEvent::FocusOut) {
            m_model->closeTypingStep();  // what is typed on coming back is a step of its own
        }
        return false;
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
        event->type() == QEvent::Show || event->type() == QEvent::Hide)
        placeOverTable();
    return QFrame::eventFilter(watched, event);
}

void DetailPane::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    placeOverTable();
    // refresh() does nothing while the pane is hidden, so the row and its text are caught up here.
    showRow(m_grid->currentIndex().row());
}

void DetailPane::showRow(int row) {
    m_row = row;
    refresh();
}

void DetailPane::refresh() {
    if (!isVisible()) return;
    const bool valid = m_row >= 0 && m_row < m_model->rowCount();
    m_text->setReadOnly(!valid);
    if (!valid) {
        m_title->setText(QStringLiteral("No item"));
        m_updating = true;
        m_source->clear();
        m_text->clear();
        m_updating = false;
        m_sourceBytes->clear();
        m_textBytes->clear();
        m_placeholders->clear();
        return;
    }
    const ItemRow& item = m_model->table().rows[static_cast<std::size_t>(m_row)];
    m_title->setText(item.has(ItemRow::IndexCell) ? QStringLiteral("Item %1").arg(item.index)
                                                  : QStringLiteral("Row %1").arg(m_row + 1));
    const CodePage& page = m_model->codePage();
    const std::string_view source = m_model->listedText(m_row);
    const QString sourceShown = withBreaks(VisibleText::shown(qt::decode(page, source), page));
    // refresh() runs after every accepted edit; setting the text only when it differs keeps the
    // scroll position and selection in this view.
    if (m_source->toPlainText() != sourceShown) m_source->setPlainText(sourceShown);
    // Counts bytes in the code page, not characters shown: a double-byte character counts as 2.
    m_sourceBytes->setText(bytesText("Original", static_cast<qsizetype>(source.size())));

    const QString shown =
        m_model->index(m_row, ItemTableModel::TextColumn).data(Qt::EditRole).toString();
    const QString paneText = withBreaks(shown);
    if (m_text->toPlainText() != paneText) {
        // Keep the caret where it was in the text (the pane's own breaks aside).
        const QString before = m_text->toPlainText();
        const int caret = m_text->textCursor().position();
        // The caret is carried over as an offset in the text without pane breaks. After typing a
        // line break behind "ab" it stands at 3; that prefix becomes "ab" and a mark, size 3, and
        // with the pane's break added the new caret is 4.
        const qsizetype inShown = withoutBreaks(before.left(caret)).size();
        showText(paneText, int(withBreaks(shown.left(inShown)).size()));
    }
    m_textBytes->setText(bytesText("Text", static_cast<qsizetype>(item.text.size())));

    const PlaceholderCheck check = m_model->placeholderCheck(m_row);
    if (check.ok()) {
        // Drops the red left by an earlier row or edit that failed the check.
        m_placeholders->setStyleSheet(QString());
        m_placeholders->setText(QStringLiteral("Placeholders: none lost or added"));
    } else {
        m_placeholders->setStyleSheet(QStringLiteral("color: #b00000;"));
        m_placeholders->setText(QStringLiteral("\u26A0 Placeholders: ") +
                                QString::fromStdString(check.describe()));
    }
}

void DetailPane::showText(const QString& paneText, int cursor) {
    // setPlainText() emits textChanged; without the flag, textTyped() would take the text being
    // shown for typing and write it to the model.
    m_updating = true;
    m_text->setPlainText(paneText);
    QTextCursor caret = m_text->textCursor();
    // setPlainText() puts the caret at the start, so it is set afterwards, clamped to the new text
    // because a QTextCursor cannot go past the end.
    caret.setPosition(std::clamp(cursor, 0, int(paneText.size())));
    m_text->setTextCursor(caret);
    m_updating = false;
}

void DetailPane::textTyped() {
    if (m_updating || m_row < 0 || m_row >= m_model->rowCount()) return;
    const QModelIndex cell = m_model->index(m_row, ItemTableModel::TextColumn);
    const QString typed = m_text->toPlainText();
    const QString shown = withoutBreaks(typed);
    if (!m_model->setData(cell, shown, Qt::EditRole)) {
        // The code page cannot hold what was typed: the text stays as it was, as in the cell.
        const int caret = m_text->textCursor().position();
        const QString stored = cell.data(Qt::EditRole).toString();
        // The caret keeps its number as far as the stored text reaches: a refused character typed
        // after "ab" leaves it at 3, which becomes 2.
        showText(withBreaks(stored), std::min(caret, int(withBreaks(stored).size())));
        return;
    }
    refresh();  // a typed line break shows as its mark, and the count and check follow
}

}  // namespace zarn
