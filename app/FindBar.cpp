/*
 * Lays a find, replace and go-to-index bar over the bottom rows of an item table and runs its
 * searches. Buttons and keys lead to find(), which hands the query and a starting position to a
 * TextSearch, selects the match in the cell's editor and reports a tally. The match is kept in
 * m_lastMatch: the next search goes on from it, and replaceOne() changes a text only while that
 * match still stands. A changed query or scope drops it, so no later step builds on an old
 * position. New texts go back through the model rather than straight into the editor.
 */
#include "FindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <limits>

#include "FindMessages.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "Messages.h"
#include "PushButton.h"

namespace zarn {

namespace {

QLineEdit* makeField(const char* name, const char* placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(QString::fromLatin1(placeholder));
    field->setClearButtonEnabled(true);
    return field;
}

// The messages are worded in editing/ for both windows, in UTF-8.
QString said(const std::string& message) { return QString::fromStdString(message); }

}  // namespace

// The bar is a sibling of the table, not its child, so it can lie over the rows and still use
// coordinates of their common parent. The viewport is fetched once here, and the event filter
// later compares against that pointer.
FindBar::FindBar(QWidget* window, ItemGrid* grid, ItemTableModel* model)
    : QFrame(grid->parentWidget()), m_grid(grid), m_gridRows(grid->viewport()), m_model(model) {
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    m_findField = makeField("findText", "Find in texts", this);
    m_findField->setMinimumWidth(120);
    m_matchCase = new QCheckBox(QStringLiteral("Match case"), this);
    m_matchCase->setObjectName(QStringLiteral("matchCase"));
    m_wholeWords = new QCheckBox(QStringLiteral("Whole words"), this);
    m_wholeWords->setObjectName(QStringLiteral("wholeWords"));
    m_regularExpression = new QCheckBox(QStringLiteral("Regular expression"), this);
    m_regularExpression->setObjectName(QStringLiteral("regularExpression"));
    m_regularExpression->setToolTip(
        QStringLiteral("Perl's syntax; \\1 in the replacement stands for the first group"));
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("findScope"));
    // The order of these entries must match the Scope enum, because currentScope() and setScope()
    // convert between the enum and the list index by plain cast.
    m_scope->addItems({QStringLiteral("All texts"), QStringLiteral("Original texts"),
                       QStringLiteral("Edited texts"), QStringLiteral("Texts with problems")});
    m_scope->setToolTip(QStringLiteral(
        "Where to look; with nothing to find, F3 steps through the edited texts or the texts "
        "whose placeholders differ from their original's"));
    m_previous = makeButton("findPrevious", "Previous", this);
    m_next = makeButton("findNext", "Next", this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("findStatus"));
    m_status->setMinimumWidth(130);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeFindBar"));
    close->setText(QStringLiteral("\u00D7"));
    close->setToolTip(QStringLiteral("Close (Escape)"));
    close->setAutoRaise(true);
    m_replaceField = makeField("replaceText", "Replace with", this);
    m_replaceField->setMinimumWidth(120);
    m_replace = makeButton("replaceOne", "Replace", this);
    m_replaceAll = makeButton("replaceAll", "Replace All", this);
    m_indexField = makeField("goToIndex", "Index", this);
    // With a validator set, QLineEdit emits returnPressed only for acceptable input, so an empty
    // field or a negative number does not reach goToIndex() through Enter.
    m_indexField->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), this));
    m_indexField->setMaximumWidth(70);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(3);
    auto* findRow = new QHBoxLayout;
    findRow->setSpacing(4);
    findRow->addWidget(m_findField, 1);
    findRow->addWidget(m_previous);
    findRow->addWidget(m_next);
    findRow->addWidget(m_matchCase);
    findRow->addWidget(m_wholeWords);
    findRow->addWidget(m_regularExpression);
    findRow->addWidget(close);
    auto* replaceRow = new QHBoxLayout;
    replaceRow->setSpacing(4);
    replaceRow->addWidget(m_replaceField, 1);
    replaceRow->addWidget(m_replace);
    replaceRow->addWidget(m_replaceAll);
    replaceRow->addWidget(m_scope);
    replaceRow->addWidget(m_status, 1);
    replaceRow->addWidget(new QLabel(QStringLiteral("Go to index:"), this));
    replaceRow->addWidget(m_indexField);
    layout->addWidget(new QLabel(QStringLiteral("Find:"), this), 0, 0);
    layout->addLayout(findRow, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Replace:"), this), 1, 0);
    layout->addLayout(replaceRow, 1, 1);
    layout->setColumnStretch(1, 1);

    connect(m_findField, &QLineEdit::textChanged, this, [this] {
        m_lastMatch.reset();
        m_status->clear();
    });
    for (QCheckBox* option : {m_matchCase, m_wholeWords, m_regularExpression})
        connect(option, &QCheckBox::toggled, this, &FindBar::forgetFindings);
    // Originals can be searched but not replaced, so the buttons follow the scope. replaceOne()
    // and replaceAll() test the same condition again, since Enter in the replacement field gets
    // there without a button.
    connect(m_scope, &QComboBox::currentIndexChanged, this, [this] {
        const bool replaceable = findMessages::replaceable(sessionScope());
        m_replace->setEnabled(replaceable);
        m_replaceAll->setEnabled(replaceable);
        forgetFindings();
    });
    connect(m_next, &QPushButton::clicked, this, &FindBar::findNext);
    connect(m_previous, &QPushButton::clicked, this, &FindBar::findPrevious);
    connect(m_replace, &QPushButton::clicked, this, &FindBar::replaceOne);
    connect(m_replaceAll, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(close, &QToolButton::clicked, this, &FindBar::hideBar);
    connect(m_replaceField, &QLineEdit::returnPressed, this, &FindBar::replaceOne);
    connect(m_indexField, &QLineEdit::returnPressed, this, &FindBar::goToIndex);
    // The returnPressed signal does not tell whether Shift was held, so the find field's key
    // presses are filtered instead.
    m_findField->installEventFilter(this);  // Enter and Shift+Enter

    // The lambda captures by reference and is called only inside this constructor. What outlives
    // it is the QShortcut, owned by `owner`, and the connection, which holds its own copy of
    // `run`.
    const auto shortcut = [&](QKeySequence keys, QWidget* owner, Qt::ShortcutContext context,
                              void (FindBar::*run)()) {
        auto* key = new QShortcut(keys, owner);
        key->setContext(context);
        connect(key, &QShortcut::activated, this, run);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), window, Qt::WindowShortcut, &FindBar::showFind);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_G), window, Qt::WindowShortcut, &FindBar::showGoTo);
    shortcut(QKeySequence(Qt::Key_F3), window, Qt::WindowShortcut, &FindBar::findNext);
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), window, Qt::WindowShortcut,
             &FindBar::findPrevious);
    // Escape is bound to the bar and its children, not to the window, so it closes the bar only
    // while the focus is inside it and stays free for the table otherwise.
    shortcut(QKeySequence(Qt::Key_Escape), this, Qt::WidgetWithChildrenShortcut, &FindBar::hideBar);

    // The bar follows the table's rows when the window is resized or a scroll bar comes or goes.
    m_grid->installEventFilter(this);
    m_gridRows->installEventFilter(this);
    hide();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_findField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift turns the search backwards. Returning true afterwards keeps the key from the
            // field, so one press starts one search.
            find(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    } else if (event->type() == QEvent::Resize && (watched == m_grid || watched == m_gridRows) &&
               isVisible()) {
        // Compared with the viewport kept at the start: the table also sends events while it
        // is being destroyed, when it can no longer be asked for its viewport.
        placeOverGrid();
    }
    return QFrame::eventFilter(watched, event);
}

