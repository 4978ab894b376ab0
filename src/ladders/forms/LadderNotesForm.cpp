#include "ladders/forms/LadderNotesForm.h"

#include "core/ErrorBox.h"
#include "core/UserRights.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/RoundDates.h"
#include "platform/ui/FieldBindings.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant {

using ui::FieldDef;
using ui::FieldKind;

TLadderNotesForm::TLadderNotesForm(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), FIBNotes(conn), conn_(conn)
{
    setObjectName(QStringLiteral("LadderNotesForm"));
    setWindowTitle(QStringLiteral("Edit Ladder Notes"));
    registerDataSet(QStringLiteral("FIBNotes"), FIBNotes);
    FIBNotes.setSelectSql(QStringLiteral("Select l.*,c.Ladder_Name as CompName,g.GroupName\nfrom LadderNotes l\n"
                                         "join Comp c on l.CompID=c.Comp_ID\n"
                                         "left outer join CompGroups g on (l.GroupNo=g.GroupNo) and (l.CompID=g.CompID)\n"
                                         "where l.CompID=:CompID\nand l.RoundNo=:RoundNo\nand l.GroupNo=:GroupNo"));
    FIBNotes.setUpdateTable(QStringLiteral("LADDERNOTES"),
                            {QStringLiteral("COMPID"), QStringLiteral("ROUNDNO"), QStringLiteral("GROUPNO")});
    FIBNotes.setParam(QStringLiteral("CompID"), 0);
    FIBNotes.setParam(QStringLiteral("RoundNo"), 0);
    FIBNotes.setParam(QStringLiteral("GroupNo"), 0);
    FIBNotes.open();
    Fields = new ui::FieldBindings(
        FIBNotes,
        {{"COMPNAME", "Competition :", FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
         {"ROUNDNO", "Round:", FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
         {"GROUPNAME", "Pool:", FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
         {"NOTES", "Notes (for printing on ladder reports and uploading to the Web)"}},
        this);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Fields->panel());
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    resize(520, 360);
}

TLadderNotesForm::~TLadderNotesForm()
{
    if (FIBNotes.transaction().isActive())
        FIBNotes.transaction().rollback();
}

void TLadderNotesForm::OpenFormWith(int compId, int roundNo, int groupNo)
{
    FIBNotes.close();
    FIBNotes.setParam(QStringLiteral("CompID"), compId);
    FIBNotes.setParam(QStringLiteral("RoundNo"), roundNo);
    FIBNotes.setParam(QStringLiteral("GroupNo"), groupNo);
    FIBNotes.open();
    if (!FIBNotes.isEmpty()) {
        FIBNotes.edit();
        return;
    }
    FIBNotes.append();
    FIBNotes.setValue(QStringLiteral("COMPID"), compId);
    FIBNotes.setValue(QStringLiteral("ROUNDNO"), roundNo);
    FIBNotes.setValue(QStringLiteral("GROUPNO"), groupNo);
    FIBNotes.setValue(QStringLiteral("COMPNAME"),
                      fixtures::GetCompFieldValue(conn_, compId, QStringLiteral("Ladder_Name")).toString());
    FIBNotes.setValue(QStringLiteral("GROUPNAME"), fixtures::GetGroupName(conn_, compId, groupNo));
}

bool TLadderNotesForm::OkClick()
{
    // The round's first note adds a row; a stored one is changed.
    if (!Allowed(FIBNotes.state() == db::DataSetState::Insert ? CheckAddRight : CheckEditRight))
        return false;
    try {
        if (const QString problem = Fields->submit(); !problem.isEmpty())
            throw db::DbError(problem);
        if (FIBNotes.state() == db::DataSetState::Edit || FIBNotes.state() == db::DataSetState::Insert)
            FIBNotes.post();
        FIBNotes.transaction().commit();
    } catch (const db::DbError &e) {
        if (FIBNotes.transaction().isActive())
            FIBNotes.transaction().rollbackRetaining();
        ShowErrorMessage(e.message(), QStringLiteral("updating ladder notes"));
        return false;
    }
    accept();
    return true;
}

void TLadderNotesForm::CancelClick()
{
    if (FIBNotes.state() == db::DataSetState::Edit || FIBNotes.state() == db::DataSetState::Insert)
        FIBNotes.cancel();
    if (FIBNotes.transaction().isActive())
        FIBNotes.transaction().rollback();
    reject();
}

} // namespace pennant
