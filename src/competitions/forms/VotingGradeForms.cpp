/*
 * Builds two list windows, voting systems and grades, on the shared list-edit form, plus the
 * dialog that edits one voting system. Each list reads its rows read-only, describes columns and
 * wording in a ListEditDef, hangs its own open and delete steps on the editor and then calls
 * build. Adding and editing share one path: the open step settles a key, runs a modal dialog on it
 * and returns the key. The voting system dialog works on a data set of its own; Close writes its
 * row, Cancel drops it.
 */
#include "competitions/forms/VotingGradeForms.h"

#include "core/CommandWindowRights.h"
#include "core/Rights.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/KeyAllocation.h>
#include <core/SqlHelpers.h>
#include <shell/forms/DataSetSaving.h>
#include <core/Terminology.h>
#include <core/UserRights.h>
#include <organisation/forms/GradesForm.h>
#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/FieldBindings.h>

#include <platform/settings/SettingsStore.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::competitions {

using ui::dialogs;
using ui::FieldKind;
using ui::Icon;

namespace {

// The key is fetched before the dialog opens, because the dialog needs it to find or create its
// row; a dialog that is then cancelled has still asked for one.
int newKey(const QString &code)
{
    return NextTableID(code, true).toInt();
}

} // namespace

// --- voting systems -------------------------------------------------------------------------------

TEditVoteSysForm::TEditVoteSysForm(db::Connection &conn, QWidget *parent)
    : ListEditForm(list_, parent), conn_(conn), list_(conn, db::TransactionOptions::readOnlyCommitted())
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::VotingSystems1Click));
    setObjectName(QStringLiteral("EditVoteSysForm"));
    setWindowTitle(QStringLiteral("Voting System Administration"));
    list_.setName(QStringLiteral("VoteSysQuery"));
    list_.setUpdateMode(db::UpdateMode::ReadOnly);
    list_.setSelectSql(VotingSystemListStatement());
    // The result of the command is not looked at, so the window is built even when the rows could
    // not be read.
    RunCommand(QStringLiteral("reading the list"), [this] { OpenDataSet(list_); });
    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("VoteSysQuery");
    def.grid = {{"ID", "ID", FieldKind::Number},
                {"NAME", "Name"},
                {"NUMBER_OF_VOTES", "Number of Votes", FieldKind::Number},
                {"METHOD", "Method"}};
    def.keepGridLayout = false;
    def.keyField = QStringLiteral("ID");
    def.countNoun = QStringLiteral("voting systems");
    def.deleteQuestion = ApplyTerminology(QStringLiteral("Are you sure you want to delete this voting system?"));
    def.deletePhrase = QStringLiteral("deleting voting system information");
    def.rights = ListWriteRights();
    editor().openRecord = [this](bool adding) { return openVoteSys(adding); };
    // The key is read from the list's current row when the deletion runs, not when the window is
    // built.
    editor().removeCurrent = [this] { DeleteVotingSystem(conn_, list_.value(QStringLiteral("ID")).toInt()); };
    build(def);
    move(0, 0);
}

TEditVoteSysForm::~TEditVoteSysForm() = default;

// Returns the key whether the dialog was closed or cancelled, so after a cancelled addition the
// list form receives a key that has no row.
QVariant TEditVoteSysForm::openVoteSys(bool adding)
{
    const int id = adding ? newKey(QStringLiteral("Vote_Systems")) : list_.value(QStringLiteral("ID")).toInt();
    TVoteSysForm form(conn_, id, adding, this);
    form.exec();
    return id;
}

TVoteSysForm::TVoteSysForm(db::Connection &conn, int id, bool append, QWidget *parent)
    : Form(parent), voteSys_(conn)
{
    // The dialog declares the same command as the list window that opens it, so both work under
    // one set of rights.
    ui::declareCommand(this, CommandWindowRights(MainCommand::VotingSystems1Click));
    setObjectName(QStringLiteral("VoteSysForm"));
    setWindowTitle(QStringLiteral("Voting System Administration"));
    voteSys_.setName(QStringLiteral("VoteSysQuery"));
    voteSys_.setSelectSql(VotingSystemStatement());
    voteSys_.setUpdateTable(QStringLiteral("VOTESYS"), {QStringLiteral("ID")});
    voteSys_.setParam(QStringLiteral("ID"), id);
    OpenDataSet(voteSys_);
    // Editing a row that is no longer there turns into adding it. If system 12 was deleted after
    // the list was read, the select finds nothing and a new row with ID 12 is started.
    if (append || voteSys_.isEmpty()) {
        voteSys_.append();
        voteSys_.setValue(QStringLiteral("ID"), id);
    } else {
        voteSys_.edit();
    }
    auto *top = new QVBoxLayout(this);
    ui::FieldDef idField("ID", "ID:", FieldKind::Number);
    // ID is the key by which the row is written back to VOTESYS, so it is shown but cannot be
    // typed over.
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
        // Qt makes the push buttons of a dialog auto-default, so Enter in a field would otherwise
        // press one of them.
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
    // The bindings refer to the data set and therefore go before it is closed. A destructor must
    // not throw, so a failing close is swallowed.
    fields_.reset();
    try {
        voteSys_.close();
    } catch (...) {
    }
}

