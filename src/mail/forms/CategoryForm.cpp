/*
 * Edits one mailing-list group together with its members. The group row is edited as a record in
 * category_, while member rows are only read into members_ and changed by separate statements;
 * both data sets share one transaction, so the grid also shows member rows that are not committed
 * yet. OpenCategory has to run before the window is shown, because it sets groupId_ and isNew_, on
 * which the later steps depend. Adding and removing check the rights, gather ids and hand the
 * change to changeMembers; editing opens the member's own window. Each of them ends in
 * readMembers, which refills the grid, the count and the buttons.
 */
#include "mail/forms/CategoryForm.h"

#include "mail/MailingGroups.h"
#include "mail/forms/MailOuterWindows.h"

#include "core/ChooseOption.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/ShellHelpers.h"
#include "core/Terminology.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "platform/db/Statements.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "reports/forms/ParamExpertForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::mail {

// members_ is built on the transaction of category_, so category_ must stay declared before it in
// the class: C++ initialises members in declaration order, not in the order written here.
TCategoryForm::TCategoryForm(db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), connection_(connection), category_(connection), members_(category_.transaction())
{
    setObjectName(QStringLiteral("CategoryForm"));
    setWindowTitle(QStringLiteral("Mailing List Category Administration"));
    setSavePhrase(QStringLiteral("updating group information"));
    category_.setName(QStringLiteral("FIBCategoryQuery"));
    category_.setSelectSql(GroupRowSql());
    category_.setUpdateTable(QStringLiteral("CATEGORY"), {QStringLiteral("CATEGORY_ID")});
    // No group is chosen yet; OpenCategory replaces this parameter with the real id.
    category_.setParam(QStringLiteral("CategoryID"), -1);
    category_.open();
    members_.setName(QStringLiteral("FIBGroupMembersQuery"));
    members_.setSelectSql(GroupMembersSql());
    // Member rows are written by AddGroupMembers, AddTeamPlayersToGroup and RemoveGroupMembers,
    // never through this data set, so it needs no update table.
    members_.setUpdateMode(db::UpdateMode::ReadOnly);
    members_.setParam(QStringLiteral("CategoryID"), -1);
    members_.open();
    registerDataSet(QStringLiteral("FIBCategoryQuery"), category_);
    registerDataSet(QStringLiteral("FIBGroupMembersQuery"), members_);
    // A replaceable function, so the handlers depend only on the returned text. A cancelled pick
    // gives an empty text, which yields no ids and therefore no change.
    PickFromList = [](const QString &sql, const QString &sortColumn, const QString &captions,
                      const QVariantList &params, bool multiSelect, const QString &instruction) {
        QString description = instruction;
        bool ok = false;
        const QVariant picked = PickFromSQLList(sql, sortColumn, captions, description, params, true, multiSelect,
                                                false, PickNoDefault, 0, instruction, false, &ok);
        return ok ? picked.toString() : QString();
    };

    QVBoxLayout *body = buildRecord(category_, {{"CATEGORY_ID", "ID", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
                                                {"NAME", "Group Name", ui::FieldKind::Text},
                                                {"IS_ACTIVE", "Active", ui::FieldKind::Check}});
    grdMembers = new ui::DataGrid(members_,
                                  {{"NAME", "Group Member", ui::FieldKind::Text},
                                   {"EMAIL_ADDRESS", "Email Address", ui::FieldKind::Text},
                                   {"ENTITYID", "Entity ID", ui::FieldKind::Number, {}, 0},
                                   {"ENTITY", "Type", ui::FieldKind::Text}},
                                  this);
    grdMembers->setObjectName(QStringLiteral("grdGroupMembers"));
    // Several rows can be selected at once, which RemoveMembersClick relies on.
    grdMembers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdMembers->setMinimumSize(560, 260);
    body->addWidget(grdMembers, 1);
    auto *row = new QHBoxLayout;
    lblMemberCount = new QLabel(this);
    lblMemberCount->setObjectName(QStringLiteral("lblMemberCount"));
    row->addWidget(lblMemberCount);
    row->addStretch(1);
    btnAddMembers = ui::AddButton(this, row, "btnAddMembers", QStringLiteral("&Add"));
    btnEditMember = ui::AddButton(this, row, "btnEditMember", QStringLiteral("&Edit"));
    btnRemoveMembers = ui::AddButton(this, row, "btnRemoveMembers", QStringLiteral("&Remove"));
    body->addLayout(row);

    MemberMenu = new QMenu(this);
    MemberMenu->setObjectName(QStringLiteral("MemberMenu"));
    AddTeamMembersAction = MemberMenu->addAction(QStringLiteral("Add Team Members"));
    AddTeamMembersAction->setObjectName(QStringLiteral("AddTeamMembersAction"));
    grdMembers->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt reports the click in viewport coordinates, so the viewport, not the
    // grid, does the mapping; otherwise the menu would be shifted by the grid's header.
    connect(grdMembers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { MemberMenu->popup(grdMembers->viewport()->mapToGlobal(at)); });
    connect(AddTeamMembersAction, &QAction::triggered, this, &TCategoryForm::AddTeamMembersClick);
    connect(btnAddMembers, &QPushButton::clicked, this, &TCategoryForm::AddMembersClick);
    connect(btnEditMember, &QPushButton::clicked, this, &TCategoryForm::EditMemberClick);
    connect(btnRemoveMembers, &QPushButton::clicked, this, &TCategoryForm::RemoveMembersClick);
    connect(grdMembers, &ui::DataGrid::rowActivated, this, &TCategoryForm::EditMemberClick);
    readMembers();
}

TCategoryForm::~TCategoryForm() = default;

// Loads the group, decides whether it is new, and adds the given ids before the first full read of
// the members. For a group that exists those ids are committed here, so a later Cancel does not
// take them back.
void TCategoryForm::OpenCategory(int groupId, const QString &idsText, int type)
{
    groupId_ = groupId;
    members_.close();
    category_.setParam(QStringLiteral("CategoryID"), groupId);
    RefreshDataSet(category_, true);
    // The missing row is what makes a group new: an id fresh from the key allocation, say 57,
    // finds nothing and leads to append with that same id, while a stored id leads to edit.
    // changeMembers reads this flag to decide whether to commit.
    isNew_ = category_.isEmpty();
    if (isNew_) {
        category_.append();
        category_.setValue(QStringLiteral("CATEGORY_ID"), groupId);
        category_.setValue(QStringLiteral("IS_ACTIVE"), QStringLiteral("T"));
    } else {
        category_.edit();
    }
    const QList<int> ids = PositiveIdLines(idsText);
    if (!ids.isEmpty())
        changeMembers(QStringLiteral("adding group members"), [&](db::Transaction &tr) {
            AddGroupMembers(tr, groupId_, type, ids, QDateTime::currentDateTime());
        });
    readMembers();
}

void TCategoryForm::showEvent(QShowEvent *event)
{
    RecordDialog::showEvent(event);
    if (QWidget *name = fields()->editor(QStringLiteral("NAME")))
        name->setFocus();
}

// Returns the message that refuses the save, or an empty text when the name is filled. A name of
// blanks alone counts as empty, and the focus goes to the field to be corrected.
QString TCategoryForm::validate()
{
    if (category_.value(QStringLiteral("NAME")).toString().trimmed().isEmpty()) {
        if (QWidget *name = fields()->editor(QStringLiteral("NAME")))
            name->setFocus();
        return QStringLiteral("Please enter a group name for this group");
    }
    return {};
}

// Runs the change in the shared transaction and leaves the reporting of a failure to RunCommand.
// The result is dropped on purpose: callers reread the members either way, so the grid shows what
// the transaction really holds.
void TCategoryForm::changeMembers(const QString &phrase, const std::function<void(db::Transaction &)> &change)
{
    db::Transaction &tr = category_.transaction();
    (void)RunCommand(EveryFailureIn(phrase), [&] {
        try {
            tr.ensureStarted();
            change(tr);
            // A group that exists keeps its member changes at once; a new one
            // keeps them with the group row until OK.
            if (!isNew_)
                tr.commitRetaining();
        } catch (const std::exception &) {
            // ensureStarted itself may have failed, in which case there is no transaction to roll
            // back. For a new group nothing is rolled back here, since that would also drop
            // members added earlier and still waiting for OK.
            if (!isNew_ && tr.isActive())
                tr.rollbackRetaining();
            // Rethrown so that RunCommand still sees the failure and can show it.
            throw;
        }
    });
}

// Rereads the members and, when an entity is given, puts the cursor back on it. Without one, the
// cursor stays where opening the data set left it.
void TCategoryForm::readMembers(const QVariant &entityId, const QVariant &type)
{
    RunCommand(QStringLiteral("reading the group members"), [&] {
        members_.close();
        members_.setParam(QStringLiteral("CategoryID"), groupId_);
        members_.open();
        if (!entityId.isNull()) {
            // The id alone is not enough, as ids of different kinds can coincide: member 12 and
            // team 12 may both be in the group. The loop stops on the match; if the row is gone,
            // the cursor returns to the first row.
            for (members_.first(); !members_.eof(); members_.next())
                if (members_.value(QStringLiteral("ENTITYID")) == entityId
                    && members_.value(QStringLiteral("ENTITYTYPE")) == type)
                    break;
            if (members_.eof())
                members_.first();
        }
    });
    // A failed read can leave the data set closed; it then counts as 0 and both buttons are
    // disabled.
    const int count = members_.isOpen() ? members_.recordCount() : 0;
    lblMemberCount->setText(ApplyTerminology(QStringLiteral("%1 group member(s)").arg(count)));
    btnEditMember->setEnabled(count > 0);
    btnRemoveMembers->setEnabled(count > 0);
    grdMembers->selectCurrentRow();
}

void TCategoryForm::AddMembersClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    QString choice = QStringLiteral("Please select the type of Email Address to add");
    const int option = ChooseOption(QStringLiteral("Adding Email Addresses"), choice, GroupCandidateChoices(), 1);
    // The choice counts from 1 and anything lower means none was made, while GroupCandidatesFor
    // counts from 0: choice 1 is passed on as 0.
    if (option <= 0)
        return;
    const GroupCandidates offered = GroupCandidatesFor(option - 1, Globals().ClubAbbrevCaption);
    const QString keys =
        PickFromList(offered.sql, QStringLiteral("2"), offered.captions, {groupId_}, true, offered.instruction);
    const QList<int> ids = PositiveIdLines(keys);
    if (!ids.isEmpty())
        changeMembers(QStringLiteral("adding group members"), [&](db::Transaction &tr) {
            // One round offers candidates of one kind, so a single type applies to all picked ids.
            AddGroupMembers(tr, groupId_, offered.type, ids, QDateTime::currentDateTime());
        });
    readMembers();
}

