/*
 * Edits one PERMITS row inside a transaction handed in by the caller, which is neither committed
 * nor rolled back here. OpenPermit loads the row or starts a new one, the bindings carry values
 * between it and the editors, and OKBtnClick checks and posts it. Cancel, reject and the
 * destructor all drop an edit that was not posted. OpenPermit has to run before the dialog is
 * shown, because the constructor merely opens the query without a permit.
 */
#include "members/forms/EditPermitForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "members/Contracts.h"
#include "members/MemberClubs.h"
#include "members/forms/MemberDialogParts.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant {

TEditPermitForm::TEditPermitForm(db::Transaction &tr, QWidget *parent)
    : Form(parent), tr_(tr), FIBPermitQuery(tr), FIBClubsQuery(tr)
{
    setObjectName(QStringLiteral("EditPermitForm"));
    setWindowTitle(QStringLiteral("Permit Administration"));
    FIBPermitQuery.setName(QStringLiteral("FIBPermitQuery"));
    FIBPermitQuery.setSelectSql(PermitRecordSql());
    FIBPermitQuery.setUpdateTable(QStringLiteral("PERMITS"), {QStringLiteral("PERMITID")});
    // No permit is asked for yet: -1 is the id that stands for a new permit, so the query opens
    // without a row and the bindings below have its fields to attach to.
    FIBPermitQuery.setParam(QStringLiteral("PermitID"), -1);
    registerDataSet(QStringLiteral("FIBPermitQuery"), FIBPermitQuery);
    FIBClubsQuery.setSelectSql(PermitClubChoicesSql());
    FIBClubsQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    RunCommand(QStringLiteral("opening the permit"), [&] {
        FIBPermitQuery.open();
        FIBClubsQuery.open();
    });

    auto *main = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    id_ = new QLabel(this);
    id_->setObjectName(QStringLiteral("lblPermitID"));
    player_ = new QLabel(this);
    player_->setObjectName(QStringLiteral("lblPermitPlayer"));
    head->addWidget(new QLabel(QStringLiteral("Permit ID:"), this), 0, 0);
    head->addWidget(id_, 0, 1);
    head->addWidget(player_, 1, 0, 1, 2);
    main->addLayout(head);
    using ui::FieldKind;
    bindings_ = std::make_unique<ui::FieldBindings>(
        FIBPermitQuery,
        QList<ui::FieldDef>{{"CLUBID", "Permit Club", FieldKind::Lookup,
                             ui::Lookup::fromDataSet(FIBClubsQuery, QStringLiteral("CLUB_ID"), QStringLiteral("NAME"))},
                            {"DESCRIPTION", "Description", FieldKind::Text},
                            {"STARTDATE", "Start Date", FieldKind::Date},
                            {"ENDDATE", "End Date", FieldKind::Date}},
        this);
    main->addWidget(bindings_->panel());
    main->addStretch();
    const DialogButtons b = AddDialogButtons(this, main, [this] { OKBtnClick(); }, [this] { CancelBtnClick(); });
    ok_ = b.ok;
    cancel_ = b.cancel;
    resize(429, 302);
}

TEditPermitForm::~TEditPermitForm()
{
    // The editors let go of the dataset before its edit is cancelled, so no binding reacts to a
    // row that is being dropped.
    bindings_.reset();
    CancelEditing(FIBPermitQuery);
}

// Edits the stored permit when the query finds one, else appends a row. An id of -1 finds none and
// so leads to a new permit. The club choices are read again on each call, so a dialog opened twice
// offers the current ones.
void TEditPermitForm::OpenPermit(int permitId, int playerId)
{
    playerId_ = playerId;
    QString name;
    RunCommand(QStringLiteral("opening the permit"), [&] {
        FIBClubsQuery.refresh();
        name = ContractPlayerName(tr_, playerId).toString();
        FIBPermitQuery.close();
        FIBPermitQuery.setParam(QStringLiteral("PermitID"), permitId);
        FIBPermitQuery.open();
        if (FIBPermitQuery.isEmpty()) {
            // A new permit takes its key now, so that the dialog can show it.
            const qint64 id = db::nextGeneratorValue(tr_, QStringLiteral("GEN_PERMITS_ID"));
            FIBPermitQuery.append();
            FIBPermitQuery.setValue(QStringLiteral("PERMITID"), id);
            FIBPermitQuery.setValue(QStringLiteral("PLAYERID"), playerId);
            FIBPermitQuery.setValue(QStringLiteral("ISACTIVE"), QStringLiteral("T"));
            FIBPermitQuery.setValue(QStringLiteral("STARTDATE"), QDate::currentDate());
            FIBPermitQuery.setValue(QStringLiteral("RECSTATUS"), 1);
        } else {
            // A stored row enters edit state at once, so posting and cancelling work on it just as
            // they do on a new row.
            FIBPermitQuery.edit();
        }
    });
    id_->setText(FIBPermitQuery.value(QStringLiteral("PERMITID")).toString());
    player_->setText(QStringLiteral("Permit Player: ") + name);
}

// Works in stages, and a failure in one leaves the dialog open: the right to write, the problems
// submit reports, the rules on the row, then the post. submit comes before the rules because they
// read the dataset and not the editors.
void TEditPermitForm::OKBtnClick()
{
    // A new permit adds a row; a stored one is changed.
    if (IsEditing(FIBPermitQuery)
        && !AllowedWrite(NoArea, FIBPermitQuery.state() == db::DataSetState::Insert ? wkAdd : wkEdit))
        return;
    if (const QString problem = bindings_->submit(); !problem.isEmpty()) {
        ShowErrorMessage(problem);
        return;
    }
    if (!RunCommand(EveryFailureIn(QStringLiteral("updating permit data")), [&] {
            if (FIBPermitQuery.isNull(QStringLiteral("ENDDATE")))
                throw EPYCException(QStringLiteral("The end date of the permit must be specified"));
            if (CountMemberClubRows(tr_, FIBPermitQuery.value(QStringLiteral("PLAYERID")),
                                    FIBPermitQuery.value(QStringLiteral("CLUBID")), MemberClubRows::Current) > 0)
                throw EPYCException(
                    QStringLiteral("The member belongs to this club, and so cannot be assigned on permit"));
            if (IsEditing(FIBPermitQuery))
                FIBPermitQuery.post();
        }))
        return;
    done(1);
}

void TEditPermitForm::CancelBtnClick()
{
    CancelEditing(FIBPermitQuery);
    // The result 2 differs from the 1 that OK gives, so the caller can tell the two apart.
    done(2);
}

void TEditPermitForm::reject() { CancelBtnClick(); }

} // namespace pennant
