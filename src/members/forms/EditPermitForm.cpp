#include "members/forms/EditPermitForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/UserRights.h"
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
    FIBPermitQuery.setSelectSql(QStringLiteral("select p.*, c.Name as Club_Name from Permits p "
                                               "left outer join Clubs c on p.ClubID = c.Club_ID "
                                               "where p.PermitID = :PermitID"));
    FIBPermitQuery.setUpdateTable(QStringLiteral("PERMITS"), {QStringLiteral("PERMITID")});
    FIBPermitQuery.setParam(QStringLiteral("PermitID"), -1);
    registerDataSet(QStringLiteral("FIBPermitQuery"), FIBPermitQuery);
    FIBClubsQuery.setSelectSql(QStringLiteral("select Club_ID, Name from Clubs where Recstatus in (0, 1) order by Name"));
    FIBClubsQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    try {
        FIBPermitQuery.open();
        FIBClubsQuery.open();
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("opening the permit"));
    }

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
    bindings_.reset();
    CancelEditing(FIBPermitQuery);
}

void TEditPermitForm::OpenPermit(int permitId, int playerId)
{
    playerId_ = playerId;
    QString name;
    try {
        FIBClubsQuery.refresh();
        {
            db::Query q(tr_, QStringLiteral("select First_Name || ' ' || Surname from Playraw where Player_ID = ?"));
            q.setParams({playerId});
            q.open();
            if (!q.eof())
                name = q.asString(0);
        }
        FIBPermitQuery.close();
        FIBPermitQuery.setParam(QStringLiteral("PermitID"), permitId);
        FIBPermitQuery.open();
        if (FIBPermitQuery.isEmpty()) {
            // A new permit takes its key now, so that the dialog can show it.
            db::Query key(tr_, QStringLiteral("select gen_id(GEN_PERMITS_ID, 1) from rdb$database"));
            key.open();
            const qint64 id = key.asInt64(0);
            key.close();
            FIBPermitQuery.append();
            FIBPermitQuery.setValue(QStringLiteral("PERMITID"), id);
            FIBPermitQuery.setValue(QStringLiteral("PLAYERID"), playerId);
            FIBPermitQuery.setValue(QStringLiteral("ISACTIVE"), QStringLiteral("T"));
            FIBPermitQuery.setValue(QStringLiteral("STARTDATE"), QDate::currentDate());
            FIBPermitQuery.setValue(QStringLiteral("RECSTATUS"), 1);
        } else {
            FIBPermitQuery.edit();
        }
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("opening the permit"));
    }
    id_->setText(FIBPermitQuery.value(QStringLiteral("PERMITID")).toString());
    player_->setText(QStringLiteral("Permit Player: ") + name);
}

void TEditPermitForm::OKBtnClick()
{
    // A new permit adds a row; a stored one is changed.
    if (IsEditing(FIBPermitQuery)
        && !Allowed(FIBPermitQuery.state() == db::DataSetState::Insert ? CheckAddRight : CheckEditRight))
        return;
    if (const QString problem = bindings_->submit(); !problem.isEmpty()) {
        ShowErrorMessage(problem);
        return;
    }
    try {
        if (FIBPermitQuery.isNull(QStringLiteral("ENDDATE")))
            throw EPYCException(QStringLiteral("The end date of the permit must be specified"));
        db::Query q(tr_, QStringLiteral("select count(Player_ID) from MemberClubs "
                                        "where Player_ID = ? and Club_ID = ? and Recstatus = 1"));
        q.setParams({FIBPermitQuery.value(QStringLiteral("PLAYERID")), FIBPermitQuery.value(QStringLiteral("CLUBID"))});
        q.open();
        if (!q.eof() && q.asInt(0) > 0)
            throw EPYCException(QStringLiteral("The member belongs to this club, and so cannot be assigned on permit"));
        q.close();
        if (IsEditing(FIBPermitQuery))
            FIBPermitQuery.post();
    } catch (const std::exception &e) {
        ShowDialogFailure(e, QStringLiteral("updating permit data"));
        return;
    }
    done(1);
}

void TEditPermitForm::CancelBtnClick()
{
    CancelEditing(FIBPermitQuery);
    done(2);
}

void TEditPermitForm::reject() { CancelBtnClick(); }

} // namespace pennant
