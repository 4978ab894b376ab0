/*
 * Edits a member filter as a grid with one row of editors for each condition. OpenFilter rebuilds
 * the rows from a filter and GetFilter reads them back into one; the dialog itself applies
 * nothing. The list rows_ decides which conditions exist and in what order, and layOut copies that
 * order into the grid after each change. Signal handlers find their row by widget pointer, because
 * positions shift when a row is removed.
 */
#include "members/forms/MemberFilterBuilderForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pennant::members {

TMemberFilterBuilderForm::TMemberFilterBuilderForm(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("MemberFilterBuilderForm"));
    setWindowTitle(QStringLiteral("Member Filter Builder"));
    resize(720, 360);
    auto *layout = new QVBoxLayout(this);
    auto *join = new QHBoxLayout;
    join->addWidget(new QLabel(QStringLiteral("Show the members for whom"), this));
    AllConditions = new QRadioButton(QStringLiteral("all of the conditions hold (and)"), this);
    AllConditions->setObjectName(QStringLiteral("AllConditions"));
    AnyCondition = new QRadioButton(QStringLiteral("any of the conditions holds (or)"), this);
    AnyCondition->setObjectName(QStringLiteral("AnyCondition"));
    auto *joinGroup = new QButtonGroup(this);
    joinGroup->addButton(AllConditions);
    joinGroup->addButton(AnyCondition);
    AllConditions->setChecked(true);
    join->addWidget(AllConditions);
    join->addWidget(AnyCondition);
    join->addStretch();
    layout->addLayout(join);
    auto *conditions = new QGroupBox(QStringLiteral("Conditions"), this);
    auto *scroll = new QScrollArea(conditions);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    grid_ = new QGridLayout(inner);
    // Column 2 holds the value editor, which takes the spare width.
    grid_->setColumnStretch(2, 1);
    scroll->setWidget(inner);
    auto *cl = new QVBoxLayout(conditions);
    cl->addWidget(scroll);
    btnAddCondition = new QPushButton(QStringLiteral("Add Condition"), conditions);
    btnAddCondition->setObjectName(QStringLiteral("btnAddCondition"));
    connect(btnAddCondition, &QPushButton::clicked, this, [this] { AddCondition(); });
    cl->addWidget(btnAddCondition, 0, Qt::AlignLeft);
    layout->addWidget(conditions, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { helpRequested(); });
    layout->addWidget(buttons);
}

void TMemberFilterBuilderForm::OpenFilter(const QList<TFilterColumn> &columns, const TMemberFilter &filter)
{
    // The columns must be stored before a row is added, since AddCondition fills its column list
    // from them.
    columns_ = columns;
    // Rows go from the last to the first, so the index is valid on each pass.
    while (!rows_.isEmpty())
        RemoveCondition(int(rows_.size()) - 1);
    (filter.anyCondition ? AnyCondition : AllConditions)->setChecked(true);
    for (const TFilterCondition &c : filter.conditions)
        AddCondition(c);
    // An empty filter still shows one row to fill in.
    if (rows_.isEmpty())
        AddCondition();
}

TMemberFilter TMemberFilterBuilderForm::GetFilter() const
{
    TMemberFilter f;
    f.anyCondition = AnyCondition->isChecked();
    for (const Row &r : rows_) {
        // A combo box without items has index -1, for example when no columns were given; such a
        // row is left out of the filter.
        if (r.column->currentIndex() < 0 || r.op->currentIndex() < 0)
            continue;
        const auto op = TFilterOperator(r.op->currentData().toInt());
        // Text left in a disabled value editor is dropped when the operator takes no value.
        f.conditions << TFilterCondition{r.column->currentData().toInt(), op,
                                         FilterOperatorTakesValue(op) ? r.value->text() : QString()};
    }
    return f;
}

