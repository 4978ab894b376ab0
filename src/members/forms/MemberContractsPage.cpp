/*
 * Shows a member's contracts above the levels of the current one and runs the commands on them.
 * Both lists are read late: SetMember closes them, and the first showing after that reads them.
 * The levels follow the current contract, and the buttons follow the row counts. Add, Edit and
 * Delete write through the transaction that writeTransaction_ gives and then read the contracts
 * again, even after a failure. Apply and View work on games, found from the contract's period and
 * its levels.
 */
#include "members/forms/MemberContractsPage.h"

#include "core/ChooseOption.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MainCommand.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "ladders/PlayerContracts.h"
#include "members/Contracts.h"
#include "members/forms/ContractForms.h"
#include "reports/forms/ParamExpertForm.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/ListEditForm.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

namespace pennant {

// Both queries read through tr, while writeTransaction is kept as a function and called anew by
// each command that writes, not here.
TMemberContractsPage::TMemberContractsPage(db::Transaction &tr, std::function<db::Transaction &()> writeTransaction,
                                           QWidget *parent)
    : QWidget(parent), tr_(tr), writeTransaction_(std::move(writeTransaction)), FIBContractTemplateQuery(tr),
      FIBContractDetailsQuery(tr)
{
    setObjectName(QStringLiteral("tabContracts"));
    FIBContractTemplateQuery.setName(QStringLiteral("FIBContractTemplateQuery"));
    FIBContractTemplateQuery.setSelectSql(MemberContractsSql());
    // Both lists are for display only. Changes are made by the contract form and the contract
    // functions and appear here after the next read.
    FIBContractTemplateQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBContractDetailsQuery.setName(QStringLiteral("FIBContractDetailsQuery"));
    FIBContractDetailsQuery.setSelectSql(ContractLevelsSql());
    FIBContractDetailsQuery.setUpdateMode(db::UpdateMode::ReadOnly);

    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    btnAdd = ui::AddButton(this, buttons, "btnAddContract", QStringLiteral("Add"));
    btnEdit = ui::AddButton(this, buttons, "btnEditContract", QStringLiteral("Edit"));
    btnDelete = ui::AddButton(this, buttons, "btnDeleteContract", QStringLiteral("Delete"));
    btnApply = ui::AddButton(this, buttons, "btnApplyContract", QStringLiteral("Apply"));
    btnApply->setToolTip(QStringLiteral("Apply this contract to selected games"));
    btnView = ui::AddButton(this, buttons, "btnViewContractGames", QStringLiteral("View"));
    btnView->setToolTip(QStringLiteral("View the games covered by this contract"));
    buttons->addStretch(1);
    lblContracts = new QLabel(this);
    lblContracts->setObjectName(QStringLiteral("lblContracts"));
    buttons->addWidget(lblContracts);
    layout->addLayout(buttons);

    auto *split = new QSplitter(Qt::Vertical, this);
    contractGrid_ = new ui::DataGrid(
        FIBContractTemplateQuery,
        {{"STARTDATE", "Start Date", ui::FieldKind::Date}, {"ENDDATE", "End Date", ui::FieldKind::Date},
         {"ISACTIVE", "Active", ui::FieldKind::Check}, {"BASE_PAYMENT", "Base Payment", ui::FieldKind::Number, {}, 2},
         {"BONUS_PAYMENT", "Bonus Payment", ui::FieldKind::Number, {}, 2},
         {"SIGN_ON_FEE", "Sign On Fee", ui::FieldKind::Number, {}, 2}, {"COMMENTS", "Comments"},
         {"EXTRA_COMMENTS", "Extra Comments"}, {"PARENT", "Based on Template"}},
        split);
    contractGrid_->setObjectName(QStringLiteral("grdContracts"));
    auto *lower = new QWidget(split);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    levelGrid_ = new ui::DataGrid(FIBContractDetailsQuery, ContractLevelColumns(), lower);
    levelGrid_->setObjectName(QStringLiteral("grdContractLevels"));
    lowerLayout->addWidget(levelGrid_, 1);
    lblLevels = new QLabel(lower);
    lblLevels->setObjectName(QStringLiteral("lblContractLevels"));
    lowerLayout->addWidget(lblLevels);
    split->addWidget(contractGrid_);
    split->addWidget(lower);
    // Both lists stay in sight on a short page.
    split->setChildrenCollapsible(false);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    contractGrid_->setMinimumHeight(80);
    levelGrid_->setMinimumHeight(80);
    layout->addWidget(split, 1);

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddContractClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditContractClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteContractClick(); });
    connect(btnApply, &QPushButton::clicked, this, [this] { ApplyContractClick(); });
    connect(btnView, &QPushButton::clicked, this, [this] { ViewContractGamesClick(); });
    connect(contractGrid_, &ui::DataGrid::rowActivated, this, [this] { EditContractClick(); });
    // Moving to another contract reads its levels at once, so the lower list and its count belong
    // to the selected row.
    connect(contractGrid_->dataModel(), &ui::DataSetModel::currentRowChanged, this, [this] { loadLevels(); });
    // Needs the buttons and labels made above. Both queries are still closed, so the counts are 0
    // and only Add stays enabled.
    updateButtons();
}

