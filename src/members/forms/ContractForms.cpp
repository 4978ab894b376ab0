/*
 * Lets a user keep contract templates and members' contracts, each with pay levels by competition
 * level, in three windows that open one from another. The template list opens the contract dialog,
 * and that dialog opens the level dialog on its own transaction, so a level posted there lasts
 * only if the contract is saved as well. The contract dialog either owns its transaction and
 * commits it, or works in a caller's transaction behind a savepoint and leaves the commit to the
 * caller. A dialog must be opened on its row (OpenContract, OpenContractLevel) before exec,
 * because the constructors read with placeholder keys. The list can also apply a template to
 * chosen members, or serve as a picker that returns one template.
 */
#include "members/forms/ContractForms.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "ladders/PlayerContracts.h"
#include "members/Contracts.h"
#include "reports/forms/ParamExpertForm.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/settings/SettingsStore.h>
#include <platform/ui/GridLayout.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

namespace pennant {

namespace {

// The template list keeps a separate layout for each of its two grids: the first key goes to the
// list editor in def.gridKey, the second is used by showEvent and done for the levels grid. A
// layout saved under one text is not found again if that text changes.
const QString kTemplateGridKey = ProductKey + QStringLiteral("\\v7\\EditContractTemplateFormGrid");
const QString kDetailsGridKey = ProductKey + QStringLiteral("\\v7\\EditContractDetailsFormGrid");

// Record numbers count from 1, so 0 on an open data set means there is no current row to read.
bool HasRow(const db::DataSet &ds) { return ds.isOpen() && ds.recNo() > 0; }

// The parameter is set while the data set is closed, and the open then reads with the new value.
// If the open fails, the data set stays closed, which is why callers test isOpen before counting
// rows.
void OpenWith(db::DataSet &ds, const QString &param, const QVariant &value)
{
    ds.close();
    ds.setParam(param, value);
    ds.open();
}

} // namespace

// Shared by the levels grid of the contract dialog and the one in the template list, so a change
// here shows in both. The field names must match columns of ContractLevelsSql, which feeds both
// grids. Each game range is one column here, while the level dialog edits its start and end
// separately.
QList<ui::FieldDef> ContractLevelColumns()
{
    return {{"LEVELNAME", "Competition Level"}, {"BASEGAMES", "Base Games"}, {"GAMERANGE1", "Game Range 1"},
            {"WINPAY1", "Win Pay 1", ui::FieldKind::Number, {}, 2}, {"LOSSPAY1", "Loss Pay 1", ui::FieldKind::Number, {}, 2},
            {"GAMERANGE2", "Game Range 2"}, {"WINPAY2", "Win Pay 2", ui::FieldKind::Number, {}, 2},
            {"LOSSPAY2", "Loss Pay 2", ui::FieldKind::Number, {}, 2}, {"GAMERANGE3", "Game Range 3"},
            {"WINPAY3", "Win Pay 3", ui::FieldKind::Number, {}, 2}, {"LOSSPAY3", "Loss Pay 3", ui::FieldKind::Number, {}, 2}};
}

// ------------------------------------------------------------------ the level dialog

TContractLevelForm::TContractLevelForm(db::Transaction &tr, QWidget *parent)
    : RecordDialog(parent), tr_(tr), FIBContractLevelQuery(tr), FIBLevelsQuery(tr)
{
    setObjectName(QStringLiteral("ContractLevelForm"));
    setWindowTitle(QStringLiteral("Contract Level Information"));
    setSavePhrase(QStringLiteral("updating contract details"));
    FIBContractLevelQuery.setName(QStringLiteral("FIBContractLevelQuery"));
    FIBContractLevelQuery.setSelectSql(ContractLevelSql());
    // A level row is identified by contract and level number together, so one contract can hold
    // many levels but each level once.
    FIBContractLevelQuery.setUpdateTable(QStringLiteral("CONTRACTDETAILS"),
                                         {QStringLiteral("CONTRACT_ID"), QStringLiteral("LEVELNO")});
    // Opened with -1 for both keys so that the data set is already open when the editors are bound
    // to it below; OpenContractLevel then reads the real row.
    FIBContractLevelQuery.setParam(QStringLiteral("CID"), -1);
    FIBContractLevelQuery.setParam(QStringLiteral("LNO"), -1);
    FIBContractLevelQuery.open();
    FIBLevelsQuery.setName(QStringLiteral("FIBLevelsQuery"));
    FIBLevelsQuery.setSelectSql(CompetitionLevelsSql());
    FIBLevelsQuery.open();
    registerDataSet(QStringLiteral("FIBContractLevelQuery"), FIBContractLevelQuery);
    registerDataSet(QStringLiteral("FIBLevelsQuery"), FIBLevelsQuery);

    // LEVELNO is half of the row's key, so it can be chosen only while a row is being inserted. To
    // move pay to another level, the user adds a new level and deletes the old one.
    QList<ui::FieldDef> defs{
        {"LEVELNO", "Competition Level:", ui::FieldKind::Lookup,
         ui::Lookup::fromDataSet(FIBLevelsQuery, QStringLiteral("UNIQUEID"), QStringLiteral("NAME")), -1,
         ui::ReadOnlyRule::EditableOnInsert},
        {"BASEGAMES", "Base Games:", ui::FieldKind::Number, {}, 0}};
    // Captions name the band in the messages of a bad value; the rows show their own labels.
    for (int n = 1; n <= 3; ++n)
        for (const auto &[f, caption] : {std::pair{"GAMESTART%1", "Games %1 from"}, std::pair{"GAMEEND%1", "Games %1 to"},
                                        std::pair{"WINPAY%1", "Win Pay %1"}, std::pair{"LOSSPAY%1", "Loss Pay %1"}}) {
            // Builds the twelve band fields from four patterns. For n = 2, GAMESTART%1 becomes
            // GAMESTART2 with the caption "Games 2 from" and no decimals, while WINPAY%1 becomes
            // WINPAY2 with two decimals, because only names starting with GAME hold game counts.
            const QString field = QString::fromLatin1(f).arg(n);
            defs.append(ui::FieldDef(field, QString::fromLatin1(caption).arg(n), ui::FieldKind::Number, {},
                                     field.startsWith(QLatin1String("GAME")) ? 0 : 2));
        }
    QVBoxLayout *content = buildRecord(FIBContractLevelQuery, defs);
    // The bands are rows: "For Games Between" start "and" end "Win Pay:" amount "Loss Pay:" amount.
    auto *bands = new QGridLayout;
    for (int n = 1; n <= 3; ++n) {
        const int row = n - 1;
        // Moves an editor that buildRecord has already made and bound into the band's row and
        // hides the label that came with it. The binding is untouched, so the value is still
        // loaded, checked and saved as usual.
        const auto place = [&](const char *f, int column) {
            const QString field = QString::fromLatin1(f).arg(n);
            if (QLabel *l = fields()->label(field))
                l->hide();
            bands->addWidget(fields()->editor(field), row, column);
        };
        bands->addWidget(new QLabel(QStringLiteral("For Games Between"), this), row, 0);
        place("GAMESTART%1", 1);
        bands->addWidget(new QLabel(QStringLiteral("and"), this), row, 2);
        place("GAMEEND%1", 3);
        bands->addWidget(new QLabel(QStringLiteral("Win Pay:"), this), row, 4);
        place("WINPAY%1", 5);
        bands->addWidget(new QLabel(QStringLiteral("Loss Pay:"), this), row, 6);
        place("LOSSPAY%1", 7);
    }
    content->addLayout(bands);
    resize(764, 263);
}

TContractLevelForm::~TContractLevelForm() = default;

// A levelNo of -1 asks for a new level, any other value for an existing one. If no row is found
// for the pair, a new one is started in either case. The free levels must be read before that,
// since the new row takes its level from the first of them.
void TContractLevelForm::OpenContractLevel(int contractId, int levelNo)
{
    if (levelNo == -1) {
        // For a new level the choice is read again from FreeCompetitionLevelsSql for this
        // contract, in place of the full list that the constructor loaded.
        FIBLevelsQuery.close();
        FIBLevelsQuery.setSelectSql(FreeCompetitionLevelsSql());
        FIBLevelsQuery.setParam(QStringLiteral("CID"), contractId);
        FIBLevelsQuery.open();
    }
    FIBContractLevelQuery.close();
    FIBContractLevelQuery.setParam(QStringLiteral("CID"), contractId);
    FIBContractLevelQuery.setParam(QStringLiteral("LNO"), levelNo);
    FIBContractLevelQuery.open();
    if (FIBContractLevelQuery.isEmpty()) {
        // Goes to the first level on offer so that its UNIQUEID becomes the default LEVELNO; with
        // no level on offer, 0 is stored instead.
        FIBLevelsQuery.first();
        FIBContractLevelQuery.append();
        FIBContractLevelQuery.setValue(QStringLiteral("CONTRACT_ID"), contractId);
        FIBContractLevelQuery.setValue(QStringLiteral("LEVELNO"),
                                       FIBLevelsQuery.isEmpty() ? 0 : FIBLevelsQuery.value(QStringLiteral("UNIQUEID")));
        FIBContractLevelQuery.setValue(QStringLiteral("BASEGAMES"), 0);
        // The first two bands are filled so that they meet without a gap, games 1 to 10 and 11 to
        // 1000. The third band is given no values here.
        FIBContractLevelQuery.setValue(QStringLiteral("GAMESTART1"), 1);
        FIBContractLevelQuery.setValue(QStringLiteral("GAMEEND1"), 10);
        FIBContractLevelQuery.setValue(QStringLiteral("GAMESTART2"), 11);
        FIBContractLevelQuery.setValue(QStringLiteral("GAMEEND2"), 1000);
    } else {
        FIBContractLevelQuery.edit();
    }
}

void TContractLevelForm::store()
{
    // Written in the contract dialog's transaction, which decides.
    if (ui::HasPendingEdits(FIBContractLevelQuery))
        FIBContractLevelQuery.post();
}

// Does nothing because the transaction belongs to the contract dialog and may already hold other
// level changes, which a rollback here would lose.
void TContractLevelForm::rollBackSave(bool) {}

// There is nothing to restore: store only posts, and a post that fails leaves the row in edit for
// another try.
void TContractLevelForm::saveFailed() {}

// Drops only this level's unposted edits; levels posted earlier in the shared transaction stay. A
// failure while cancelling is swallowed so that the window still closes.
void TContractLevelForm::reject()
{
    try {
        if (ui::HasPendingEdits(FIBContractLevelQuery))
            FIBContractLevelQuery.cancel();
    } catch (const std::exception &) {
    }
    Form::reject();
}

// ------------------------------------------------------------------ the contract dialog

TContractTemplateForm::TContractTemplateForm(db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), own_(std::make_unique<db::Transaction>(connection)), tr_(*own_),
      FIBContractQuery(tr_), FIBContractDetailsQuery(tr_)
{
    // Here the dialog owns its transaction. tr_ refers to *own_, so own_ must be initialised
    // before tr_, and tr_ before the two queries that take it.
    build();
}

TContractTemplateForm::TContractTemplateForm(db::Transaction &shared, QWidget *parent)
    : RecordDialog(parent), tr_(shared), shared_(true), FIBContractQuery(tr_), FIBContractDetailsQuery(tr_)
{
    // Here the caller owns the transaction and own_ stays null. store and reject then release or
    // undo a savepoint and never end the transaction itself.
    build();
}

TContractTemplateForm::~TContractTemplateForm()
{
    // The queries are closed before their transaction ends. The rollback applies only to an owned
    // transaction that is still active, as when the dialog is destroyed without OK or Cancel.
    // Exceptions are caught because one leaving a destructor would end the program.
    try {
        FIBContractDetailsQuery.close();
        FIBContractQuery.close();
        if (own_ && own_->isActive())
            own_->rollback();
    } catch (const std::exception &) {
    }
}

// Common to both constructors, and run once tr_ and the queries exist. It builds the window on
// placeholder keys; OpenContract supplies the real contract.
void TContractTemplateForm::build()
{
    setObjectName(QStringLiteral("ContractTemplateForm"));
    setWindowTitle(QStringLiteral("Contract Template Information"));
    setSavePhrase(QStringLiteral("updating contract template"));
    FIBContractQuery.setName(QStringLiteral("FIBContractQuery"));
    FIBContractQuery.setSelectSql(ContractSql());
    FIBContractQuery.setUpdateTable(QStringLiteral("CONTRACTS"), {QStringLiteral("CONTRACT_ID")});
    FIBContractQuery.setParam(QStringLiteral("CID"), -1);
    FIBContractQuery.setParam(QStringLiteral("PID"), 0);
    FIBContractQuery.open();
    FIBContractDetailsQuery.setName(QStringLiteral("FIBContractDetailsQuery"));
    FIBContractDetailsQuery.setSelectSql(ContractLevelsSql());
    // The grid only shows the levels. They are changed through the level dialog and
    // DeleteContractLevel, after which loadLevels reads them again.
    FIBContractDetailsQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBContractDetailsQuery.setParam(QStringLiteral("Contract_ID"), -1);
    FIBContractDetailsQuery.open();
    registerDataSet(QStringLiteral("FIBContractQuery"), FIBContractQuery);
    registerDataSet(QStringLiteral("FIBContractDetailsQuery"), FIBContractDetailsQuery);

    QVBoxLayout *content = buildRecord(
        FIBContractQuery,
        {{"CONTRACT_ID", "Contract ID:", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
         {"TEMPLATENAME", "Name:"},
         {"PLAYERNAME", "Player:", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
         {"STARTDATE", "Start Date", ui::FieldKind::Date},
         {"ENDDATE", "End Date", ui::FieldKind::Date},
         {"BASE_PAYMENT", "Base Payment:", ui::FieldKind::Number, {}, 2},
         {"BONUS_PAYMENT", "Bonus Payment:", ui::FieldKind::Number, {}, 2},
         {"SIGN_ON_FEE", "Sign On Fee:", ui::FieldKind::Number, {}, 2},
         {"COMMENTS", "Comments:"},
         {"EXTRA_COMMENTS", "Extra Comments:"},
         {"ISACTIVE", "Contract is Active", ui::FieldKind::Check}});
    // Short comment boxes leave the levels room.
    for (const char *memo : {"COMMENTS", "EXTRA_COMMENTS"})
        if (QWidget *e = fields()->editor(QString::fromLatin1(memo)))
            e->setMaximumHeight(48);
    auto *title = new QLabel(QStringLiteral("Game Contract Details"), this);
    content->addWidget(title);
    levelGrid_ = new ui::DataGrid(FIBContractDetailsQuery, ContractLevelColumns(), this);
    levelGrid_->setObjectName(QStringLiteral("grdLevels"));
    levelGrid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    levelGrid_->setMinimumHeight(120);
    content->addWidget(levelGrid_, 1);
    auto *row = new QHBoxLayout;
    btnAddLevel = ui::AddButton(this, row, "btnAddLevel", QStringLiteral("&Add"));
    btnEditLevel = ui::AddButton(this, row, "btnEditLevel", QStringLiteral("&Edit"));
    btnDeleteLevel = ui::AddButton(this, row, "btnDeleteLevel", QStringLiteral("&Delete"));
    row->addStretch(1);
    lblLevels = new QLabel(this);
    lblLevels->setObjectName(QStringLiteral("lblLevels"));
    row->addWidget(lblLevels);
    content->addLayout(row);
    connect(btnAddLevel, &QPushButton::clicked, this, [this] { AddLevelClick(); });
    connect(btnEditLevel, &QPushButton::clicked, this, [this] { EditLevelClick(); });
    connect(btnDeleteLevel, &QPushButton::clicked, this, [this] { DeleteLevelClick(); });
    connect(levelGrid_, &ui::DataGrid::rowActivated, this, [this] { EditLevelClick(); });
    resize(884, 564);
}

// Opens a contract for editing, or starts a new one when the query finds no row. A playerId above
// 0 means a member's contract; the template list passes -1, so adding a template is
// OpenContract(-1, -1).
void TContractTemplateForm::OpenContract(int contractId, int playerId)
{
    playerId_ = playerId;
    // Must come before anything is written, so that reject can undo all of this dialog's work. The
    // flag keeps a second call from setting a new savepoint after levels were already changed,
    // which would put those changes out of reject's reach.
    if (shared_ && !savepoint_) {
        // What this dialog writes can be taken back without touching the caller's work.
        dialogSave_.set();
        savepoint_ = true;
    }
    FIBContractQuery.close();
    FIBContractQuery.setParam(QStringLiteral("CID"), contractId);
    FIBContractQuery.setParam(QStringLiteral("PID"), playerId);
    FIBContractQuery.open();
    if (FIBContractQuery.isEmpty()) {
        FIBContractQuery.append();
        // The key is drawn now and not at the post, because levels can be added under contractId_
        // while the contract row is still unposted. A new contract is its own parent: if the
        // generator gives 57, both CONTRACT_ID and PARENT_ID are 57.
        const qint64 key = db::nextGeneratorValue(tr_, QStringLiteral("GEN_CONTRACTS_ID"));
        FIBContractQuery.setValue(QStringLiteral("CONTRACT_ID"), key);
        FIBContractQuery.setValue(QStringLiteral("PLAYER_ID"), playerId);
        FIBContractQuery.setValue(QStringLiteral("PARENT_ID"), key);
        // Not active until ticked (the column's default would make it active unseen).
        FIBContractQuery.setValue(QStringLiteral("ISACTIVE"), QStringLiteral("F"));
        if (playerId > 0)
            if (const QVariant name = ContractPlayerName(tr_, playerId); name.isValid())
                FIBContractQuery.setValue(QStringLiteral("PLAYERNAME"), name);
    } else {
        FIBContractQuery.edit();
    }
    // Read from the row and not from the argument, which is no real key for a new contract. The
    // level methods all work from this value, so it must be set before loadLevels.
    contractId_ = FIBContractQuery.value(QStringLiteral("CONTRACT_ID")).toInt();
    showNameField();
    loadLevels();
}

// Shows exactly one of the two name fields. Above 0, playerId_ brings up the member's name,
// disabled because it is only displayed; otherwise the template name appears and can be typed.
void TContractTemplateForm::showNameField()
{
    const bool member = playerId_ > 0;
    for (const auto &[field, shown] : {std::pair{QStringLiteral("TEMPLATENAME"), !member},
                                       std::pair{QStringLiteral("PLAYERNAME"), member}}) {
        if (QWidget *e = fields()->editor(field)) {
            e->setVisible(shown);
            e->setEnabled(field == QLatin1String("TEMPLATENAME"));
        }
        if (QLabel *l = fields()->label(field))
            l->setVisible(shown);
    }
}

// Reads the levels of contractId_ again, then brings the count and the Edit and Delete buttons in
// line with them. A valid keepLevel returns the cursor to that level after the reload. If the read
// fails, the data set is closed, the count is 0 and both buttons are disabled.
void TContractTemplateForm::loadLevels(const QVariant &keepLevel)
{
    RunCommand(QStringLiteral("reading the contract levels"), [&] {
        OpenWith(FIBContractDetailsQuery, QStringLiteral("Contract_ID"), contractId_);
        if (keepLevel.isValid())
            FIBContractDetailsQuery.locate(QStringLiteral("LEVELNO"), keepLevel);
    });
    const int n = FIBContractDetailsQuery.isOpen() ? FIBContractDetailsQuery.recordCount() : 0;
    lblLevels->setText(ui::CountText(n, QStringLiteral("contract levels")));
    btnEditLevel->setEnabled(n > 0);
    btnDeleteLevel->setEnabled(n > 0);
    levelGrid_->selectCurrentRow();
}

void TContractTemplateForm::AddLevelClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    // The level dialog works on tr_, so its row joins the contract's unsaved work. Its LEVELNO is
    // read while the dialog still exists, to place the cursor on the new level; after Cancel an
    // invalid value is passed and nothing is located.
    RunCommand(EveryFailureIn(QStringLiteral("updating contract details")), [&] {
        TContractLevelForm level(tr_, this);
        level.OpenContractLevel(contractId_, -1);
        const bool saved = level.exec() == QDialog::Accepted;
        loadLevels(saved ? level.levelQuery().value(QStringLiteral("LEVELNO")) : QVariant());
    });
}

void TContractTemplateForm::EditLevelClick()
{
    if (!HasRow(FIBContractDetailsQuery) || !AllowedWrite(NoArea, wkEdit))
        return;
    // Brings the data set to the row marked in the grid. Grid rows count from 0 and records from
    // 1, so grid row 2 is record 3.
    if (levelGrid_->currentIndex().isValid())
        FIBContractDetailsQuery.setRecNo(levelGrid_->currentIndex().row() + 1);
    const QVariant levelNo = FIBContractDetailsQuery.value(QStringLiteral("LEVELNO"));
    RunCommand(EveryFailureIn(QStringLiteral("updating contract details")), [&] {
        TContractLevelForm level(tr_, this);
        level.OpenContractLevel(contractId_, levelNo.toInt());
        level.exec();
    });
    // Read again after Cancel as well. An existing level's number cannot be edited, so the number
    // taken before the dialog still finds the row.
    loadLevels(levelNo);
}

void TContractTemplateForm::DeleteLevelClick()
{
    if (!HasRow(FIBContractDetailsQuery) || !AllowedWrite(NoArea, wkDelete))
        return;
    if (levelGrid_->currentIndex().isValid())
        FIBContractDetailsQuery.setRecNo(levelGrid_->currentIndex().row() + 1);
    if (ui::dialogs().ask(QStringLiteral("Are you sure that wish to remove this contract and all of its details?"),
                          ui::Button::Yes | ui::Button::No, ui::Icon::Warning)
        == ui::Button::No)
        return;
    // Runs in tr_, so the level is gone for good only once the contract is saved; cancelling the
    // contract dialog brings it back.
    RunCommand(QStringLiteral("deleting the contract level"), [&] {
        DeleteContractLevel(tr_, contractId_, FIBContractDetailsQuery.value(QStringLiteral("LEVELNO")));
    });
    loadLevels();
}

// Returns the first complaint, or an empty text when the contract may be saved. Only a template,
// with a negative PLAYER_ID, needs a name, and a name of blanks counts as none. Both dates are
// tested for null first, so the comparison has two real dates to work on.
QString TContractTemplateForm::validate()
{
    const db::DataSet &c = FIBContractQuery;
    if (c.value(QStringLiteral("PLAYER_ID")).toInt() < 0 && c.value(QStringLiteral("TEMPLATENAME")).toString().trimmed().isEmpty())
        return QStringLiteral("You must enter a name for the contract template");
    if (c.isNull(QStringLiteral("STARTDATE")))
        return QStringLiteral("You must enter a start date for the contract template");
    if (c.isNull(QStringLiteral("ENDDATE")))
        return QStringLiteral("You must enter an end date for the contract template");
    if (c.value(QStringLiteral("ENDDATE")).toDate() < c.value(QStringLiteral("STARTDATE")).toDate())
        return QStringLiteral("The end date must be after the start date");
    return {};
}

void TContractTemplateForm::store()
{
    // The contract row has to be posted before the savepoint is released or the transaction
    // committed, or its edits would not be part of the save.
    if (ui::HasPendingEdits(FIBContractQuery))
        FIBContractQuery.post();
    if (shared_) {
        // Releasing keeps the writes in the caller's transaction, where they still depend on the
        // caller's commit. Clearing the flag tells reject that there is no savepoint left to undo.
        if (savepoint_) {
            dialogSave_.release();
            savepoint_ = false;
        }
        return;
    }
    tr_.commit();
}

void TContractTemplateForm::rollBackSave(bool posted)
{
    // A failed post wrote nothing: the row stays in edit with the levels as
    // they are. A failed commit of the dialog's own transaction loses them.
    if (!shared_ && posted)
        RecordDialog::rollBackSave(posted);
}

// After a successful post the row is back in browse state, so if the commit then fails it must be
// put into edit again for the user to correct it and press OK once more. The levels are read again
// because a rollback also takes back level changes made in this dialog.
void TContractTemplateForm::saveFailed()
{
    try {
        if (FIBContractQuery.state() == db::DataSetState::Browse && !FIBContractQuery.isEmpty())
            FIBContractQuery.edit();
    } catch (const std::exception &) {
    }
    loadLevels();
}

// Takes back everything done since OpenContract, including levels already posted by the level
// dialog. In a shared transaction only the work after the savepoint is undone; an owned one is
// rolled back whole, if it is still active. Failures are swallowed so that the window closes
// regardless.
void TContractTemplateForm::reject()
{
    try {
        if (ui::HasPendingEdits(FIBContractQuery))
            FIBContractQuery.cancel();
        if (shared_) {
            if (savepoint_) {
                dialogSave_.undo();
                savepoint_ = false;
            }
        } else if (tr_.isActive()) {
            tr_.rollback();
        }
    } catch (const std::exception &) {
    }
    Form::reject();
}

// ------------------------------------------------------------------ the template list

TEditContractTemplatesForm::TEditContractTemplatesForm(db::Connection &connection, QWidget *parent)
    : ListEditForm(FIBContractQuery, parent), connection_(connection), FIBContractQuery(connection),
      FIBContractDetailsQuery(FIBContractQuery.transaction())
{
    // The base class is constructed before the member FIBContractQuery that it is handed, so the
    // query is named, given its SQL and opened here, ahead of build. The details query reads in
    // the same transaction as the list.
    setObjectName(QStringLiteral("EditContractTemplatesForm"));
    setWindowTitle(QStringLiteral("Contract Template Administration"));
    FIBContractQuery.setName(QStringLiteral("FIBContractQuery"));
    FIBContractQuery.setSelectSql(ContractTemplatesSql());
    FIBContractQuery.setUpdateTable(QStringLiteral("CONTRACTS"), {QStringLiteral("CONTRACT_ID")});
    FIBContractQuery.open();
    FIBContractDetailsQuery.setName(QStringLiteral("FIBContractDetailsQuery"));
    FIBContractDetailsQuery.setSelectSql(ContractLevelsSql());
    FIBContractDetailsQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    // Only the parameter is set and the query stays closed; the first loadLevels opens it for the
    // current template.
    FIBContractDetailsQuery.setParam(QStringLiteral("Contract_ID"), -1);

    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("FIBContractQuery");
    def.grid = {{"TEMPLATENAME", "Template Name"},
                {"BASE_PAYMENT", "Base Payment", ui::FieldKind::Number, {}, 2},
                {"BONUS_PAYMENT", "Bonus Payment", ui::FieldKind::Number, {}, 2},
                {"SIGN_ON_FEE", "Sign on Fee", ui::FieldKind::Number, {}, 2},
                {"STARTDATE", "Start Date", ui::FieldKind::Date},
                {"ENDDATE", "End Date", ui::FieldKind::Date},
                {"ISACTIVE", "Active", ui::FieldKind::Check}};
    def.rights = ListWriteRights();
    def.postPhrase = QStringLiteral("updating contract template");
    def.deletePhrase = QStringLiteral("deleting the contract template");
    def.readPhrase = QStringLiteral("reading the contract templates");
    def.gridKey = kTemplateGridKey;
    def.gridLayoutName = QStringLiteral("Edit Contracts Grid Layout");
    def.keyField = QStringLiteral("CONTRACT_ID");
    def.countNoun = QStringLiteral("templates");
    def.searchFields = {QStringLiteral("TEMPLATENAME")};
    def.closeText = QStringLiteral("Cancel");
    build(def);
    registerDataSet(QStringLiteral("FIBContractDetailsQuery"), FIBContractDetailsQuery);

    ui::ListEditor &list = editor();
    btnApply = list.addButton("btnApply", QStringLiteral("Apply"));
    btnApply->setToolTip(QStringLiteral("Apply this template to members"));
    btnView = list.addButton("btnView", QStringLiteral("View"));
    btnView->setToolTip(QStringLiteral("Viewer all Active Player Contracts"));
    btnOK = list.addButton("btnOK", QStringLiteral("OK"));
    // Hidden until SetPickMode shows it in place of Apply.
    btnOK->hide();
    connect(btnApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(btnView, &QPushButton::clicked, this, [this] { ViewClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });

    // Under the templates, the current template's levels.
    auto *lower = new QWidget(this);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    levelGrid_ = new ui::DataGrid(FIBContractDetailsQuery, ContractLevelColumns(), lower);
    levelGrid_->setObjectName(QStringLiteral("grdLevels"));
    lowerLayout->addWidget(levelGrid_, 1);
    lblLevels = new QLabel(lower);
    lblLevels->setObjectName(QStringLiteral("lblLevels"));
    lowerLayout->addWidget(lblLevels);
    list.body()->addWidget(lower);

    // Lets eventFilter see the keys typed in the search box, so that the arrows can move through
    // the templates.
    if (QLineEdit *search = list.edtSearch)
        search->installEventFilter(this);
    list.rowChanged = [this] {
        loadLevels();
        updateCommands();
    };
    // Called once by hand, because rowChanged was assigned only after build and the first template
    // still needs its levels and button states.
    loadLevels();
    updateCommands();
    // Opens the dialog on the connection, so it saves in its own transaction, with player -1 to
    // mark a template. It returns the saved contract's ID, or an invalid value after Cancel. The
    // details query is closed because loadLevels skips a template it already shows and would
    // otherwise keep the old levels.
    list.openRecord = [this](bool adding) -> QVariant {
        TContractTemplateForm dialog(connection_, this);
        dialog.OpenContract(adding ? -1 : FIBContractQuery.value(QStringLiteral("CONTRACT_ID")).toInt(), -1);
        const bool saved = dialog.exec() == QDialog::Accepted;
        // The template's levels may have changed: read them again with the list.
        FIBContractDetailsQuery.close();
        return saved ? QVariant(dialog.ContractID()) : QVariant();
    };
    // Only Yes lets the deletion go on; No and Cancel both stop it.
    list.beforeDelete = [] {
        return ui::dialogs().ask(QStringLiteral("Are you sure you want to delete this template?"),
                                 ui::Button::Yes | ui::Button::No | ui::Button::Cancel, ui::Icon::Warning)
               == ui::Button::Yes;
    };
    // The template and its levels; contracts made from it stay as they are.
    list.removeCurrent = [this] {
        DeleteContractTemplate(FIBContractQuery.transaction(), FIBContractQuery.value(QStringLiteral("CONTRACT_ID")));
    };
    resize(884, 564);
}

TEditContractTemplatesForm::~TEditContractTemplatesForm()
{
    // Closed here while FIBContractQuery, whose transaction it reads in, still exists. An
    // exception must not leave the destructor.
    try {
        FIBContractDetailsQuery.close();
    } catch (const std::exception &) {
    }
}

QLineEdit *TEditContractTemplatesForm::searchBox() { return editor().edtSearch; }

// In pick mode OK takes the place of Apply, so the window chooses a template for the caller
// instead of applying one itself.
void TEditContractTemplatesForm::SetPickMode(bool pick)
{
    pickMode_ = pick;
    btnClose->setText(pick ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    btnApply->setVisible(!pick);
    btnOK->setVisible(pick);
}

int TEditContractTemplatesForm::GetChosenTemplate() const { return chosen_; }

void TEditContractTemplatesForm::RefreshContractQuery()
{
    // Hands over the current template's key so that the reload can return to it; with no current
    // row an invalid value is passed.
    editor().reload(HasRow(FIBContractQuery) ? FIBContractQuery.value(QStringLiteral("CONTRACT_ID")) : QVariant());
}

// Shows the levels of the current template, or reads with key -1 when there is none. Nothing is
// read when the query is already open for that key, so code that changes levels must close the
// query first, as openRecord does.
void TEditContractTemplatesForm::loadLevels()
{
    if (!levelGrid_)
        return;
    const QVariant key = HasRow(FIBContractQuery) ? FIBContractQuery.value(QStringLiteral("CONTRACT_ID")) : QVariant(-1);
    if (FIBContractDetailsQuery.isOpen() && FIBContractDetailsQuery.param(QStringLiteral("Contract_ID")) == key)
        return;
    RunCommand(QStringLiteral("reading the contract levels"), [&] {
        OpenWith(FIBContractDetailsQuery, QStringLiteral("Contract_ID"), key);
    });
    lblLevels->setText(ui::CountText(FIBContractDetailsQuery.isOpen() ? FIBContractDetailsQuery.recordCount() : 0,
                                     QStringLiteral("contract levels")));
}

void TEditContractTemplatesForm::updateCommands()
{
    const bool any = FIBContractQuery.isOpen() && !FIBContractQuery.isEmpty();
    if (btnApply)
        btnApply->setEnabled(any);
    if (btnEdit)
        btnEdit->setEnabled(any);
    if (btnDelete)
        btnDelete->setEnabled(any);
}

// Copies the current template to the members the user picks and returns how many contracts were
// made. The result is 0 when there is no template, it has no levels, the right to add is refused,
// nobody is picked or the copying fails.
int TEditContractTemplatesForm::ApplyClick()
{
    if (!HasRow(FIBContractQuery))
        return 0;
    const int templateId = FIBContractQuery.value(QStringLiteral("CONTRACT_ID")).toInt();
    // loadLevels makes sure the levels tested belong to the current template. The exception
    // carries the message out through RunCommand, whose false result then ends the method.
    if (!RunCommand(CommandFailures{.shows = CommandShows::Refusals}, [&] {
            loadLevels();
            if (FIBContractDetailsQuery.isEmpty())
                throw EPYCException(QStringLiteral(
                    "There are no contract details to apply for this template, please enter some data first."));
        }))
        return 0;
    if (!AllowedWrite(NoArea, wkAdd))
        return 0;
    QString description = QStringLiteral("Please select members to apply contract to");
    const QVariant picked = PickFromSQLList(ApplyTemplateMembersSql(), QStringLiteral("2"),
                                            QStringLiteral("Member ID\nSurname\nFirst Name\nEmail Address\nSex\n"
                                                           "Date of Birth\nClub Name"),
                                            description, {}, true, true);
    // Both "0" and an empty text mean that no member was chosen.
    if (picked.toString() == QLatin1String("0") || picked.toString().isEmpty())
        return 0;
    // A member picked on several rows (one per club) gets one contract.
    QList<int> members;
    QSet<int> seen;
    for (const QString &line : picked.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int id = line.trimmed().toInt();
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            members << id;
        }
    }
    int made = 0;
    // All the copies share the one transaction that RunAction supplies. If one throws, the method
    // returns 0, even though made may already have counted earlier members.
    if (!RunAction(QStringLiteral("applying the contract template"), connection_, [&](db::Transaction &tr) {
            for (int member : members)
                if (CopyContractFromTemplate(tr, templateId, member) > 0)
                    ++made;
        }))
        return 0;
    return made;
}

void TEditContractTemplatesForm::ViewClick()
{
    QString description = QStringLiteral("Players with Active Contracts");
    // The captions must follow the column order of ActiveContractsSql. To these eleven the loop
    // adds six for each of two levels, 23 in all; for "2nds" they include Win(2nds) and Loss(2nds)
    // for each of the two game ranges.
    QStringList captions{"Member ID", "First Name", "Surname", "Club", "Start Date", "End Date", "Base Payment",
                         "Sign on Fee", "Bonus Payment", "Comments", "Extra Comments"};
    for (const char *level : {"Firsts", "2nds"}) {
        const QString l = QString::fromLatin1(level);
        captions << QStringLiteral("Game Range 1") << QStringLiteral("Win(%1)").arg(l) << QStringLiteral("Loss(%1)").arg(l)
                 << QStringLiteral("Game Range 2") << QStringLiteral("Win(%1)").arg(l) << QStringLiteral("Loss(%1)").arg(l);
    }
    RunCommand(EveryFailureIn(QStringLiteral("reading the active contracts")), [&] {
        (void)PickFromSQLList(ActiveContractsSql(), QStringLiteral("4,3,2"), captions.join(QLatin1Char('\n')),
                              description, {}, false, false);
    });
}

// Accepts with the current template, or with 0 when the list is empty. A template without levels
// is refused and the window stays open. The levels are loaded first because openRecord may have
// left their query closed.
void TEditContractTemplatesForm::OKClick()
{
    loadLevels();
    if (!HasRow(FIBContractQuery)) {
        chosen_ = 0;
        accept();
        return;
    }
    if (FIBContractDetailsQuery.isEmpty()) {
        ui::dialogs().message(QStringLiteral("This template has no contract details. Please add some before applying it"),
                              ui::Icon::Error);
        return;
    }
    chosen_ = FIBContractQuery.value(QStringLiteral("CONTRACT_ID")).toInt();
    accept();
}

// Up and Down in the search box move through the templates while the focus stays there for typing.
// Returning true keeps those two keys from the edit box; all other events go on to the base class.
bool TEditContractTemplatesForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor().edtSearch && event->type() == QEvent::KeyPress && HasRow(FIBContractQuery)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (key == Qt::Key_Up)
                FIBContractQuery.prior();
            else
                FIBContractQuery.next();
            grid()->selectCurrentRow();
            return true;
        }
    }
    return ListEditForm::eventFilter(watched, event);
}