void TMemberFilterBuilderForm::AddCondition(const TFilterCondition &condition)
{
    Row row;
    QWidget *parent = grid_->parentWidget();
    row.column = new QComboBox(parent);
    row.column->setMaxVisibleItems(20);
    for (const TFilterColumn &c : columns_)
        row.column->addItem(c.caption, c.fieldNo);
    // A field number that the list does not offer gives -1 here, and the row then starts on the
    // first column.
    const int at = row.column->findData(condition.fieldNo);
    row.column->setCurrentIndex(at >= 0 ? at : 0);
    row.op = new QComboBox(parent);
    row.value = new QLineEdit(condition.value, parent);
    row.remove = new QPushButton(QStringLiteral("Remove"), parent);
    const int index = int(rows_.size());
    row.column->setObjectName(QStringLiteral("Column%1").arg(index + 1));
    row.op->setObjectName(QStringLiteral("Operator%1").arg(index + 1));
    row.value->setObjectName(QStringLiteral("Value%1").arg(index + 1));
    // This needs the column already chosen, because the operators depend on it. It runs before the
    // connections below, so the first fill triggers no handler.
    fillOperators(row, condition.op);
    rows_ << row;
    // A column of another kind offers its own operators.
    connect(row.column, &QComboBox::currentIndexChanged, this, [this, op = row.op](int) {
        // The handler keeps the operator box's pointer rather than an index or a Row reference,
        // since both can go stale when rows_ changes. The operator chosen so far is passed on, to
        // be kept if the new column offers it.
        for (Row &r : rows_)
            if (r.op == op)
                fillOperators(r, TFilterOperator(r.op->currentData().toInt()));
    });
    connect(row.op, &QComboBox::currentIndexChanged, this, [this, value = row.value, op = row.op](int) {
        value->setEnabled(op->currentIndex() >= 0 && FilterOperatorTakesValue(TFilterOperator(op->currentData().toInt())));
    });
    connect(row.remove, &QPushButton::clicked, this, [this, remove = row.remove] {
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].remove == remove) {
                RemoveCondition(i);
                return;
            }
    });
    layOut();
}

void TMemberFilterBuilderForm::RemoveCondition(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    // The row leaves the list first, as a copy of its pointers. Its widgets are deleted later, not
    // at once, because the Remove button may still be sending the click that led here.
    const Row r = rows_.takeAt(row);
    for (QWidget *w : {static_cast<QWidget *>(r.column), static_cast<QWidget *>(r.op), static_cast<QWidget *>(r.value),
                       static_cast<QWidget *>(r.remove)}) {
        grid_->removeWidget(w);
        w->deleteLater();
    }
    layOut();
}

void TMemberFilterBuilderForm::fillOperators(Row &row, TFilterOperator wanted)
{
    // Clearing and refilling would otherwise fire currentIndexChanged on a half-filled list. With
    // the signal blocked, the value editor's enabled state has to be set by hand at the end.
    const QSignalBlocker block(row.op);
    row.op->clear();
    for (TFilterOperator op : FilterOperatorsOf(row.column->currentData().toInt()))
        row.op->addItem(FilterOperatorCaption(op), int(op));
    const int at = row.op->findData(int(wanted));
    row.op->setCurrentIndex(at >= 0 ? at : 0);
    row.value->setEnabled(row.op->currentIndex() >= 0 &&
                          FilterOperatorTakesValue(TFilterOperator(row.op->currentData().toInt())));
}

void TMemberFilterBuilderForm::layOut()
{
    // Adding a widget that is already in the grid moves it, so rows below a removed one close up.
    for (int i = 0; i < rows_.size(); ++i) {
        const Row &r = rows_[i];
        grid_->addWidget(r.column, i, 0);
        grid_->addWidget(r.op, i, 1);
        grid_->addWidget(r.value, i, 2);
        grid_->addWidget(r.remove, i, 3);
    }
    // A grid's row count does not shrink when rows empty, so old stretches are cleared first. With
    // two conditions left, row 2 then takes all spare height and keeps the editors at the top.
    for (int i = 0; i < grid_->rowCount(); ++i)
        grid_->setRowStretch(i, 0);
    grid_->setRowStretch(int(rows_.size()), 1);
}

} // namespace pennant::members
