#include "competitions/forms/VotingGradeForms.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/KeyAllocation.h>
#include <core/SqlHelpers.h>
#include <core/Terminology.h>
#include <core/UserRights.h>
#include <organisation/forms/GradesForm.h>
#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/FieldBindings.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::competitions {

using ui::dialogs;
using ui::FieldKind;
using ui::Icon;

namespace {

int newKey(const QString &code)
{
    bool ok = false;
    const int id = NextTableID(code, true).toInt(&ok);
    if (!ok || id <= 0)
        throw EPYCException(QStringLiteral("A new key could not be drawn from \"%1\".").arg(code));
    return id;
}

} // namespace

// --- voting systems -------------------------------------------------------------------------------

TEditVoteSysForm::TEditVoteSysForm(db::Connection &conn, QWidget *parent)
    : TSetupListForm(conn, QStringLiteral("voting systems"), parent)
{
    setObjectName(QStringLiteral("EditVoteSysForm"));
    setWindowTitle(QStringLiteral("Voting System Administration"));
    list_.setName(QStringLiteral("VoteSysQuery"));
    registerDataSet(QStringLiteral("VoteSysQuery"), list_);
    setColumns({{"ID", "ID", FieldKind::Number},
                {"NAME", "Name"},
                {"NUMBER_OF_VOTES", "Number of Votes", FieldKind::Number},
                {"METHOD", "Method"}});
    connect(btnAdd, &QPushButton::clicked, this, [this] { run({}, [this] { AddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { run({}, [this] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { run({}, [this] { DeleteClick(); }); });
    reread();
    move(0, 0);
}

TEditVoteSysForm::~TEditVoteSysForm() = default;

void TEditVoteSysForm::openList()
{
    list_.setSelectSql(QStringLiteral("select * from VOTESYS order by ID ASC"));
    OpenDataSet(list_);
}

void TEditVoteSysForm::AddClick()
{
    CheckAddRight();
    const int id = newKey(QStringLiteral("Vote_Systems"));
    {
        TVoteSysForm form(conn_, id, true, this);
        form.exec();
    }
    reread(QStringLiteral("ID"), id);
}

void TEditVoteSysForm::EditClick()
{
    const QVariant id = currentValue(QStringLiteral("ID"));
    if (!id.isValid())
        return;
    CheckEditRight();
    {
        TVoteSysForm form(conn_, id.toInt(), false, this);
        form.exec();
    }
    reread(QStringLiteral("ID"), id);
}

void TEditVoteSysForm::DeleteClick()
{
    const QVariant id = currentValue(QStringLiteral("ID"));
    if (!id.isValid())
        return;
    CheckDeleteRight();
    if (!dialogs().confirm(ApplyTerminology(QStringLiteral("Are you sure you want to delete this voting system?")),
                           Icon::Warning))
        return;
    run(QStringLiteral("deleting voting system information"), [&] { DeleteVotingSystem(conn_, id.toInt()); });
    reread();
}

TVoteSysForm::TVoteSysForm(db::Connection &conn, int id, bool append, QWidget *parent)
    : Form(parent), voteSys_(conn)
{
    setObjectName(QStringLiteral("VoteSysForm"));
    setWindowTitle(QStringLiteral("Voting System Administration"));
    voteSys_.setName(QStringLiteral("VoteSysQuery"));
    voteSys_.setSelectSql(QStringLiteral("select * from VOTESYS where ID=:ID"));
    voteSys_.setUpdateTable(QStringLiteral("VOTESYS"), {QStringLiteral("ID")});
    voteSys_.setParam(QStringLiteral("ID"), id);
    OpenDataSet(voteSys_);
    if (append || voteSys_.isEmpty()) {
        voteSys_.append();
        voteSys_.setValue(QStringLiteral("ID"), id);
    } else {
        voteSys_.edit();
    }
    auto *top = new QVBoxLayout(this);
    ui::FieldDef idField("ID", "ID:", FieldKind::Number);
    idField.readOnly = ui::ReadOnlyRule::ReadOnly;
    fields_ = std::make_unique<ui::FieldBindings>(
        voteSys_, QList<ui::FieldDef>{idField, {"NAME", "Name:"}, {"NUMBER_OF_VOTES", "Votes allocated:", FieldKind::Number},
                                      {"METHOD", "Method"}},
        this);
    top->addWidget(fields_->panel());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    for (QPushButton *b : {close, cancel, help}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(help, &QPushButton::clicked, this, [this] { helpRequested(); });
    if (QWidget *name = editor(QStringLiteral("NAME")))
        name->setFocus();
}

TVoteSysForm::~TVoteSysForm()
{
    fields_.reset();
    try {
        voteSys_.close();
    } catch (...) {
    }
}

QWidget *TVoteSysForm::editor(const QString &field) const { return fields_->editor(field); }

bool TVoteSysForm::Save()
{
    if (const QString problem = fields_->submit(); !problem.isEmpty()) {
        dialogs().message(problem, Icon::Error);
        return false;
    }
    return PostAndCommit(voteSys_, QStringLiteral("saving voting system data"), true);
}

void TVoteSysForm::CancelClick()
{
    try {
        voteSys_.cancel();
        voteSys_.close();
    } catch (const db::DbError &) {
    }
    reject();
}

// --- grades ----------------------------------------------------------------------------------------

TEditGradeForm::TEditGradeForm(db::Connection &conn, QWidget *parent)
    : TSetupListForm(conn, QStringLiteral("grades"), parent)
{
    setObjectName(QStringLiteral("EditGradeForm"));
    setWindowTitle(QStringLiteral("Grades Administration"));
    list_.setName(QStringLiteral("FIBGradeQuery"));
    registerDataSet(QStringLiteral("FIBGradeQuery"), list_);
    addSearchBox(QStringLiteral("NAME"));
    setGridLayout(QStringLiteral("EditGradeFormGrid"), QStringLiteral("Edit Grade Grid Layout"));
    setColumns({{"GRADE_ID", "Grade ID", FieldKind::Number},
                {"NAME", "Grade Name"},
                {"SHORT_NAME", "Short Name"},
                {"DIVISION", "Division"},
                {"LEVELNAME", "Level"},
                {"MATCHDURATION", "Match Duration", FieldKind::Number},
                {"LOYALTYPTS", "Loyalty Points", FieldKind::Number}});
    connect(btnAdd, &QPushButton::clicked, this, [this] { run({}, [this] { AddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { run({}, [this] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { run({}, [this] { DeleteClick(); }); });
    RefreshGradeQuery();
}

TEditGradeForm::~TEditGradeForm() = default;

void TEditGradeForm::openList()
{
    list_.setSelectSql(GradeListStatement());
    OpenDataSet(list_);
}

void TEditGradeForm::RefreshGradeQuery()
{
    reread(QStringLiteral("GRADE_ID"), currentValue(QStringLiteral("GRADE_ID")));
}

void TEditGradeForm::AddClick()
{
    CheckAddRight();
    const int id = newKey(QStringLiteral("Grades"));
    {
        organisation::TGradesForm form(conn_, this);
        form.OpenFormWith(id);
        form.exec();
    }
    reread(QStringLiteral("GRADE_ID"), id);
}

void TEditGradeForm::EditClick()
{
    const QVariant id = currentValue(QStringLiteral("GRADE_ID"));
    if (!id.isValid())
        return;
    CheckEditRight();
    {
        organisation::TGradesForm form(conn_, this);
        form.OpenFormWith(id.toInt());
        form.exec();
    }
    reread(QStringLiteral("GRADE_ID"), id);
}

void TEditGradeForm::DeleteClick()
{
    const QVariant id = currentValue(QStringLiteral("GRADE_ID"));
    if (!id.isValid())
        return;
    CheckDeleteRight();
    if (dialogs().askYesNoCancel(ApplyTerminology(QStringLiteral("Are you sure you want to delete this grade?")),
                                 Icon::Warning)
        != ui::Button::Yes)
        return;
    run(QStringLiteral("deleting grade data"), [&] { DeleteGrade(conn_, id.toInt()); });
    reread(QStringLiteral("GRADE_ID"), currentValue(QStringLiteral("GRADE_ID")));
}

} // namespace pennant::competitions
