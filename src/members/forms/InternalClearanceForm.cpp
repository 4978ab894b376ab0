/*
 * Sets up the clearance window for a move between two clubs of the association. The base form does
 * the shared work, while the overrides here supply the destination club field, the league filter
 * above its list and the Select button. Both lookup datasets are read-only, and the club rows
 * always come in through LoadClubList. When a clearance is shown, prepared() decides whether its
 * destination may still be changed.
 */
#include "members/forms/InternalClearanceForm.h"

#include "core/GlobalState.h"
#include "members/Clearances.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/FieldBindings.h>

#include <QComboBox>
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
    // LeagueFilter is still null here, because the base constructor cannot reach this class's
    // otherSideBuilt.
    LoadClubList();
}

void TInternalClearanceForm::LoadClubList()
{
    loadClubList(clubs_, LeagueFilter);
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
    LeagueFilter = addClubLeagueFilter(fields, QStringLiteral("Viewing clubs from:"), leagues_, clubs_);
    LeagueFilter->setObjectName(QStringLiteral("LeagueFilter"));
}

void TInternalClearanceForm::prepared()
{
    // A decided clearance keeps its destination.
    const bool decided = !isNew_ && clearance_.value(QStringLiteral("CSTATUS")).toInt() != csPending;
    // An appeal is a new clearance with appealOf_ set, and it locks the destination as a decided
    // one does. With isNew_ true and appealOf_ 12, decided is false and appeal is true, so both
    // editors are disabled; with appealOf_ 0 both are enabled.
    const bool appeal = isNew_ && appealOf_ != 0;
    if (QWidget *dest = fieldEditor(QStringLiteral("DESTINATION")))
        dest->setEnabled(!decided && !appeal);
    if (LeagueFilter)
        LeagueFilter->setEnabled(!decided && !appeal);
}

} // namespace pennant::members
