/*
 * Keeps a strip of line edits under the column labels of a horizontal header and reports when a
 * column's text is confirmed. Editors are created to match the section count, with list position
 * equal to logical column, and then laid over the strip that the size hint adds and section
 * painting leaves free. Typing, Enter, leaving a cell and setting a text by code all meet in
 * confirmed_, the last text settled per column, which decides whether filterChanged is emitted.
 */
#include "platform/ui/FilterHeader.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

namespace pennant::ui {

TFilterHeader::TFilterHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    connect(this, &QHeaderView::sectionResized, this, [this] { placeEditors(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { placeEditors(); });
    connect(this, &QHeaderView::sectionCountChanged, this, [this] {
        makeEditors();
        placeEditors();
    });
    connect(this, &QHeaderView::geometriesChanged, this, [this] { placeEditors(); });
}

// Zero while the row is hidden, so the size hint and label painting fall back to a plain header
// without a separate case.
int TFilterHeader::editorHeight() const
{
    return visible_ ? fontMetrics().height() + 8 : 0;
}

QSize TFilterHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() + editorHeight());
    return s;
}

void TFilterHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect.adjusted(0, 0, 0, -editorHeight()), logicalIndex);
}

void TFilterHeader::updateGeometries()
{
    QHeaderView::updateGeometries();
    makeEditors();
    placeEditors();
}

void TFilterHeader::makeEditors()
{
    while (editors_.size() < count()) {
        const int column = int(editors_.size());
        auto *edit = new QLineEdit(viewport());
        edit->setObjectName(QStringLiteral("FilterCell%1").arg(column));
        edit->setPlaceholderText(QStringLiteral("Filter"));
        edit->setClearButtonEnabled(true);
        edit->setFrame(false);
        // editingFinished comes on Enter and again on focus loss, so a text equal to the confirmed
        // one is dropped here. Going from "ab" to "abc" is announced once.
        auto announce = [this, column, edit] {
            if (confirmed_.value(column) == edit->text())
                return;
            confirmed_[column] = edit->text();
            emit filterChanged(column, edit->text());
        };
        connect(edit, &QLineEdit::editingFinished, this, announce);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, column](const QString &text) { emit filterTextEdited(column, text); });
        // The clear button empties the cell at once.
        connect(edit, &QLineEdit::textChanged, this, [announce](const QString &text) {
            if (text.isEmpty())
                announce();
        });
        editors_ << edit;
        confirmed_ << QString();
    }
    // Columns go from the end, so the remaining texts stay with their column numbers. Both lists
    // must shrink together.
    while (editors_.size() > count()) {
        delete editors_.takeLast();
        confirmed_.removeLast();
    }
}

void TFilterHeader::placeEditors()
{
    const int h = editorHeight();
    const int top = height() - h;
    for (int c = 0; c < editors_.size(); ++c) {
        QLineEdit *edit = editors_[c];
        if (!visible_ || isSectionHidden(c) || sectionSize(c) <= 0) {
            edit->hide();
            continue;
        }
        // With a header 50 high and a strip of 24, a section at x 100 and 80 wide gets an editor
        // at (101, 27), sized 78 by 22.
        edit->setGeometry(sectionViewportPosition(c) + 1, top + 1, sectionSize(c) - 2, h - 2);
        edit->show();
    }
}

bool TFilterHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // A watched object that is no filter cell gives -1 and falls through to the base class.
        const int column = int(editors_.indexOf(qobject_cast<QLineEdit *>(watched)));
        if (column >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            confirmFilterText(column, editors_[column]->text());
            if (enterActsOnRow_)
                return false; // the cell passes Enter on to the grid
            // Moving the focus makes the cell finish editing, which stays silent because the text
            // was confirmed just above.
            if (auto *view = qobject_cast<QAbstractItemView *>(parentWidget()))
                view->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QHeaderView::eventFilter(watched, event);
}

void TFilterHeader::setFilterRowVisible(bool visible)
{
    if (visible_ == visible)
        return;
    // Must be set before the size calls below, since sizeHint() reads it through editorHeight().
    visible_ = visible;
    updateGeometry();
    if (auto *view = qobject_cast<QAbstractItemView *>(parentWidget()))
        view->updateGeometry();
    // The header's height comes from its size hint: ask the view to lay out again.
    resize(width(), sizeHint().height());
    QHeaderView::updateGeometries();
    placeEditors();
}

QString TFilterHeader::filterText(int column) const
{
    return column >= 0 && column < editors_.size() ? editors_[column]->text() : QString();
}

void TFilterHeader::setFilterText(int column, const QString &text)
{
    makeEditors();
    if (column < 0 || column >= editors_.size())
        return;
    {
        // Without the block, an empty text would reach the textChanged handler and be announced as
        // a change.
        const QSignalBlocker block(editors_[column]);
        editors_[column]->setText(text);
        confirmed_[column] = text;
    }
    emit filterTextShown(column, text);
}

void TFilterHeader::confirmFilterText(int column, const QString &text)
{
    makeEditors();
    if (column < 0 || column >= editors_.size())
        return;
    {
        const QSignalBlocker block(editors_[column]);
        editors_[column]->setText(text);
    }
    // Compared with the confirmed text, not the editor's, because after typing the editor already
    // shows the new one.
    if (confirmed_[column] == text)
        return;
    confirmed_[column] = text;
    emit filterChanged(column, text);
}

// No filterChanged is emitted, so a caller that filters on that signal must refresh its rows
// itself.
void TFilterHeader::clearFilters()
{
    for (int c = 0; c < editors_.size(); ++c)
        setFilterText(c, QString());
}

// Looks at the shown texts, so one typed but not yet confirmed counts too.
bool TFilterHeader::hasFilter() const
{
    for (const QLineEdit *e : editors_)
        if (!e->text().isEmpty())
            return true;
    return false;
}

QLineEdit *TFilterHeader::filterEdit(int column) const
{
    return column >= 0 && column < editors_.size() ? editors_[column] : nullptr;
}

} // namespace pennant::ui
