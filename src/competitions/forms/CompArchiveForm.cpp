/*
 * Lets the user pick competitions by moving lines between an offered list and a chosen list.
 * TCompPickForm holds the controls and the moving; the two forms derived from it set the titles
 * and load their lines through fill. A line carries its competition id under Qt::UserRole and
 * moves as the same item, so text and id stay together. After every move SetButtons brings the
 * buttons into line, and chosenIds and chosenLines read the result from the right-hand list.
 */
#include "competitions/forms/CompArchiveForm.h"

#include <core/Terminology.h>

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::competitions {

// The constructor leaves both lists empty and the button states unset; a derived form has to call
// fill, which does both.
TCompPickForm::TCompPickForm(bool sortLeft, bool okAlways, QWidget *parent) : Form(parent), okAlways_(okAlways)
{
    auto *top = new QVBoxLayout(this);
    auto *lists = new QGridLayout;
    lblLeft = new QLabel(this);
    lblRight = new QLabel(this);
    OfferedList = new QListWidget(this);
    ChosenList = new QListWidget(this);
    for (QListWidget *l : {OfferedList, ChosenList})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without sorting, the offered lines keep the order in which fill got them, and a line moved
    // back goes to the end.
    OfferedList->setSortingEnabled(sortLeft);
    ChosenList->setSortingEnabled(true);
    auto *moves = new QVBoxLayout;
    btnAdd = new QPushButton(QStringLiteral(">"), this);
    btnAddAll = new QPushButton(QStringLiteral(">>"), this);
    btnRemove = new QPushButton(QStringLiteral("<"), this);
    btnRemoveAll = new QPushButton(QStringLiteral("<<"), this);
    for (QPushButton *b : {btnAdd, btnAddAll, btnRemove, btnRemoveAll})
        moves->addWidget(b);
    lists->addWidget(lblLeft, 0, 0);
    lists->addWidget(lblRight, 0, 2);
    lists->addWidget(OfferedList, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(ChosenList, 1, 2);
    top->addLayout(lists);
    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    top->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, [this] { MoveSelected(OfferedList, ChosenList); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { MoveSelected(ChosenList, OfferedList); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { MoveAll(OfferedList, ChosenList); });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] { MoveAll(ChosenList, OfferedList); });
    connect(ChosenList, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(ChosenList, OfferedList); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
}

void TCompPickForm::fill(const QList<TCompChoice> &choices)
{
    // fill adds to what is already there, so a second call would put the lines in again.
    int widest = 0;
    const QFontMetrics metrics(OfferedList->font());
    for (const TCompChoice &c : choices) {
        auto *item = new QListWidgetItem(c.text);
        item->setData(Qt::UserRole, c.compId);
        OfferedList->addItem(item);
        widest = qMax(widest, metrics.horizontalAdvance(c.text));
    }
    // The policy is set on both lists because a wide line can end up in either.
    if (widest + 5 > OfferedList->width())
        for (QListWidget *l : {OfferedList, ChosenList})
            l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetButtons();
    OfferedList->setFocus();
}

void TCompPickForm::MoveSelected(QListWidget *from, QListWidget *to)
{
    int first = -1;
    // Going from the bottom up keeps the rows still to be visited in place when one is taken out,
    // and leaves the topmost moved row in first. takeItem gives up ownership of the item and
    // addItem hands it to the other list.
    for (int i = from->count() - 1; i >= 0; --i) {
        if (!from->item(i)->isSelected())
            continue;
        first = i;
        to->addItem(from->takeItem(i));
    }
    from->setFocus();
    if (from->count() > 0) {
        // Selects the line that moved up into the gap, so that repeated clicks work down the list.
        // With rows 3 and 4 of five (counted from 0) moved, first is 3 and three lines remain, so
        // row 2 is selected. If nothing was selected, row 0 is.
        int at = first < 0 ? 0 : qMin(first, from->count() - 1);
        from->clearSelection();
        from->setCurrentRow(at);
        from->item(at)->setSelected(true);
    }
    SetButtons();
}

void TCompPickForm::MoveAll(QListWidget *from, QListWidget *to)
{
    // Taking row 0 each time keeps the lines in order when the target is not sorted.
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
    SetButtons();
}

void TCompPickForm::SetButtons()
{
    btnAdd->setEnabled(OfferedList->count() > 0);
    btnAddAll->setEnabled(OfferedList->count() > 0);
    btnRemove->setEnabled(ChosenList->count() > 0);
    btnRemoveAll->setEnabled(ChosenList->count() > 0);
    // OK is hidden, not just disabled, while nothing is chosen, unless the form accepts an empty
    // choice.
    btnOK->setVisible(okAlways_ || ChosenList->count() > 0);
}

QStringList TCompPickForm::chosenLines() const
{
    QStringList lines;
    for (int i = 0; i < ChosenList->count(); ++i)
        lines << ChosenList->item(i)->text();
    return lines;
}

// The ids come in the same order as chosenLines, so the two lists match index by index.
QList<int> TCompPickForm::chosenIds() const
{
    QList<int> ids;
    for (int i = 0; i < ChosenList->count(); ++i)
        ids << ChosenList->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

// Mode 1 unarchives and any other value archives; the same mode goes to ArchiveChoices. The two
// false arguments keep the offered lines in the order ArchiveChoices gives and hide OK until a
// competition is chosen.
TCompArchiveForm::TCompArchiveForm(db::Connection &conn, int mode, QWidget *parent)
    : TCompPickForm(false, false, parent), mode_(mode)
{
    setObjectName(QStringLiteral("CompArchiveForm"));
    if (mode == 1) {
        setWindowTitle(QStringLiteral("Competition Unarchiving"));
        lblLeft->setText(QStringLiteral("Archived competitions"));
        lblRight->setText(QStringLiteral("Competitions to be unarchived"));
    } else {
        setWindowTitle(QStringLiteral("Competition Archiving"));
        lblLeft->setText(QStringLiteral("Active competitions"));
        lblRight->setText(QStringLiteral("Competitions to be archived"));
    }
    fill(ArchiveChoices(conn, mode, ApplyTerminology(QStringLiteral("Start Date"))));
}

// Here the offered list is sorted and OK is always shown, so the user can confirm with nothing
// chosen. This form also adds a double-click on the left; the base class has it only on the right.
TGroupSelectCompsForm::TGroupSelectCompsForm(db::Connection &conn, QWidget *parent)
    : TCompPickForm(true, true, parent)
{
    setObjectName(QStringLiteral("GroupSelectCompsForm"));
    setWindowTitle(QStringLiteral("Competition Selection"));
    connect(OfferedList, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(OfferedList, ChosenList); });
    fill(GroupSelectionChoices(conn));
}

} // namespace pennant::competitions