void FindBar::placeOverGrid() {
    // Over the bottom of the rows, above the table's horizontal scroll bar. The table keeps the
    // current row above the bar.
    const QWidget* rows = m_gridRows;
    // mapTo() needs the parent to be an ancestor of the viewport, which holds because the bar was
    // created with the table's parent.
    const QRect area(rows->mapTo(parentWidget(), QPoint(0, 0)), rows->size());
    const int height = qMin(sizeHint().height(), area.height());
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1. Rows from y
    // 20 with height 300 have bottom 319, so a bar 60 high starts at 260 and covers 260 to 319.
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    m_grid->setRowsCoveredBelow(height);
    raise();
}

void FindBar::showFind() {
    if (isVisible() && m_findField->hasFocus()) {
        hideBar();  // Ctrl+F a second time puts the bar away again
        return;
    }
    // What is selected in the text cell is the likely next search.
    if (QLineEdit* edit = m_grid->editor()) {
        const QString selected = edit->selectedText();
        // A selection that spans the whole text is taken for a selected cell rather than a chosen
        // phrase, and leaves the last needle alone.
        if (!selected.isEmpty() && selected != edit->text()) m_findField->setText(selected);
    }
    placeOverGrid();
    show();
    m_findField->setFocus(Qt::ShortcutFocusReason);
    m_findField->selectAll();
}

