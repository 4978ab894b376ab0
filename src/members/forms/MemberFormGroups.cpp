// Member Details: the "Groups" and "Tags" pages and the e-mail to the second
#include "members/MemberOuterWindows.h"
#include "core/MainCommand.h"
// address. What the pages add or remove is written in the window's
// transaction, so OK keeps it and Cancel drops it with the rest.

#include "members/forms/MemberForm.h"

#include "core/ErrorBox.h"
#include "core/FailureShownAs.h"
#include "core/Language.h"
#include "core/MaindataModule.h"
#include "mail/forms/EditCategoryForm.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "members/MemberServices.h"
#include "platform/ui/WaitCursor.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

namespace {

// Puts one button into its row. The object name matters, since buildGroupsPage finds
// btnQuickAddGroups again by it. Auto-default is switched off because Qt lets Enter press such a
// button in a dialog, which could add or remove something while the user is typing.
QPushButton *pageButton(QWidget *page, QBoxLayout *row, const char *name, const QString &text,
                        const QString &hint = {})
{
    auto *b = new QPushButton(text, page);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// The row of the grid's current index in the data set (the first when none).
bool toCurrentRow(QTableView *grid, db::DataSet &ds)
{
    // False tells the caller that there is no record to act on, so it must stop before it reads
    // values.
    if (!ds.isOpen() || ds.isEmpty())
        return false;
    const QModelIndex current = grid ? grid->currentIndex() : QModelIndex();
    // Grid rows count from 0 and records from 1, so a current index in row 2 selects record 3. The
    // callers read their keys from the data set, so it has to stand on the row the user sees as
    // chosen.
    ds.setRecNo(current.isValid() ? current.row() + 1 : 1);
    return true;
}

} // namespace

// Two data sets feed the page. The groups on offer are read through the main connection in a
// read-only transaction, the member's own groups through tr_, so that the list can show changes
// not yet kept by OK. Neither is opened here; TabGroupShow does that when the page first comes up.
void TMemberForm::buildGroupsPage()
{
    db::Connection &conn = MaindataModule().MainFIBDatabase;
    FIBGroupQuery = std::make_unique<db::DataSet>(conn, db::TransactionOptions::readOnlyCommitted());
    FIBGroupQuery->setName(QStringLiteral("FIBGroupQuery"));
    FIBGroupQuery->setSelectSql(GroupChoicesSql());
    FIBGroupQuery->setUpdateMode(db::UpdateMode::ReadOnly);
    FIBGroupMemberQuery = std::make_unique<db::DataSet>(tr_);
    FIBGroupMemberQuery->setName(QStringLiteral("FIBGroupMemberQuery"));
    FIBGroupMemberQuery->setSelectSql(MemberGroupsSql());
    FIBGroupMemberQuery->setUpdateMode(db::UpdateMode::ReadOnly);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabGroups"));
    auto *l = new QVBoxLayout(page);
    auto *choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("Available Groups"), page));
    groupChoice_ = new QComboBox(page);
    groupChoice_->setObjectName(QStringLiteral("GroupLookup"));
    groupChoice_->setMinimumWidth(220);
    choice->addWidget(groupChoice_, 1);
    grpAdd_ = pageButton(page, choice, "GrpAddBtn", QStringLiteral("Add"), QStringLiteral("Add the member to this group"));
    pageButton(page, choice, "btnQuickAddGroups", QStringLiteral("Add/Edit Groups"));
    // Beside the others, so that the window's short pages show it unscrolled.
    grpDel_ = pageButton(page, choice, "GrpDelBtn", QStringLiteral("Remove"),
                         QStringLiteral("Remove the member from the selected group"));
    l->addLayout(choice);
    groupsGrid_ = MemberPageGrid(page, QStringLiteral("cxGridGroups"),
                           new ui::DataSetModel(*FIBGroupMemberQuery,
                                                {{"CATEGORYID", "Group No"},
                                                 {"NAME", "Group Name"},
                                                 {"CATDATE", "Date", ui::FieldKind::Date},
                                                 {"IS_ACTIVE", "Active", ui::FieldKind::Check}},
                                                page));
    l->addWidget(groupsGrid_, 1);
    // Add waits for a real choice in the combo box, Remove for a row found by GroupQueryRefresh.
    grpAdd_->setEnabled(false);
    grpDel_->setEnabled(false);
    pages_->addTab(page, QStringLiteral("Groups"));

    // The blank first entry carries 0, so going back to it switches Add off again.
    connect(groupChoice_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { grpAdd_->setEnabled(groupChoice_->currentData().toInt() > 0); });
    connect(grpAdd_, &QPushButton::clicked, this, [this] { GrpAddBtnClick(); });
    connect(grpDel_, &QPushButton::clicked, this, [this] { GrpDelBtnClick(); });
    connect(page->findChild<QPushButton *>(QStringLiteral("btnQuickAddGroups")), &QPushButton::clicked, this,
            [this] { btnQuickAddGroupsClick(); });
    // Compares the page itself and not its index, so the tab order can change without breaking the
    // load on show.
    connect(pages_, &QTabWidget::currentChanged, this, [this, page](int index) {
        if (pages_->widget(index) == page)
            TabGroupShow();
    });
}

