#include "members/forms/InternalClearanceForm.h"

#include "core/GlobalState.h"
#include "members/Clearances.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/FieldBindings.h>

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::members {

TInternalClearanceForm::TInternalClearanceForm(db::Connection &conn, QWidget *parent)
    : TClearanceForm(conn, ctInternal, parent), clubs_(conn, db::TransactionOptions::readOnlyCommitted()),
      leagues_(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("InternalClearanceForm"));
    setWindowTitle(QStringLiteral("Internal Clearance Administration"));
    clubs_.setName(QStringLiteral("FIBClubQuery"));
    clubs_.setUpdateMode(db::UpdateMode::ReadOnly);
    leagues_.setName(QStringLiteral("FIBLeagueLookupQuery"));
    leagues_.setSelectSql(ClearanceLeagueChoicesSelect());
    leagues_.setUpdateMode(db::UpdateMode::ReadOnly);
    leagues_.open();
    registerDataSet(QStringLiteral("FIBClubQuery"), clubs_);
    registerDataSet(QStringLiteral("FIBLeagueLookupQuery"), leagues_);
    LoadClubList();
}

void TInternalClearanceForm::LoadClubList()
{
    const int league = LeagueFilter ? LeagueFilter->currentData().toInt() : 0;
    for (ui::FieldBindings *b : bindings_)
        b->submit();
    clubs_.close();
    clubs_.setSelectSql(ClearanceClubSelect(league != 0));
    if (league != 0)
        clubs_.setParam(QStringLiteral("LeagueID"), league);
    clubs_.open();
    if (destination_)
        destination_->revert();
}

void TInternalClearanceForm::buildChooserExtras(QVBoxLayout *layout)
{
    btnSelect = new QPushButton(QStringLiteral("Select"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    connect(btnSelect, &QPushButton::clicked, this, [this] { SelectMember(); });
    layout->addWidget(btnSelect, 0, Qt::AlignLeft);
}

QList<ui::FieldDef> TInternalClearanceForm::otherSideFields()
{
    return {{"DESTINATION", "Destination Club", ui::FieldKind::Lookup,
             ui::Lookup::fromDataSet(clubs_, "CLUB_ID", "CLUBNAME")}};
}

void TInternalClearanceForm::otherSideBuilt(ui::FieldBindings *fields)
{
    destination_ = fields;
    LeagueFilter = new QComboBox(this);
    LeagueFilter->setObjectName(QStringLiteral("LeagueFilter"));
    for (leagues_.first(); !leagues_.eof(); leagues_.next())
        LeagueFilter->addItem(leagues_.value(QStringLiteral("NAME")).toString().trimmed(),
                              leagues_.value(QStringLiteral("ID")));
    LeagueFilter->setCurrentIndex(LeagueFilter->findData(0));
    if (auto *form = qobject_cast<QFormLayout *>(fields->panel()->layout()))
        form->insertRow(0, QStringLiteral("Viewing clubs from:"), LeagueFilter);
    connect(LeagueFilter, &QComboBox::activated, this, [this](int) { LoadClubList(); });
}

void TInternalClearanceForm::prepared()
{
    // A decided clearance keeps its destination.
    const bool decided = !isNew_ && clearance_.value(QStringLiteral("CSTATUS")).toInt() != csPending;
    const bool appeal = isNew_ && appealOf_ != 0;
    if (QWidget *dest = fieldEditor(QStringLiteral("DESTINATION")))
        dest->setEnabled(!decided && !appeal);
    if (LeagueFilter)
        LeagueFilter->setEnabled(!decided && !appeal);
}

} // namespace pennant::members
