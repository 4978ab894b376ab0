#pragma once
// The commands of "Members Administration" that act on the selected members
// or on the current one: status, archiving, roles, season registration,
// mailing list, letter case, clubs, packages, tags, groups, e-mail, delete,
// select all, photo and new clearances. The work of each is a routine of
// members/MemberBulkActions.h run in one transaction that commits once; a
// failure rolls the action back and is shown.

#include "core/WaitProgress.h"
#include "members/MemberBulkActions.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace pennant::mail {
struct RecipientArguments;
}

namespace pennant::members {

class TEditPlayerForm;

class TMemberListBulkCommands : public QObject
{
    Q_OBJECT
public:
    explicit TMemberListBulkCommands(TEditPlayerForm &list);

    // What the commands ask of other windows; each defaults to the real one.
    // The tag code chosen in the lookup-code window (0: none).
    std::function<int()> pickTag;
    // The date picker (an invalid date when cancelled).
    std::function<QDate(const QString &caption)> pickDate;
    // The message editor on a new message to the recipients.
    std::function<void(int messageId, const mail::RecipientArguments &recipients)> composeEmail;
    // The group window on group GroupId (a new group when it does not exist)
    // with the members of IdsText (one id a line) added; modal.
    std::function<void(int groupId, const QString &idsText)> openGroup;
    // The clearance windows: Kind 0 internal, 1 inward, 2 outward, on a new
    // clearance key; Globals().ClearanceMemberID holds the member.
    std::function<void(int kind, int clearanceId)> openClearance;
    // The camera and the preview: the picture taken and accepted, passed to
    // Store (nothing when cancelled or failed).
    std::function<void(QWidget *window, std::function<void(const QByteArray &jpeg)> store)> takePhoto;
    // The wait window over the list that the walks over many members report
    // to (none: they work silently).
    WaitWindowFactory waitWindow;

    // The status, member status and batch-processing entries of the list's menu.
    void BuildStatusMenus(QMenu *menu);
    // Tag, Untag and the e-mail entries under the menu's tags entry.
    void BuildTagMenus(QMenu *menu);
    // The buttons and the entries the list built before these commands came.
    void InstallCommands();
    // The entries' states for Selected rows, as the menu opens.
    void PrepareMenu(int selected);

    // --- the commands
    void FinancialClick(bool financial);
    void RecordInactiveClick();
    void RecordActiveClick();
    void UpdateMemberStatus(int kind);
    void RegisterInSeasonClick(SeasonRole role);
    void MailingListClick(bool add);
    void LetterCaseClick(const QString &caption, const QString &column, LetterCase letterCase);
    void PlayerActiveClick(bool active);
    void AssignToClubClick();
    void ApplyPackageClick();
    void SetPackageExpiryClick();
    void TagClick();
    void UntagClick();
    void EmailClick();
    void NewGroupClick();
    void AddToGroupClick();
    void DeleteClick();
    void SelectAllClick();
    void PhotoClick();
    void ClearanceClick(int kind);

private:
    // Record inactive and record active: the rights, the question, the walk
    // under the wait window in one transaction, the reload and the count.
    void walkRecordStatus(const QString &question, const QString &where,
                          const std::function<MemberWalkResult(db::Transaction &, const QList<int> &, WaitProgress &)> &walk,
                          const std::function<QString(int changed, int selected)> &done);
    QList<int> selectedRows() const;
    QList<int> selectedIds() const;
    QString selectedIdLines() const;
    QVariant value(int row, const QString &field) const;
    QString memberName(int row) const;
    void reload();
    // The wait window of a walk (a silent one without waitWindow).
    std::unique_ptr<WaitProgress> openWait() const;
    // A menu entry that runs Run.
    QAction *addEntry(QMenu *menu, const QString &caption, std::function<void()> run);

    TEditPlayerForm &list_;
};

} // namespace pennant::members