// Works like the Groups page but without a combo box, since Add picks the tag in a dialog.
// FIBTagQuery reads through tr_ and stays closed until TabTagsShow first needs it.
void TMemberForm::buildTagsPage()
{
    FIBTagQuery = std::make_unique<db::DataSet>(tr_);
    FIBTagQuery->setName(QStringLiteral("FIBTagQuery"));
    FIBTagQuery->setSelectSql(MemberTagsSql());
    FIBTagQuery->setUpdateMode(db::UpdateMode::ReadOnly);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabTags"));
    auto *l = new QVBoxLayout(page);
    tagsGrid_ = MemberPageGrid(page, QStringLiteral("cxGridTags"),
                         new ui::DataSetModel(*FIBTagQuery, {{"DISPLAYNAME", "Tag Name"}}, page));
    auto *row = new QHBoxLayout;
    QPushButton *add = pageButton(page, row, "SpeedButtonAddTag", QStringLiteral("Add"), QStringLiteral("Add a tag"));
    tagDel_ = pageButton(page, row, "SpeedButtonDeleteTag", QStringLiteral("Remove"),
                         QStringLiteral("Remove the selected tag"));
    row->addStretch();
    l->addLayout(row);
    l->addWidget(tagsGrid_, 1);
    tagDel_->setEnabled(false);
    pages_->addTab(page, QStringLiteral("Tags"));

    connect(add, &QPushButton::clicked, this, [this] { SpeedButtonAddTagClick(); });
    connect(tagDel_, &QPushButton::clicked, this, [this] { SpeedButtonDeleteTagClick(); });
    connect(pages_, &QTabWidget::currentChanged, this, [this, page](int index) {
        if (pages_->widget(index) == page)
            TabTagsShow();
    });
}

// Wraps the existing editor and a new button in one holder that takes the editor's place in the
// form layout. Without that editor, or when its parent has another kind of layout, the window is
// left as it was.
void TMemberForm::addEmail2Button()
{
    // "Send an email" beside the editor of the second address.
    QWidget *email2 = editor(QStringLiteral("EMAIL2"));
    auto *form = email2 ? qobject_cast<QFormLayout *>(email2->parentWidget()->layout()) : nullptr;
    if (!form)
        return;
    auto *holder = new QWidget(email2->parentWidget());
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // replaceWidget hands back the layout item of the old widget, which the caller must delete;
    // the editor itself lives on. This has to come before the editor joins the new row, because
    // adding it there takes it out of the form layout, and then there would be no place left to
    // swap.
    delete form->replaceWidget(email2, holder);
    row->addWidget(email2, 1);
    auto *send = new QPushButton(QStringLiteral("Email..."), holder);
    send->setObjectName(QStringLiteral("btnEmail2"));
    send->setToolTip(QStringLiteral("Send an email"));
    send->setAutoDefault(false);
    row->addWidget(send);
    connect(send, &QPushButton::clicked, this, [this] { btnEmail2Click(); });
}

// Groups ---------------------------------------------------------------------------------------

void TMemberForm::TabGroupShow()
{
    // The choices are read once and kept while the query is open. btnQuickAddGroupsClick closes it
    // to force a new read, and after a failed open the next visit tries again.
    if (!FIBGroupQuery->isOpen()) {
        RunCommand(QStringLiteral("reading the groups"), [&] {
            FIBGroupQuery->open();
        });
        // Clearing and filling the box moves its current index. The signal is held back meanwhile,
        // which is why Add is switched off by hand below.
        const QSignalBlocker quiet(groupChoice_);
        groupChoice_->clear();
        groupChoice_->addItem(QString(), 0);
        if (FIBGroupQuery->isOpen())
            for (FIBGroupQuery->first(); !FIBGroupQuery->eof(); FIBGroupQuery->next())
                groupChoice_->addItem(FIBGroupQuery->value(QStringLiteral("NAME")).toString(),
                                      FIBGroupQuery->value(QStringLiteral("CATEGORY_ID")));
        groupChoice_->setCurrentIndex(0);
        grpAdd_->setEnabled(false);
    }
    GroupQueryRefresh();
}