void TCategoryForm::EditMemberClick()
{
    // The row check is repeated here because activating a grid row also leads here, past the
    // button's enabled state.
    if (!members_.isOpen() || members_.isEmpty() || !AllowedWrite(NoArea, wkEdit))
        return;
    // Type and id are copied before the window opens, as readMembers needs them after it has
    // closed and reopened the data set.
    const int type = members_.value(QStringLiteral("ENTITYTYPE")).toInt();
    const QVariant entityId = members_.value(QStringLiteral("ENTITYID"));
    RunCommand(QStringLiteral("opening the group member"), [&] {
        int compId = 0;
        // Only a team's window needs the competition; for the other kinds 0 is passed.
        if (type == Team)
            compId = db::readOnly(connection_,
                                  [&](db::Transaction &tr) { return TeamCompetition(tr, entityId.toInt()); });
        MailOuter().editEntity(type, entityId.toInt(), compId);
    });
    readMembers(entityId, type);
}

void TCategoryForm::RemoveMembersClick()
{
    if (!members_.isOpen() || members_.isEmpty() || !AllowedWrite(NoArea, wkDelete))
        return;
    QList<GroupEntry> chosen;
    const int idField = members_.fieldIndex(QStringLiteral("ENTITYID"));
    const int typeField = members_.fieldIndex(QStringLiteral("ENTITYTYPE"));
    // Values are read by row number, so the cursor does not move, and the pairs are complete
    // before the change and the reread replace the rows.
    for (const QModelIndex &index : grdMembers->selectionModel()->selectedRows())
        chosen.append({members_.value(index.row(), idField).toInt(), members_.value(index.row(), typeField).toInt()});
    if (chosen.isEmpty())
        return;
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure you wish to remove the %1 selected members from the group?").arg(chosen.size()),
            ui::Icon::Warning))
        return;
    changeMembers(QStringLiteral("removing group members"),
                  [&](db::Transaction &tr) { RemoveGroupMembers(tr, groupId_, chosen); });
    readMembers();
}

// Adds the players of one team as members, not the team itself. The pick allows a single row, so
// only the first id is used.
void TCategoryForm::AddTeamMembersClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    const QString team = PickFromList(TeamsWithPlayersSql(), QStringLiteral("3"),
                                      QStringLiteral("Team ID\nTeam Name\nCompetition\nPlayers"), {}, false,
                                      QStringLiteral("Please select team to add"));
    const QList<int> ids = PositiveIdLines(team);
    if (ids.isEmpty())
        return;
    changeMembers(QStringLiteral("adding team members"), [&](db::Transaction &tr) {
        AddTeamPlayersToGroup(tr, groupId_, ids.first(), QDateTime::currentDateTime());
    });
    readMembers();
}

} // namespace pennant::mail
