/*
 * Lets the user gather the recipients of a group email in a stored list and hands them to the
 * caller as two string lists. The chooser and the checkbox decide which rows ShowGroup reads into
 * the left grid. The adding and removing handlers change the stored list through RunAction, and
 * readRecipients then rereads the right grid and its count. shownGroup_ remembers the group, so
 * that a reread after editing comes back to it. OKClick reads the stored list once more and fills
 * EmailAddresses and EmailNames before it asks its questions, so callers should use them only
 * after Accepted.
 */
#include "mail/forms/GroupEmailForm.h"

#include "mail/MailingGroups.h"
#include "mail/forms/CategoryForm.h"
#include "mail/forms/EditCategoryForm.h"
#include "mail/forms/MailOuterWindows.h"

#include "core/ErrorBox.h"
#include "core/MainCommand.h"
#include "core/ShellHelpers.h"
#include "core/Terminology.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "platform/db/Statements.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::mail {

namespace {

// Returns the fully selected rows in grid order. Qt promises no order for them, so rows picked as
// 7, 2 and 5 are sorted to 2, 5, 7. An empty selection gives an empty list.
QList<int> selectedRows(QAbstractItemView *grid)
{
    QList<int> rows;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Sets up the three datasets, empties the stored list, builds the widgets and only then reads. The
// group grid is not filled here but waits for ShowGroup, so the handlers have to cope with
// groupRows_ being closed.
TGroupEmailForm::TGroupEmailForm(db::Connection &connection, QWidget *parent)
    : Form(parent), connection_(connection), groups_(connection, db::TransactionOptions::readOnlyCommitted()),
      groupRows_(connection, db::TransactionOptions::readOnlyCommitted()), list_(connection)
{
    setObjectName(QStringLiteral("GroupEmailForm"));
    setWindowTitle(QStringLiteral("Select Members for Group Email"));
    groups_.setSelectSql(RecipientGroupChoicesSql());
    groups_.setUpdateMode(db::UpdateMode::ReadOnly);
    // The starting query uses id -1, the value shownGroup_ has before any choice, and its true
    // matches the checkbox, which starts ticked. ShowGroup puts its own SQL in place of this one.
    groupRows_.setSelectSql(GroupRecipientsSql(-1, true));
    groupRows_.setUpdateMode(db::UpdateMode::ReadOnly);
    groupRows_.setParam(QStringLiteral("CategoryID"), -1);
    list_.setSelectSql(RecipientListSql());
    list_.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBGroupQuery"), groups_);
    registerDataSet(QStringLiteral("FIBGroupMembersQuery"), groupRows_);
    registerDataSet(QStringLiteral("FIBEmailListQuery"), list_);
    // Every opening starts with an empty list.
    RunAction(QStringLiteral("preparing the recipient list"), connection_,
              [](db::Transaction &tr) { ClearRecipientList(tr); });

    auto *root = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    root->addLayout(columns, 1);

    // The group and its members.
    auto *groupBox = new QGroupBox(QStringLiteral("Group"), this);
    groupBox->setObjectName(QStringLiteral("GroupBox"));
    auto *groupLayout = new QVBoxLayout(groupBox);
    auto *chooserRow = new QHBoxLayout;
    cbGroup = new QComboBox(groupBox);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbGroup->setMinimumWidth(220);
    // Column 0 of this model is the group id and column 1 the name. The box displays column 1,
    // while showChosenGroup and readGroups take the id from column 0, so the order of the two
    // fields must stay.
    groupChoiceModel_ = new ui::DataSetModel(groups_, {{"CATEGORY_ID", "Group ID"}, {"NAME", "Group Name"}}, this);
    cbGroup->setModel(groupChoiceModel_);
    cbGroup->setModelColumn(1);
    chooserRow->addWidget(cbGroup, 1);
    btnEditGroups = ui::AddButton(this, chooserRow, "btnEditGroups", QStringLiteral("Add/Edit Groups"));
    groupLayout->addLayout(chooserRow);
    chkMembersWithEmail = new QCheckBox(QStringLiteral("Members with email"), groupBox);
    chkMembersWithEmail->setObjectName(QStringLiteral("chkMembersWithEmail"));
    chkMembersWithEmail->setChecked(true);
    groupLayout->addWidget(chkMembersWithEmail);
    grdGroup = new ui::DataGrid(groupRows_,
                                {{"NAME", "Group Member's Name", ui::FieldKind::Text},
                                 {"EMAIL_ADDRESS", "Email Address", ui::FieldKind::Text},
                                 {"ENTITYTYPE", "Type", ui::FieldKind::Text}},
                                groupBox);
    grdGroup->setObjectName(QStringLiteral("grdGroup"));
    grdGroup->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdGroup->setMinimumSize(380, 300);
    groupLayout->addWidget(grdGroup, 1);
    auto *groupCounts = new QHBoxLayout;
    lblGroupCount = new QLabel(groupBox);
    lblGroupCount->setObjectName(QStringLiteral("lblGroupCount"));
    lblGroupSelected = new QLabel(groupBox);
    lblGroupSelected->setObjectName(QStringLiteral("lblGroupSelected"));
    groupCounts->addWidget(lblGroupCount);
    groupCounts->addStretch(1);
    groupCounts->addWidget(lblGroupSelected);
    groupLayout->addLayout(groupCounts);
    columns->addWidget(groupBox, 1);

    // The adding buttons between the grids.
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    // These four are given no layout here; the loop below places them in the middle column in the
    // order of its list.
    btnAddGroup = ui::AddButton(this, nullptr, "btnAddGroup", QStringLiteral("Add Group to Email List"));
    btnAddSelected = ui::AddButton(this, nullptr, "btnAddSelected", QStringLiteral("Add Members to Email List"));
    btnQuickAdd = ui::AddButton(this, nullptr, "btnQuickAdd", QStringLiteral("Quick Add"));
    btnQuickAdd->setToolTip(QStringLiteral("All Members with Email"));
    btnRemoveRecipients = ui::AddButton(this, nullptr, "btnRemoveRecipients", QStringLiteral("Remove recipient from list"));
    for (QPushButton *b : {btnAddGroup, btnAddSelected, btnQuickAdd, btnRemoveRecipients})
        middle->addWidget(b);
    middle->addStretch(1);
    columns->addLayout(middle);

    // The recipients.
    auto *listBox = new QGroupBox(QStringLiteral("Email List"), this);
    listBox->setObjectName(QStringLiteral("EmailListBox"));
    auto *listLayout = new QVBoxLayout(listBox);
    grdRecipients = new ui::DataGrid(list_,
                                     {{"EMAILADDRESS", "Email Address", ui::FieldKind::Text},
                                      {"NAME", "Name", ui::FieldKind::Text},
                                      {"ENTITYID", "Entity ID", ui::FieldKind::Number, {}, 0}},
                                     listBox);
    grdRecipients->setObjectName(QStringLiteral("grdRecipients"));
    grdRecipients->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The id column is hidden from the user only. RemoveRecipientsClick takes the id from list_ by
    // field name, not from the grid.
    grdRecipients->setColumnHidden(2, true);
    grdRecipients->setMinimumSize(380, 300);
    listLayout->addWidget(grdRecipients, 1);
    lblRecipientCount = new QLabel(listBox);
    lblRecipientCount->setObjectName(QStringLiteral("lblRecipientCount"));
    listLayout->addWidget(lblRecipientCount);
    columns->addWidget(listBox, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = ui::AddButton(this, buttons, "btnOK", QStringLiteral("OK"));
    btnCancel = ui::AddButton(this, buttons, "btnCancel", QStringLiteral("Cancel"));
    btnHelp = ui::AddButton(this, buttons, "btnHelp", QStringLiteral("&Help"));
    root->addLayout(buttons);

    GroupMenu = new QMenu(this);
    GroupMenu->setObjectName(QStringLiteral("GroupMenu"));
    EditMemberAction = GroupMenu->addAction(QStringLiteral("&Edit Member Details"));
    EditMemberAction->setObjectName(QStringLiteral("EditMemberAction"));
    EditTeamAction = GroupMenu->addAction(QStringLiteral("Edit Team Details"));
    EditTeamAction->setObjectName(QStringLiteral("EditTeamAction"));
    SelectAllAction = GroupMenu->addAction(QStringLiteral("Select All"));
    SelectAllAction->setObjectName(QStringLiteral("SelectAllAction"));
    RecipientMenu = new QMenu(this);
    RecipientMenu->setObjectName(QStringLiteral("RecipientMenu"));
    QuickAddAction = RecipientMenu->addAction(QStringLiteral("All Members with Email"));
    QuickAddAction->setObjectName(QStringLiteral("QuickAddAction"));
    RemoveRecipientsAction = RecipientMenu->addAction(QStringLiteral("Remove recipient from list"));
    RemoveRecipientsAction->setObjectName(QStringLiteral("RemoveRecipientsAction"));
    grdGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    grdRecipients->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu follows the dataset's current row, not the selection. A team row shows the team
    // entry and hides the member entry; a closed or empty dataset hides both. The type is lowered
    // first, so the case it is stored in does not matter.
    connect(grdGroup, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QString type = groupRows_.isOpen() && !groupRows_.isEmpty()
                                 ? groupRows_.value(QStringLiteral("ENTITYTYPE")).toString().toLower()
                                 : QString();
        EditMemberAction->setVisible(type == QLatin1String("member"));
        EditTeamAction->setVisible(type == QLatin1String("team"));
        GroupMenu->popup(grdGroup->viewport()->mapToGlobal(at));
    });
    connect(grdRecipients, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { RecipientMenu->popup(grdRecipients->viewport()->mapToGlobal(at)); });

    // Both signals come from the user's own action, not from setCurrentIndex or setChecked, so
    // readGroups can move the chooser without setting off another read of the group.
    connect(cbGroup, &QComboBox::activated, this, [this] { showChosenGroup(); });
    connect(chkMembersWithEmail, &QCheckBox::clicked, this, [this] { showChosenGroup(); });
    connect(grdGroup->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateGroupLabels(); });
    connect(btnAddGroup, &QPushButton::clicked, this, &TGroupEmailForm::AddGroupClick);
    connect(btnAddSelected, &QPushButton::clicked, this, &TGroupEmailForm::AddSelectedClick);
    connect(btnQuickAdd, &QPushButton::clicked, this, &TGroupEmailForm::QuickAddClick);
    connect(QuickAddAction, &QAction::triggered, this, &TGroupEmailForm::QuickAddClick);
    connect(btnRemoveRecipients, &QPushButton::clicked, this, &TGroupEmailForm::RemoveRecipientsClick);
    connect(RemoveRecipientsAction, &QAction::triggered, this, &TGroupEmailForm::RemoveRecipientsClick);
    connect(btnEditGroups, &QPushButton::clicked, this, &TGroupEmailForm::EditGroupsClick);
    connect(EditMemberAction, &QAction::triggered, this, &TGroupEmailForm::EditMemberClick);
    connect(EditTeamAction, &QAction::triggered, this, &TGroupEmailForm::EditTeamClick);
    connect(SelectAllAction, &QAction::triggered, this, &TGroupEmailForm::SelectAllClick);
    connect(btnOK, &QPushButton::clicked, this, &TGroupEmailForm::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });

    // The reads come last because they write to the chooser and the labels, which must exist by
    // now. readRecipients also has to follow the emptying above, or it would show rows left from
    // before.
    readGroups();
    readRecipients();
    updateGroupLabels();
}

TGroupEmailForm::~TGroupEmailForm() = default;

// Rereads the choices and puts the chooser back on shownGroup_. The index is cleared first, so a
// group that has gone from the list leaves the chooser blank instead of on some other group.
void TGroupEmailForm::readGroups()
{
    RunCommand(QStringLiteral("reading the groups"), [this] { RefreshDataSet(groups_, {RefreshTransaction::Commit}); });
    const bool any = groups_.isOpen() && !groups_.isEmpty();
    cbGroup->setEnabled(any);
    cbGroup->setCurrentIndex(-1);
    // Ids from 0 up are real choices, 0 being all members; -1 means that no group has been shown
    // yet. With ids 0, 3 and 7 in the model and shownGroup_ at 7, the chooser ends on index 2.
    if (shownGroup_ >= 0)
        for (int r = 0; r < cbGroup->count(); ++r)
            if (groupChoiceModel_->index(r, 0).data(Qt::EditRole).toInt() == shownGroup_)
                cbGroup->setCurrentIndex(r);
}

// Rereads the right grid and takes the count from it. The handlers that change the list call this
// whether or not their action succeeded, so the grid follows the database and not what the handler
// set out to do.
void TGroupEmailForm::readRecipients()
{
    RunCommand(QStringLiteral("reading the recipient list"),
               [this] { RefreshDataSet(list_, {RefreshTransaction::Commit}); });
    lblRecipientCount->setText(ApplyTerminology(QStringLiteral("Selected Recipients")) + QStringLiteral(" : ") +
                               QString::number(list_.isOpen() ? list_.recordCount() : 0));
}