QWidget *TVoteSysForm::editor(const QString &field) const { return fields_->editor(field); }

bool TVoteSysForm::Save()
{
    // Moves what the editors hold into the row first; without this step the last typed values
    // would not be written. A problem text ends the save, and the false result keeps the dialog
    // open.
    if (const QString problem = fields_->submit(); !problem.isEmpty()) {
        dialogs().message(problem, Icon::Error);
        return false;
    }
    return SaveDataSet(voteSys_, QStringLiteral("saving voting system data"), true);
}

void TVoteSysForm::CancelClick()
{
    // A database error while dropping the row must not keep the user in the dialog, so it is
    // ignored and the dialog is rejected either way.
    try {
        voteSys_.cancel();
        voteSys_.close();
    } catch (const db::DbError &) {
    }
    reject();
}

// --- grades ----------------------------------------------------------------------------------------

TEditGradeForm::TEditGradeForm(db::Connection &conn, QWidget *parent)
    : ListEditForm(list_, parent), conn_(conn), list_(conn, db::TransactionOptions::readOnlyCommitted())
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::Grades1Click));
    setObjectName(QStringLiteral("EditGradeForm"));
    setWindowTitle(QStringLiteral("Grades Administration"));
    list_.setName(QStringLiteral("FIBGradeQuery"));
    list_.setUpdateMode(db::UpdateMode::ReadOnly);
    list_.setSelectSql(GradeListStatement());
    RunCommand(QStringLiteral("reading the list"), [this] { OpenDataSet(list_); });
    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("FIBGradeQuery");
    def.grid = {{"GRADE_ID", "Grade ID", FieldKind::Number},
                {"NAME", "Grade Name"},
                {"SHORT_NAME", "Short Name"},
                {"DIVISION", "Division"},
                {"LEVELNAME", "Level"},
                {"MATCHDURATION", "Match Duration", FieldKind::Number},
                {"LOYALTYPTS", "Loyalty Points", FieldKind::Number}};
    // This list keeps its grid layout under a key and name of its own, where the voting system
    // list turns layout keeping off.
    def.gridKey = ProductKey + QStringLiteral("\\v7\\EditGradeFormGrid");
    def.gridLayoutName = QStringLiteral("Edit Grade Grid Layout");
    def.keyField = QStringLiteral("GRADE_ID");
    def.countNoun = QStringLiteral("grades");
    def.searchFields = {QStringLiteral("NAME")};
    def.deletePhrase = QStringLiteral("deleting grade data");
    def.rights = ListWriteRights();
    editor().openRecord = [this](bool adding) { return openGrade(adding); };
    // Asks its own question in place of the deleteQuestion text that the voting system list sets.
    // Only Yes lets the deletion go on; No and Cancel both keep the grade.
    editor().beforeDelete = [] {
        return dialogs().askYesNoCancel(ApplyTerminology(QStringLiteral("Are you sure you want to delete this grade?")),
                                        Icon::Warning)
            == ui::Button::Yes;
    };
    editor().removeCurrent = [this] { DeleteGrade(conn_, list_.value(QStringLiteral("GRADE_ID")).toInt()); };
    build(def);
}

TEditGradeForm::~TEditGradeForm() = default;

void TEditGradeForm::RefreshGradeQuery()
{
    // Hands over the current grade's key so that the reload can return to that row; with a closed
    // list there is no current row and an empty value is passed.
    editor().reload(list_.isOpen() ? list_.value(QStringLiteral("GRADE_ID")) : QVariant());
}

QVariant TEditGradeForm::openGrade(bool adding)
{
    const int id = adding ? newKey(QStringLiteral("Grades")) : list_.value(QStringLiteral("GRADE_ID")).toInt();
    organisation::TGradesForm form(conn_, this);
    // The grade dialog is told its key in a separate step, which has to come before exec; the same
    // call serves a new key and an existing one.
    form.OpenFormWith(id);
    form.exec();
    return id;
}

void OpenGrades(db::Connection &conn, QWidget *parent)
{
    TEditGradeForm form(conn, parent);
    form.exec();
}

void OpenVotingSystems(db::Connection &conn, QWidget *parent)
{
    TEditVoteSysForm form(conn, parent);
    form.exec();
}

} // namespace pennant::competitions
