#pragma once
// "Mailing List Category Administration": one mailing-list group with its
// members, teams, clubs and leagues.
//
//     TCategoryForm form(MaindataModule().MainFIBDatabase);
//     form.OpenCategory(NextTableID("Category", true).toInt(), idsOneALine, mail::Member);
//     form.exec();
//
// OpenCategory opens the group (a new one when there is no row with the id,
// active) and adds the lines of the ids text whose integer is above 0. Member
// changes (Add, Remove, "Add Team Members") are written at once for a group
// that exists; for a new group they wait in the window's transaction with the
// group row: OK saves them together, Cancel leaves neither the group nor any
// member row.
//
// The pick list of the candidates is PickFromList (the reports' pick list);
// the member, team, club and league windows, of higher floors, are the
// installed MailOuterWindows'.

#include "platform/db/DataSet.h"
#include "platform/ui/RecordDialog.h"

#include <QVariant>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace pennant::ui {
class DataGrid;
}

namespace pennant::mail {

class TCategoryForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    explicit TCategoryForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TCategoryForm() override;

    // See the file comment. Type is the kind of the ids (every caller: 4, members).
    void OpenCategory(int groupId, const QString &idsText, int type);

    int GroupID() const { return groupId_; }
    bool IsNewGroup() const { return isNew_; }
    db::DataSet &category() { return category_; }
    db::DataSet &members() { return members_; }
    ui::DataGrid *MemberGrid() const { return grdMembers; }

    QPushButton *btnAddMembers = nullptr, *btnEditMember = nullptr, *btnRemoveMembers = nullptr;
    QLabel *lblMemberCount = nullptr;
    QMenu *MemberMenu = nullptr;
    QAction *AddTeamMembersAction = nullptr;

    // The pick list: Sql (its parameters in Params), sorted by SortColumn,
    // Captions one per line, the window's Instruction, one or several rows;
    // the chosen keys one a line, empty when cancelled.
    std::function<QString(const QString &sql, const QString &sortColumn, const QString &captions,
                          const QVariantList &params, bool multiSelect, const QString &instruction)>
        PickFromList;

public slots:
    void AddMembersClick();
    void EditMemberClick();
    void RemoveMembersClick();
    void AddTeamMembersClick();

protected:
    QString validate() override;
    void showEvent(QShowEvent *event) override;

private:
    // Runs a change of the members in the window's transaction: committed at
    // once for a group that exists; a failure is shown and undone.
    void changeMembers(const QString &phrase, const std::function<void(db::Transaction &)> &change);
    void readMembers(const QVariant &entityId = {}, const QVariant &type = {});

    db::Connection &connection_;
    db::DataSet category_;
    db::DataSet members_;
    ui::DataGrid *grdMembers = nullptr;
    int groupId_ = 0;
    bool isNew_ = false;
};

} // namespace pennant::mail