// Serves the chooser and the checkbox alike. With no group chosen the index is -1 and a click on
// the checkbox reads nothing; its new state counts from the next ShowGroup on.
void TGroupEmailForm::showChosenGroup()
{
    if (cbGroup->currentIndex() < 0)
        return;
    ShowGroup(groupChoiceModel_->index(cbGroup->currentIndex(), 0).data(Qt::EditRole).toInt());
}

// Reads one group under the present checkbox state. It does not move the chooser, so a caller
// passing an id directly leaves cbGroup where it was. shownGroup_ is set before the read and keeps
// the new id even if the read fails.
void TGroupEmailForm::ShowGroup(int categoryId)
{
    ui::WaitCursor busy;
    shownGroup_ = categoryId;
    RunCommand(QStringLiteral("reading the group"), [&] {
        // The SQL depends on both the id and the checkbox, so it is built anew on each call.
        // CategoryID is bound only for a nonzero id; id 0, all members, goes without it.
        groupRows_.setSelectSql(GroupRecipientsSql(categoryId, chkMembersWithEmail->isChecked()));
        if (categoryId != 0)
            groupRows_.setParam(QStringLiteral("CategoryID"), categoryId);
        RefreshDataSet(groupRows_, {RefreshTransaction::Commit});
    });
    updateGroupLabels();
}

