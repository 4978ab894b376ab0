/*
 * Runs the clearance window for a member arriving from outside into one of the association's
 * clubs. Four read-only datasets feed its lookups: the destination clubs with their league filter,
 * and the transfer league and club the member comes from. The transfer clubs are loaded again by
 * prepared() and whenever the other league changes. A timer restarted by typing in the surname
 * field moves the member list to a match, and activating a member there stops the timer and asks
 * before the member is selected.
 */
#include "members/forms/InwardClearanceForm.h"

#include "core/EPYCException.h"
#include "core/Terminology.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "members/Clearances.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/ui/FieldBindings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace pennant::members {

TInwardClearanceForm::TInwardClearanceForm(db::Connection &conn, QWidget *parent)
    : TClearanceForm(conn, ctInward, parent), clubs_(conn, db::TransactionOptions::readOnlyCommitted()),
      toFromLeagues_(conn, db::TransactionOptions::readOnlyCommitted()),
      toFromClubs_(conn, db::TransactionOptions::readOnlyCommitted()),
      leagues_(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("InwardClearanceForm"));
    setWindowTitle(QStringLiteral("Inward Clearance Administration"));
    for (db::DataSet *ds : {&clubs_, &toFromLeagues_, &toFromClubs_, &leagues_})
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
    leagues_.setSelectSql(ClearanceLeagueChoicesSelect(false));
    leagues_.open();
    // LeagueFilter is still null at this point, so this first load runs without a filter box.
    LoadClubList();
    loadTransferLeagues(toFromLeagues_);
    registerDataSet(QStringLiteral("FIBClubQuery"), clubs_);
    registerDataSet(QStringLiteral("FIBLeagueQuery"), leagues_);
    registerDataSet(QStringLiteral("FIBToFromLeaguesQuery"), toFromLeagues_);
    registerDataSet(QStringLiteral("FIBToFromClubQuery"), toFromClubs_);
    SurnameTimer = new QTimer(this);
    SurnameTimer->setObjectName(QStringLiteral("SurnameTimer"));
    SurnameTimer->setInterval(1000);
    // Each start() on a running timer begins the interval again, so keys typed at 0, 0.4 and 0.9
    // seconds give one search, at 1.9 seconds.
    SurnameTimer->setSingleShot(true);
    connect(SurnameTimer, &QTimer::timeout, this, &TInwardClearanceForm::SurnameTimerTick);
}

// Searches for the text as it stands now, not as it was when the timer started. The slot is public
// and can be called directly; stopping the timer first then drops a tick that is still waiting.
void TInwardClearanceForm::SurnameTimerTick()
{
    SurnameTimer->stop();
    const auto *edit = qobject_cast<QLineEdit *>(fieldEditor(QStringLiteral("SURNAME")));
    const QString text = edit ? edit->text() : QString();
    // Forgetting the last surname here lets the same name be searched again after the box was
    // emptied.
    if (text.isEmpty() || !isNew_) {
        lastSurname_.clear();
        return;
    }
    // A text typed away and back within the second, such as "Smith" to "Smithe" to "Smith", leaves
    // the list on the row the user may have chosen meanwhile.
    if (text == lastSurname_)
        return;
    if (appealOf_ == 0 && memberList().isOpen())
        memberList().locate(QStringLiteral("SURNAME"), text,
                            int(db::LocateOption::CaseInsensitive) | int(db::LocateOption::PartialKey));
    // The text is remembered even when the search was skipped or found nobody, so the same text is
    // not tried again until it changes or is cleared.
    lastSurname_ = text;
}

void TInwardClearanceForm::LoadClubList()
{
    loadClubList(clubs_, LeagueFilter);
}

void TInwardClearanceForm::otherSideBuilt(ui::FieldBindings *fields)
{
    LeagueFilter = addClubLeagueFilter(fields, QStringLiteral("Clubs from all leagues"), leagues_, clubs_);
    LeagueFilter->setObjectName(QStringLiteral("LeagueFilter"));
}

void TInwardClearanceForm::buildChooserExtras(QVBoxLayout *layout)
{
    CheckShowRecIn = new QCheckBox(QStringLiteral("Show Record Inactive Only"), this);
    CheckShowRecIn->setObjectName(QStringLiteral("CheckShowRecIn"));
    connect(CheckShowRecIn, &QCheckBox::toggled, this, [this](bool on) { loadMemberList(on); });
    layout->addWidget(CheckShowRecIn);
}