TMemberContractsPage::~TMemberContractsPage()
{
    // An exception leaving a destructor would end the program, so a failed close is swallowed.
    try {
        FIBContractDetailsQuery.close();
        FIBContractTemplateQuery.close();
    } catch (const std::exception &) {
    }
}

void TMemberContractsPage::SetMember(int playerId)
{
    playerId_ = playerId;
    // Closing marks the lists as out of date: TabContractsShow reads only when the contract list
    // is closed. A hidden page thus costs no query when the member changes.
    FIBContractDetailsQuery.close();
    FIBContractTemplateQuery.close();
    updateButtons();
    // A page already in view gets no show event, so it has to read the new member's contracts
    // here.
    if (isVisible())
        TabContractsShow();
}

void TMemberContractsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    TabContractsShow();
}

void TMemberContractsPage::TabContractsShow()
{
    // Runs at each showing of the page. An open list already belongs to the current member, so it
    // is left alone and keeps its row.
    if (!FIBContractTemplateQuery.isOpen())
        ContractTemplateQueryRefresh();
}

void TMemberContractsPage::ContractTemplateQueryRefresh(const QVariant &key)
{
    RunCommand(QStringLiteral("reading the member's contracts"), [&] {
        // Set before each read, because playerId_ may have changed since the last one.
        FIBContractTemplateQuery.setParam(QStringLiteral("PID"), playerId_);
        // The key names the contract to come back to. Add and Edit pass one; after Delete it is
        // empty, as that row is gone.
        RefreshDataSet(FIBContractTemplateQuery, {.keyField = QStringLiteral("CONTRACT_ID"), .key = key});
    });
    // Must come before loadLevels(): currentContract() there follows the grid's row, so an
    // outdated selection would move the data set off the contract just found.
    contractGrid_->selectCurrentRow();
    loadLevels();
}

void TMemberContractsPage::loadLevels()
{
    RunCommand(QStringLiteral("reading the contract levels"), [&] {
        FIBContractDetailsQuery.close();
        // With no current contract -1 is sent, so the levels of the contract shown before do not
        // stay on the page. The query is closed first so that it opens with the new value.
        FIBContractDetailsQuery.setParam(QStringLiteral("Contract_ID"),
                                         currentContract() ? FIBContractTemplateQuery.value(QStringLiteral("CONTRACT_ID"))
                                                           : QVariant(-1));
        FIBContractDetailsQuery.open();
    });
    // Outside the command, so counts and buttons are brought up to date after a failed read too.
    updateButtons();
}