// A closed dataset counts as 0 rows. ShowGroup calls this itself, because a reread can change both
// counts without a selection signal.
void TGroupEmailForm::updateGroupLabels()
{
    const int rows = groupRows_.isOpen() ? groupRows_.recordCount() : 0;
    lblGroupCount->setText(QString::number(rows) + ApplyTerminology(QStringLiteral(" group members")));
    lblGroupSelected->setText(ui::CountText(int(grdGroup->selectionModel()->selectedRows().size()),
                                            ApplyTerminology(QStringLiteral("selected"))));
}

// Turns row numbers of the group dataset, counted from 0, into recipients and adds them in one
// action. Returns whether the action succeeded. countMissing decides whether the user is told of
// rows that had no address.
bool TGroupEmailForm::addRows(const QList<int> &rows, bool countMissing)
{
    QList<Recipient> chosen;
    const int id = groupRows_.fieldIndex(QStringLiteral("ENTITYID"));
    const int name = groupRows_.fieldIndex(QStringLiteral("NAME"));
    const int address = groupRows_.fieldIndex(QStringLiteral("EMAIL_ADDRESS"));
    // The values are copied out first, so the action works on plain data and not on the open
    // query.
    for (int r : rows)
        chosen.append({groupRows_.value(r, id).toInt(), groupRows_.value(r, name).toString(),
                       groupRows_.value(r, address).toString()});
    // A failed action may leave outcome unfilled, so the message below also depends on done. For
    // 40 rows of which 3 have no address, its text is built from 3 and 40.
    RecipientAdding outcome;
    const bool done = RunAction(QStringLiteral("adding to the email list"), connection_,
                                [&](db::Transaction &tr) { outcome = AddRecipients(tr, chosen); });
    readRecipients();
    if (done && countMissing && outcome.withoutAddress > 0)
        ui::dialogs().message(NotAddedWithoutAddressText(outcome.withoutAddress, int(rows.size())), ui::Icon::Warning);
    return done;
}

// Adds every row of the group as last read, selected or not, and reports those without an address.
// With the grid closed or empty it does nothing.
void TGroupEmailForm::AddGroupClick()
{
    if (!AllowedWrite(NoArea, wkAdd) || !groupRows_.isOpen() || groupRows_.isEmpty())
        return;
    // The current row is noted before the rows are walked and set again afterwards, so the user
    // keeps their place.
    const int current = groupRows_.recNo();
    QList<int> all;
    for (int r = 0; r < groupRows_.recordCount(); ++r)
        all << r;
    addRows(all, true);
    groupRows_.setRecNo(current);
}

// Adds the selected rows only. It passes false, so unlike AddGroupClick it does not report rows
// without an address.
void TGroupEmailForm::AddSelectedClick()
{
    if (!AllowedWrite(NoArea, wkAdd) || !groupRows_.isOpen())
        return;
    ui::WaitCursor busy;
    addRows(selectedRows(grdGroup), false);
}

// Works without the left grid: the group shown there and the checkbox have no influence. The
// number added leaves the action through added and is shown only on success.
void TGroupEmailForm::QuickAddClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    int added = 0;
    const bool done = RunAction(QStringLiteral("adding all members with email"), connection_, [&](db::Transaction &tr) {
        // The wait cursor lives inside the action, so it is gone before the message box opens.
        ui::WaitCursor busy;
        added = AddAllMembersWithEmail(tr);
    });
    readRecipients();
    if (done)
        ui::dialogs().message(ApplyTerminology(QStringLiteral("Number of recipients added was")) + QLatin1Char(' ') +
                              QString::number(added));
}