// Reads the member's groups again for the current PLAYER_ID. Called when the page is shown and
// after an add or a remove, since the grid and the Remove button follow this data set.
void TMemberForm::GroupQueryRefresh()
{
    RunCommand(QStringLiteral("reading group information"), [&] {
        ui::WaitCursor hourglass;
        FIBGroupMemberQuery->setParam(QStringLiteral("PlayerID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
        RefreshDataSet(*FIBGroupMemberQuery, false);
    });
    grpDel_->setEnabled(FIBGroupMemberQuery->isOpen() && !FIBGroupMemberQuery->isEmpty());
}

void TMemberForm::GrpAddBtnClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    if (!FIBGroupQuery->isOpen() || FIBGroupQuery->isEmpty())
        return;
    const int group = groupChoice_->currentData().toInt();
    if (group <= 0)
        return;
    // The check for a duplicate below needs the member's own list.
    if (!FIBGroupMemberQuery->isOpen())
        GroupQueryRefresh();
    // Looks through the list by row number instead of stepping the current record. With groups 4
    // and 7 held and 7 chosen, the second row sets held, the loop ends and the user gets the
    // message instead of a second entry.
    bool held = false;
    if (FIBGroupMemberQuery->isOpen())
        for (int r = 0; r < FIBGroupMemberQuery->recordCount() && !held; ++r)
            held = FIBGroupMemberQuery->value(r, FIBGroupMemberQuery->fieldIndex(QStringLiteral("CATEGORYID"))).toInt()
                   == group;
    if (held) {
        ui::dialogs().message(QStringLiteral("Member is already in this group"), ui::Icon::Warning);
    } else {
        RunCommand(QStringLiteral("updating group information"), [&] {
            AddMemberToGroup(writeTransaction(), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt(), group,
                             QDate::currentDate());
        });
    }
    GroupQueryRefresh();
}

void TMemberForm::GrpDelBtnClick()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    // The question and the delete both read the current record, so it is first moved to the row
    // chosen in the grid.
    if (!toCurrentRow(groupsGrid_, *FIBGroupMemberQuery))
        return;
    const QString member = FIBMemberQuery.value(QStringLiteral("FIRST_NAME")).toString() + QLatin1Char(' ')
                           + FIBMemberQuery.value(QStringLiteral("SURNAME")).toString();
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you want to remove %1 from the group %2?")
                                   .arg(member, FIBGroupMemberQuery->value(QStringLiteral("NAME")).toString())))
        return;
    RunCommand(QStringLiteral("deleting group information"), [&] {
        RemoveFromGroup(writeTransaction(), FIBGroupMemberQuery->value(QStringLiteral("ENTITYID")),
                        FIBGroupMemberQuery->value(QStringLiteral("ENTITYTYPE")),
                        FIBGroupMemberQuery->value(QStringLiteral("CATEGORYID")));
    });
    GroupQueryRefresh();
}

void TMemberForm::btnQuickAddGroupsClick()
{
    OpenAsMainCommand(MainCommand::Categories1Click,
                      [this] { mail::OpenMailingGroups(MaindataModule().MainFIBDatabase, this); });
    // Groups may have been added or renamed in that window; closing the query makes TabGroupShow
    // fill the combo box anew.
    FIBGroupQuery->close();
    TabGroupShow();
}

// Tags -----------------------------------------------------------------------------------------

void TMemberForm::TabTagsShow()
{
    if (!FIBTagQuery->isOpen())
        TagQueryRefresh();
}

void TMemberForm::TagQueryRefresh()
{
    RunCommand(QStringLiteral("reading the member's tags"), [&] {
        FIBTagQuery->setParam(QStringLiteral("PlayerID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
        RefreshDataSet(*FIBTagQuery, false);
    });
    // Also covers a failed read: a closed data set leaves nothing to remove.
    tagDel_->setEnabled(FIBTagQuery->isOpen() && !FIBTagQuery->isEmpty());
}

void TMemberForm::SpeedButtonAddTagClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    const int tag = EditCodesDialog(MaindataModule().MainFIBDatabase, -24, true, false);
    // A result of 0 or less means that no tag was picked, so nothing is written.
    if (tag <= 0)
        return;
    RunCommand(QStringLiteral("updating tag information"), [&] {
        AddMemberTag(writeTransaction(), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt(), 0, tag);
    });
    TagQueryRefresh();
}

void TMemberForm::SpeedButtonDeleteTagClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    if (!toCurrentRow(tagsGrid_, *FIBTagQuery))
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to remove this member tag?"), ui::Icon::Warning))
        return;
    RunCommand([&] {
        FailureShownAs(UpdateErrorText, [&] {
            RemoveMemberTag(writeTransaction(), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt(), 0,
                            FIBTagQuery->value(QStringLiteral("TAGID")).toInt());
        });
    });
    TagQueryRefresh();
}

// E-mail ---------------------------------------------------------------------------------------

void TMemberForm::btnEmail2Click()
{
    // What is typed must reach the data set first, because the address is read from there and not
    // from the editor. submitAll returns the text of a problem, empty when there is none.
    if (const QString problem = submitAll(); !problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Warning);
        return;
    }
    // A null address does nothing; an empty one still opens the editor.
    const QVariant to = FIBMemberQuery.value(QStringLiteral("EMAIL2"));
    if (!to.isNull())
        openMessageEditor(to.toString());
}

} // namespace pennant