QList<ui::FieldDef> TInwardClearanceForm::otherSideFields()
{
    return {{"DESTINATION", "Destination Club", ui::FieldKind::Lookup,
             ui::Lookup::fromDataSet(clubs_, "CLUB_ID", "CLUBNAME")},
            {"TOFROM", "League From", ui::FieldKind::Lookup, ui::Lookup::fromDataSet(toFromLeagues_, "ID", "NAME")},
            {"TOFROMCLUB", "Club From", ui::FieldKind::Lookup,
             ui::Lookup::fromDataSet(toFromClubs_, "CLUB_ID", "NAME")}};
}

void TInwardClearanceForm::otherLeagueChanged()
{
    loadTransferClubs(toFromClubs_);
}

QString TInwardClearanceForm::otherClubName() const
{
    return shownName(toFromClubs_, "CLUB_ID", "TOFROMCLUB");
}

QString TInwardClearanceForm::otherLeagueName() const
{
    return shownName(toFromLeagues_, "ID", "TOFROM");
}

void TInwardClearanceForm::prepared()
{
    // The clearance now shown may name another league than the one before, so the "Club From"
    // choices are loaded afresh.
    loadTransferClubs(toFromClubs_);
    // Typing a surname starts the search a second after the last key.
    if (!surnameWatched_) {
        // prepared() runs for each opening, so surnameWatched_ keeps the connection from being
        // made more than once. It is set only when the editor was found, which leaves a later
        // opening free to try again. textEdited reports typing only, so filling the field from
        // code starts no search.
        if (auto *edit = qobject_cast<QLineEdit *>(fieldEditor(QStringLiteral("SURNAME")))) {
            connect(edit, &QLineEdit::textEdited, SurnameTimer, qOverload<>(&QTimer::start));
            surnameWatched_ = true;
        }
    }
    lastSurname_.clear();
    const bool decided = !isNew_ && clearance_.value(QStringLiteral("CSTATUS")).toInt() != csPending;
    const bool appeal = isNew_ && appealOf_ != 0;
    // Each opening starts with the clubs of every league.
    if (LeagueFilter && LeagueFilter->currentData().toInt() != 0) {
        LeagueFilter->setCurrentIndex(LeagueFilter->findData(0));
        LoadClubList();
    }
    if (LeagueFilter)
        LeagueFilter->setEnabled(!decided);
    if (QWidget *dest = fieldEditor(QStringLiteral("DESTINATION")))
        dest->setEnabled(!decided && !appeal);
    if (QWidget *league = fieldEditor(QStringLiteral("TOFROM")))
        league->setEnabled(!appeal);
    if (auto *other = bindings_.value(3)) {
        addCommandButton(other, "btnQuickAddLeagueFrom", QStringLiteral("Add/Edit Transfer Leagues"),
                         MainCommand::Associations1Click, toFromLeagues_);
        addCommandButton(other, "btnQuickAddClubFrom", QStringLiteral("Add/Edit Transfer Clubs"),
                         MainCommand::ClubsforClearances1Click, toFromClubs_, [this] {
                             // The right to add is tested before the league, so a user without it
                             // is not told to pick a league first.
                             if (!AllowedWrite(NoArea, wkAdd))
                                 return false;
                             if (clearance_.isNull(QStringLiteral("TOFROM"))) {
                                 ui::dialogs().message(
                                     QStringLiteral("Please select the \"League From\" before adding a new club"),
                                     ui::Icon::Error);
                                 return false;
                             }
                             return true;
                         });
    }
}

void TInwardClearanceForm::memberActivated()
{
    // Any value other than 0 counts as active and gets the warning wording; an empty status
    // converts to 0 and is treated as inactive.
    const bool active = memberList().value(QStringLiteral("RECSTATUS")).toInt() != 0;
    const QString question =
        active ? QStringLiteral("Would you like to select this record active player for an inward clearance? Has this "
                                "player left the league and is now returning?")
               : QStringLiteral("Would you like to select this record inactive player for an inward clearance? The "
                                "player will be made record active when the clearance is processed.");
    // No search runs while a member is taken.
    SurnameTimer->stop();
    // A search firing while the question is open could move the list off the member being asked
    // about, and SelectMember() runs only after the answer.
    if (ui::dialogs().confirm(ApplyTerminology(question), active ? ui::Icon::Warning : ui::Icon::Question))
        SelectMember();
}

} // namespace pennant::members