void TMemberContractsPage::updateButtons()
{
    // A closed query counts as 0 rows, which is the state between SetMember and the next showing.
    const int contracts = FIBContractTemplateQuery.isOpen() ? FIBContractTemplateQuery.recordCount() : 0;
    const int levels = FIBContractDetailsQuery.isOpen() ? FIBContractDetailsQuery.recordCount() : 0;
    lblContracts->setText(ui::CountText(contracts, QStringLiteral("contracts")));
    lblLevels->setText(ui::CountText(levels, QStringLiteral("contract levels")));
    // Add is left out, as it needs no existing contract.
    for (QPushButton *b : {btnEdit, btnDelete, btnApply})
        b->setEnabled(contracts > 0);
    btnView->setEnabled(contracts > 0);
}

// More than a test: it also moves the data set to the row selected in the grid. Callers read
// CONTRACT_ID, PLAYER_ID and the dates from the data set afterwards and rely on this.
bool TMemberContractsPage::currentContract()
{
    if (!FIBContractTemplateQuery.isOpen() || FIBContractTemplateQuery.isEmpty())
        return false;
    // Grid rows count from 0 and records from 1, so grid row 2 is record 3.
    if (contractGrid_ && contractGrid_->currentIndex().isValid()
        && contractGrid_->currentIndex().row() + 1 != FIBContractTemplateQuery.recNo())
        FIBContractTemplateQuery.setRecNo(contractGrid_->currentIndex().row() + 1);
    return FIBContractTemplateQuery.recNo() > 0;
}

void TMemberContractsPage::AddContractClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    QString choice = QStringLiteral("Please select an option");
    const int option = ChooseOption(QStringLiteral("Adding a Contract Template"), choice,
                                    QStringList{QStringLiteral("Use an existing contract template"),
                                                QStringLiteral("Add a new blank contract")},
                                    1);
    // 0 leaves without any change. Below, 1 copies a template and any other answer opens a blank
    // contract.
    if (option == 0)
        return;
    // Stays empty when the user backs out or no contract is made; the list is then read again
    // without a contract to return to.
    QVariant key;
    RunCommand(EveryFailureIn(QStringLiteral("adding the contract")), [&] {
        db::Transaction &tr = writeTransaction_();
        if (option == 1) {
            int chosen = 0;
            // The template window gets the connection, while the copy below is made in the member
            // window's transaction.
            OpenAsMainCommand(MainCommand::ContractTemplates1Click,
                              [&] { chosen = OpenContractTemplates(*tr.connection(), window(), true); });
            // Leaves only the lambda, so the refresh at the end of the method still runs.
            if (chosen <= 0)
                return;
            const int id = CopyContractFromTemplate(tr, chosen, playerId_);
            if (id > 0)
                key = id;
        } else {
            TContractTemplateForm dialog(tr, window());
            // An id of -1 asks the form for a new contract of this player; EditContractClick
            // passes the existing id instead.
            dialog.OpenContract(-1, playerId_);
            if (dialog.exec() == QDialog::Accepted)
                key = dialog.ContractID();
        }
    });
    ContractTemplateQueryRefresh(key);
}

void TMemberContractsPage::EditContractClick()
{
    // currentContract() comes first because it also lines the data set up with the grid before the
    // key is read.
    if (!currentContract() || !AllowedWrite(NoArea, wkEdit))
        return;
    const QVariant key = FIBContractTemplateQuery.value(QStringLiteral("CONTRACT_ID"));
    RunCommand(EveryFailureIn(QStringLiteral("updating contract template")), [&] {
        TContractTemplateForm dialog(writeTransaction_(), window());
        dialog.OpenContract(key.toInt(), FIBContractTemplateQuery.value(QStringLiteral("PLAYER_ID")).toInt());
        // The result is not needed: the list is read again on the same contract whether the form
        // was accepted or not.
        dialog.exec();
    });
    ContractTemplateQueryRefresh(key);
}