void TEditContractTemplatesForm::showEvent(QShowEvent *event)
{
    ListEditForm::showEvent(event);
    // The layout is restored only on the first showing, so hiding and showing the window keeps
    // changes made since. The flag also tells done that there is a layout worth saving.
    if (!levelLayoutRestored_) {
        levelLayoutRestored_ = true;
        RestoreGridLayout(levelGrid_, kDetailsGridKey, QStringLiteral("Edit Contract Details Grid Layout"));
    }
    if (QLineEdit *search = editor().edtSearch)
        search->setFocus();
}

void TEditContractTemplatesForm::done(int result)
{
    // A window that was never shown has not restored its layout, and saving then would overwrite
    // the stored one with the defaults. The grid's data set must also still be alive.
    if (levelLayoutRestored_ && levelGrid_->dataModel()->dataSetAlive())
        SaveGridLayout(levelGrid_, kDetailsGridKey, QStringLiteral("Edit Contract Details Grid Layout"));
    ListEditForm::done(result);
}

// Runs the list as a modal window and returns the chosen template's ID. It returns 0 when the
// window is cancelled, when pick is false, or when OK was pressed with no template in the list.
int OpenContractTemplates(db::Connection &connection, QWidget *parent, bool pick)
{
    TEditContractTemplatesForm form(connection, parent);
    form.SetPickMode(pick);
    return form.exec() == QDialog::Accepted && pick ? form.GetChosenTemplate() : 0;
}

} // namespace pennant
