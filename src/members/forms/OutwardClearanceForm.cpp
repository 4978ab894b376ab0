/*
 * Adds the outward side to the general clearance window: a surname search over the member list,
 * and the league and club a member leaves for. The base class calls the overrides here to build
 * the chooser, to get the extra fields and to finish a record it has prepared. The club list
 * depends on the league, so it is loaded again whenever the league changes or another record is
 * prepared.
 */
#include "members/forms/OutwardClearanceForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "members/Clearances.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/FieldBindings.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pennant::members {

// The leagues are loaded once here, while the clubs wait for prepared, since they need a clearance
// with its league.
TOutwardClearanceForm::TOutwardClearanceForm(db::Connection &conn, QWidget *parent)
    : TClearanceForm(conn, ctOutward, parent), toFromLeagues_(conn, db::TransactionOptions::readOnlyCommitted()),
      toFromClubs_(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("OutwardClearanceForm"));
    setWindowTitle(QStringLiteral("Outward Clearance Administration"));
    for (db::DataSet *ds : {&toFromLeagues_, &toFromClubs_})
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
    loadTransferLeagues(toFromLeagues_);
    registerDataSet(QStringLiteral("FIBToFromLeaguesQuery"), toFromLeagues_);
    registerDataSet(QStringLiteral("FIBToFromClubQuery"), toFromClubs_);
}

void TOutwardClearanceForm::buildChooserExtras(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Search:"), this));
    SearchBox = new QLineEdit(this);
    SearchBox->setObjectName(QStringLiteral("SearchBox"));
    row->addWidget(SearchBox, 1);
    row->addWidget(new QLabel(QStringLiteral("Available Members"), this));
    layout->addLayout(row);
    connect(SearchBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Every surname starts with an empty text, so clearing the box would otherwise jump to the
        // first member.
        if (text.isEmpty() || !memberList().isOpen())
            return;
        for (int r = 0; r < memberList().recordCount(); ++r)
            if (memberList()
                    .value(r, memberList().fieldIndex(QStringLiteral("SURNAME")))
                    .toString()
                    .startsWith(text, Qt::CaseInsensitive)) {
                // Rows count from 0 but record numbers from 1. With Adams, Smith and Smythe in the
                // list, "sm" first matches at r = 1, so record 2 becomes current and the search
                // stops there.
                memberList().setRecNo(r + 1);
                if (MemberGrid)
                    MemberGrid->selectCurrentRow();
                break;
            }
    });
    connect(SearchBox, &QLineEdit::returnPressed, this, [this] { SelectMember(); });
}

// The first name in each lookup is the key stored in the clearance, the second the text shown.
// otherLeagueName and otherClubName use the same key and field pairs, so a change here must be
// made there too.
QList<ui::FieldDef> TOutwardClearanceForm::otherSideFields()
{
    return {{"TOFROM", "League to", ui::FieldKind::Lookup, ui::Lookup::fromDataSet(toFromLeagues_, "ID", "NAME")},
            {"TOFROMCLUB", "Club to", ui::FieldKind::Lookup, ui::Lookup::fromDataSet(toFromClubs_, "CLUB_ID", "NAME")}};
}

void TOutwardClearanceForm::otherLeagueChanged()
{
    loadTransferClubs(toFromClubs_);
}

QString TOutwardClearanceForm::otherClubName() const
{
    return shownName(toFromClubs_, "CLUB_ID", "TOFROMCLUB");
}

QString TOutwardClearanceForm::otherLeagueName() const
{
    return shownName(toFromLeagues_, "ID", "TOFROM");
}

void TOutwardClearanceForm::prepared()
{
    // Brings the club list in line with the league of the record just prepared, which may differ
    // from that of the record before.
    loadTransferClubs(toFromClubs_);
    // The league is locked only for a new clearance that appeals against another one: isNew_ with
    // appealOf_ 7 disables it, while appealOf_ 0 or an existing record leaves it open.
    if (QWidget *league = fieldEditor(QStringLiteral("TOFROM")))
        league->setEnabled(!(isNew_ && appealOf_ != 0));
    // value gives null when there is no entry 3, and the buttons are then left out.
    if (auto *other = bindings_.value(3)) {
        addCommandButton(other, "btnQuickaddLeague", QStringLiteral("Add/Edit Transfer Leagues"),
                         MainCommand::Associations1Click, toFromLeagues_);
        addCommandButton(other, "btnQuickAddClub", QStringLiteral("Add/Edit Transfer Clubs"),
                         MainCommand::ClubsforClearances1Click, toFromClubs_, [this] {
                             // Runs before the command and stops it by returning false. A new club
                             // belongs to a league, so one must be chosen first.
                             if (!AllowedWrite(NoArea, wkAdd))
                                 return false;
                             if (clearance_.isNull(QStringLiteral("TOFROM"))) {
                                 ui::dialogs().message(
                                     QStringLiteral("Please select the \"League To\" before adding a new club"),
                                     ui::Icon::Error);
                                 return false;
                             }
                             return true;
                         });
    }
    // A new clearance starts with finding the member, so typing goes straight to the search.
    if (SearchBox && isNew_)
        SearchBox->setFocus();
}

} // namespace pennant::members