void TMemberContractsPage::DeleteContractClick()
{
    if (!currentContract() || !AllowedWrite(NoArea, wkDelete))
        return;
    if (ui::dialogs().ask(QStringLiteral("Are you sure that wish to remove this contract and all of its details?"),
                          ui::Button::Yes | ui::Button::No, ui::Icon::Warning)
        == ui::Button::No)
        return;
    // Taken before the delete, while the row can still be read.
    const QVariant key = FIBContractTemplateQuery.value(QStringLiteral("CONTRACT_ID"));
    // The contract and its levels together, or neither.
    RunCommand(QStringLiteral("deleting the contract"), [&] {
        DeleteContract(writeTransaction_(), key);
    });
    ContractTemplateQueryRefresh();
}

QVariantList TMemberContractsPage::gamesParams() const
{
    // The member, the contract's period, its levels, the member again.
    QVariantList params{playerId_, FIBContractTemplateQuery.value(QStringLiteral("STARTDATE")),
                        FIBContractTemplateQuery.value(QStringLiteral("ENDDATE"))};
    // One parameter for each level, so the list has four more entries than there are levels.
    // Member 12 with levels 1 and 3 gives 12, start, end, 1, 3, 12. ContractGamesSql is given the
    // same record count, and the two must agree.
    for (int r = 0; r < FIBContractDetailsQuery.recordCount(); ++r)
        params << FIBContractDetailsQuery.value(r, FIBContractDetailsQuery.fieldIndex(QStringLiteral("LEVELNO")));
    params << playerId_;
    return params;
}

int TMemberContractsPage::ApplyContractClick()
{
    // Setting game pay changes the game lines.
    if (!currentContract() || !AllowedWrite(NoArea, wkEdit))
        return 0;
    // Read again so that the level count and numbers used below belong to the contract that
    // currentContract() has just settled on.
    loadLevels();
    if (FIBContractDetailsQuery.isEmpty()) {
        ui::dialogs().message(
            QStringLiteral("There are no contract details to apply for this player, please enter some data first."),
            ui::Icon::Error);
        return 0;
    }
    QString description = QStringLiteral("Select the games for which this contract should be applied");
    QVariant picked;
    if (!RunCommand(EveryFailureIn(QStringLiteral("reading the member's games")), [&] {
            picked = PickFromSQLList(ContractGamesSql(FIBContractDetailsQuery.recordCount(), false),
                                     QStringLiteral("5"),
                                     QStringLiteral("Match ID\nGame Details\nCompetition\nRound\nDate\nTime\nPlayed\nGame Pay"),
                                     description, gamesParams(), true, true);
        }))
        return 0;
    QList<int> matches;
    QSet<int> seen;
    for (const QString &line : picked.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const int id = line.trimmed().toInt(); id > 0 && !seen.contains(id)) {
            seen.insert(id);
            matches << id;
        }
    // Also the way out when nothing was picked, since an empty answer yields no ids.
    if (matches.isEmpty())
        return 0;
    // The chosen games' pay is one step of the window's work.
    if (!RunCommand({.shows = CommandShows::Everything},
                    [&] { ApplyContractToGames(writeTransaction_(), playerId_, matches); }))
        return 0;
    ui::dialogs().message(QStringLiteral("%1 games have been updated with this contract").arg(matches.size()),
                          ui::Icon::Information);
    // The callback is optional, and calling an empty std::function would throw. It is reached only
    // after the pay was written.
    if (gamesChanged)
        gamesChanged();
    return int(matches.size());
}

void TMemberContractsPage::ViewContractGamesClick()
{
    // No right to write is asked for, as this command only reads.
    if (!currentContract())
        return;
    // Needed for the same reason as in ApplyContractClick. A contract without levels is not
    // refused here; its parameters are then just the member, the two dates and the member again.
    loadLevels();
    QString description = QStringLiteral("Games covered by the period of this contract");
    RunCommand(EveryFailureIn(QStringLiteral("reading the member's games")), [&] {
        (void)PickFromSQLList(ContractGamesSql(FIBContractDetailsQuery.recordCount(), true), QStringLiteral("5"),
                              QStringLiteral("Game ID\nGame Details\nCompetition\nRound\nDate\nTime\nPlayed\nGame Pay"),
                              description, gamesParams(), true, false);
    });
}

} // namespace pennant
