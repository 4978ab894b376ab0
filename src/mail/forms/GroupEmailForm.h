#pragma once
// "Select Members for Group Email": the recipients of a group e-mail, gathered
// from a mailing-list group or from all members into this connection's
// recipient list (EMAILLIST, emptied when the window is made).
//
//     TGroupEmailForm picker(MaindataModule().MainFIBDatabase);
//     if (picker.exec() == QDialog::Accepted)
//         use(picker.EmailAddresses);

#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"

#include <QStringList>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace pennant::ui {
class DataGrid;
class DataSetModel;
}

namespace pennant::mail {

class TGroupEmailForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TGroupEmailForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TGroupEmailForm() override;

    // Filled by OK: the list's addresses and names, in the list's order.
    QStringList EmailAddresses, EmailNames;

    db::DataSet &groupChoices() { return groups_; }
    db::DataSet &groupRows() { return groupRows_; }
    db::DataSet &recipients() { return list_; }
    // Shows the group (its id; 0 " All Members") in the group grid.
    void ShowGroup(int categoryId);

    QComboBox *cbGroup = nullptr;
    QCheckBox *chkMembersWithEmail = nullptr;
    ui::DataGrid *grdGroup = nullptr, *grdRecipients = nullptr;
    QLabel *lblGroupCount = nullptr, *lblGroupSelected = nullptr, *lblRecipientCount = nullptr;
    QPushButton *btnAddGroup = nullptr, *btnAddSelected = nullptr, *btnQuickAdd = nullptr, *btnEditGroups = nullptr;
    QPushButton *btnRemoveRecipients = nullptr, *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    QMenu *GroupMenu = nullptr, *RecipientMenu = nullptr;
    QAction *EditMemberAction = nullptr, *EditTeamAction = nullptr, *SelectAllAction = nullptr;
    QAction *QuickAddAction = nullptr, *RemoveRecipientsAction = nullptr;

public slots:
    void AddGroupClick();
    void AddSelectedClick();
    void QuickAddClick();
    void RemoveRecipientsClick();
    void EditGroupsClick();
    void EditMemberClick();
    void EditTeamClick();
    void SelectAllClick();
    void OKClick();

private:
    void readGroups();
    void readRecipients();
    void showChosenGroup();
    void updateGroupLabels();
    bool addRows(const QList<int> &rows, bool countMissing);

    db::Connection &connection_;
    db::DataSet groups_, groupRows_, list_;
    ui::DataSetModel *groupChoiceModel_ = nullptr;
    int shownGroup_ = -1;
};

} // namespace pennant::mail