void FindBar::showGoTo() {
    placeOverGrid();
    show();
    m_indexField->setFocus(Qt::ShortcutFocusReason);
    m_indexField->selectAll();
}

void FindBar::hideBar() {
    // The focus has to be read before hide(), which moves it away from the hidden fields. The
    // table gets it back only if the bar had it, so closing the bar does not pull the focus from
    // another widget.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    m_grid->setRowsCoveredBelow(0);
    if (hadFocus) m_grid->setFocus(Qt::OtherFocusReason);
}

void FindBar::forgetFindings() {
    m_lastMatch.reset();
    m_status->clear();
}

void FindBar::setScope(Scope scope) { m_scope->setCurrentIndex(scope); }

FindBar::Scope FindBar::currentScope() const { return static_cast<Scope>(m_scope->currentIndex()); }

SearchQuery FindBar::query() const {
    return {m_findField->text(),
            m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive,
            m_wholeWords->isChecked(), m_regularExpression->isChecked()};
}

EditSession::SearchScope FindBar::sessionScope() const {
    using SearchScope = EditSession::SearchScope;
    // AllTexts leaves the switch and shares the final return with any index outside the enum, such
    // as the -1 of a combo box without a selection.
    switch (currentScope()) {
        case AllTexts:
            break;
        case OriginalTexts:
            return SearchScope::ListedTexts;
        case EditedTexts:
            return SearchScope::EditedTexts;
        case ProblemTexts:
            return SearchScope::ProblemTexts;
    }
    return SearchScope::AllTexts;
}

// Built anew for each use, so that it works with the scope chosen at that moment.
TextSearch FindBar::search() const { return TextSearch(m_model->session().finder(sessionScope())); }

// Tells whether the last match is still what the user sees: same row, an open editor, the same
// selection, and a text that still matches the current query. Moving the selection or typing over
// it gives an empty result, and find() then starts from the caret while replaceOne() searches
// before it replaces.
std::optional<TextMatch> FindBar::selectedMatch() const {
    const QLineEdit* edit = m_grid->editor();
    if (!m_lastMatch || !edit || m_grid->currentIndex().row() != m_lastMatch->row) return {};
    // A match in an original is not selected in the cell, which shows the text itself.
    if (currentScope() == OriginalTexts)
        return search().stillMatches(query(), *m_lastMatch) ? m_lastMatch : std::nullopt;
    if (edit->selectionStart() != m_lastMatch->start ||
        edit->selectedText().size() != m_lastMatch->length)
        return {};
    if (!search().stillMatches(query(), *m_lastMatch)) return {};
    return m_lastMatch;
}

void FindBar::find(bool forward) {
    const SearchQuery wanted = query();
    // An empty needle has a meaning only in the scopes that step from row to row. In the others
    // there is nothing to search for, and the user is sent to the find field.
    if (wanted.needle.isEmpty() && findMessages::stepsRows(sessionScope())) {
        stepRows(forward);
        return;
    }
    if (wanted.needle.isEmpty()) {
        showFind();
        return;
    }
    if (!isVisible()) {
        placeOverGrid();
        show();
    }
    // A query that cannot be run, such as a malformed regular expression, must stop here before it
    // reaches the search. The last match goes too, as it belonged to another query.
    if (const QString problem = wanted.problem(); !problem.isEmpty()) {
        m_lastMatch.reset();
        m_status->setText(problem);
        return;
    }
    // Go on from the occurrence found last, else from the caret or the selection in the cell.
    const QModelIndex current = m_grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    qsizetype from = 0;
    qsizetype before = 0;
    // Forward goes on behind the match and backward goes on before it, so neither finds the same
    // one again. A match at 4 of length 3 gives from = 7 and before = 4.
    if (const std::optional<TextMatch> selected = selectedMatch()) {
        from = selected->start + selected->length;
        before = selected->start;
    } else if (const QLineEdit* edit = m_grid->editor()) {
        // A selection made by the user counts from its start in both directions, so searching
        // forward can find the selected words themselves.
        from = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        before = from;
    }
    const TextSearch texts = search();
    const std::optional<TextMatch> match =
        forward ? texts.next(wanted, row, from) : texts.previous(wanted, row, before);
    if (!match) {
        m_lastMatch.reset();
        m_status->setText(said(findMessages::found(match, {})));
        return;
    }
    showMatch(*match);
    const TextSearch::Tally tally = texts.tally(wanted, match->row, match->start);
    m_status->setText(said(findMessages::found(match, tally)));
}