// A closed list or an empty selection ends this without a question.
void TGroupEmailForm::RemoveRecipientsClick()
{
    const QList<int> rows = list_.isOpen() ? selectedRows(grdRecipients) : QList<int>();
    if (rows.isEmpty())
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Delete %1 selected members from the list?").arg(rows.size())))
        return;
    ui::WaitCursor busy;
    // Row numbers hold only until list_ is reread, so each chosen row is turned into its id, name
    // and address before the removal.
    QList<Recipient> chosen;
    const int id = list_.fieldIndex(QStringLiteral("ENTITYID"));
    const int name = list_.fieldIndex(QStringLiteral("NAME"));
    const int address = list_.fieldIndex(QStringLiteral("EMAILADDRESS"));
    for (int r : rows)
        chosen.append({list_.value(r, id).toInt(), list_.value(r, name).toString(), list_.value(r, address).toString()});
    RunAction(QStringLiteral("removing recipients"), connection_,
              [&](db::Transaction &tr) { RemoveRecipients(tr, chosen); });
    readRecipients();
}

void TGroupEmailForm::EditGroupsClick()
{
    // The groups as their command opens them, with its checks.
    OpenAsMainCommand(MainCommand::Categories1Click, [this] { OpenMailingGroups(connection_, this); });
    // Runs however the group window ended, so new, renamed or deleted groups show up in the
    // chooser.
    readGroups();
}

// Opens the entity of the current row and then reads the group again, since the editing may have
// changed what the row shows.
void TGroupEmailForm::EditMemberClick()
{
    if (!groupRows_.isOpen() || groupRows_.isEmpty())
        return;
    const int row = groupRows_.recNo();
    MailOuter().editEntity(Member, groupRows_.value(QStringLiteral("ENTITYID")).toInt(), 0);
    ShowGroup(shownGroup_);
    // The place is kept by position, not by entity. If row 12 was current and only 11 rows come
    // back, qMin gives 11.
    groupRows_.setRecNo(qMin(row, groupRows_.recordCount()));
}

// Follows the same path as EditMemberClick but first asks for two rights; a refusal of either ends
// it before anything opens.
void TGroupEmailForm::EditTeamClick()
{
    if (!groupRows_.isOpen() || groupRows_.isEmpty())
        return;
    if (!AllowedWrite(NoArea, wkEdit) || !AllowedWrite(raTeams, wkNone))
        return;
    const int row = groupRows_.recNo();
    MailOuter().editEntity(Team, groupRows_.value(QStringLiteral("ENTITYID")).toInt(), 0);
    ShowGroup(shownGroup_);
    groupRows_.setRecNo(qMin(row, groupRows_.recordCount()));
}

void TGroupEmailForm::SelectAllClick()
{
    grdGroup->selectAll();
    updateGroupLabels();
}

// Reads the list in a read-only transaction of its own instead of using the rows of list_. If that
// fails, the window stays open and both result lists keep what they held.
void TGroupEmailForm::OKClick()
{
    QList<Recipient> rows;
    if (!RunCommand(QStringLiteral("reading the recipient list"), [&] {
            rows = db::readOnly(connection_, [](db::Transaction &tr) { return ReadRecipientList(tr); });
        }))
        return;
    // OK can be pressed again after a question was declined, and without the clearing a second
    // press would double the lists. Both are filled in one loop, so the same index means the same
    // recipient.
    EmailAddresses.clear();
    EmailNames.clear();
    for (const Recipient &r : rows) {
        EmailAddresses << r.address;
        EmailNames << r.name;
    }
    // An empty list can be confirmed, so a caller must be ready for Accepted with no addresses.
    if (EmailAddresses.isEmpty()
        && !ui::dialogs().confirm(QStringLiteral("You have selected no members for this email. Is this correct?"),
                                  ui::Icon::Warning))
        return;
    // The question comes above the limit, not at it: exactly LargeRecipientCount addresses pass
    // without it.
    if (EmailAddresses.size() > LargeRecipientCount
        && !ui::dialogs().confirm(QStringLiteral("There is no guarantee that a mail message sent to large numbers of "
                                                 "recipients will be accepted by your mail server. It may be rejected "
                                                 "as spam. Do you wish to proceed?"),
                                  ui::Icon::Warning))
        return;
    accept();
}

} // namespace pennant::mail