// Steps through whole rows of the scope instead of occurrences. Without a current row it starts
// from -1, and a negative result means that there is no row to go to, in which case the current
// cell stays where it is.
void FindBar::stepRows(bool forward) {
    if (!isVisible()) {
        placeOverGrid();
        show();
    }
    m_lastMatch.reset();
    const TextSearch rows = search();
    const QModelIndex current = m_grid->currentIndex();
    const int row = rows.nextRow(current.isValid() ? current.row() : -1, forward);
    if (row < 0) {
        m_status->setText(said(findMessages::stepped(sessionScope(), row, {})));
        return;
    }
    showRow(row);
    m_status->setText(said(findMessages::stepped(sessionScope(), row, rows.tallyRows(row))));
}

void FindBar::showMatch(const TextMatch& match) {
    // The row comes first: editor() is asked only after the current cell has moved, so that the
    // selection is not set in the cell that was left.
    showRow(match.row);
    QLineEdit* edit = m_grid->editor();
    if (edit && currentScope() != OriginalTexts)
        edit->setSelection(static_cast<int>(match.start), static_cast<int>(match.length));
    m_lastMatch = match;
}

void FindBar::showRow(int row) {
    const QModelIndex text = m_model->index(row, ItemTableModel::TextColumn);
    if (m_grid->currentIndex() != text) m_grid->setCurrentIndex(text);
    // In the middle of the rows, well clear of the bar.
    static_cast<QAbstractItemView*>(m_grid)->scrollTo(text, QAbstractItemView::PositionAtCenter);
}

void FindBar::replaceOne() {
    if (!findMessages::replaceable(sessionScope())) return;
    const std::optional<TextMatch> selected = selectedMatch();
    if (!selected) {
        // Nothing is replaced on this press. It selects the next match, and the following press
        // replaces it, so the user has seen each text before it changes.
        find(true);  // first show what would be replaced
        return;
    }
    const QString replacement = m_replaceField->text();
    // Lengths are measured on decoded text because match positions count characters, while the
    // table holds bytes in the model's code page.
    const qsizetype lengthBefore =
        qt::decode(m_model->codePage(), m_model->table().rows[std::size_t(selected->row)].text)
            .size();
    // An empty result means that the new text could not be stored. The model is then left
    // untouched and the user is told why.
    const std::optional<std::string> bytes = search().replaceOne(query(), *selected, replacement);
    if (!bytes) {
        showNotice(said(
            findMessages::notReplacedIn(selected->row, m_model->table(), m_model->codePage())));
        return;
    }
    // After the replacement, whose length a regular expression's groups may change.
    const qsizetype replaced =
        qt::decode(m_model->codePage(), *bytes).size() - lengthBefore + selected->length;
    m_model->replaceTexts({{selected->row, *bytes}});
    // Without a last match, find() goes by the caret, which is set behind the inserted characters.
    // A replacement that contains the needle, such as "a" by "aa", is therefore not found again at
    // once.
    m_lastMatch.reset();
    if (QLineEdit* edit = m_grid->editor())
        edit->setCursorPosition(static_cast<int>(selected->start + replaced));
    find(true);
}

void FindBar::replaceAll() {
    if (!findMessages::replaceable(sessionScope())) return;
    const SearchQuery wanted = query();
    if (wanted.needle.isEmpty()) {
        showFind();
        return;
    }
    if (const QString problem = wanted.problem(); !problem.isEmpty()) {
        m_status->setText(problem);
        return;
    }
    TextSearch::Replacement result = search().replaceAll(wanted, m_replaceField->text());
    // Both messages are worded before the texts are moved out of the result, which may leave it
    // empty.
    const std::string status = findMessages::replaced(result);
    const std::string refused =
        findMessages::notReplaced(result, m_model->table(), m_model->codePage());
    m_model->replaceTexts(std::move(result.texts));  // one undo step
    m_lastMatch.reset();
    m_status->setText(said(status));
    // Never skipped silently: the texts that keep their old wording are named.
    if (!refused.empty()) showNotice(said(refused));
}

void FindBar::goToIndex() {
    bool valid = false;
    const int wanted = m_indexField->text().toInt(&valid);
    if (!valid) return;
    // The index is a property of an item and can differ from its row, so the session looks it up.
    // A negative answer leaves the current cell and the focus as they are.
    const int found = m_model->session().rowOfIndex(wanted);
    if (found < 0) {
        m_status->setText(said(findMessages::noItemWithIndex(wanted)));
        return;
    }
    m_status->clear();
    showRow(found);
    m_grid->setFocus(Qt::OtherFocusReason);  // ready to edit the text
}

}  // namespace zarn
