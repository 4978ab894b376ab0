#pragma once
// "Officials Entry Form": one member's position at a league, club, team,
// competition, venue or match (one OFFICIALS row). Callers create it, call
// exactly one of the two set-up operations, show it modally and reload their
// own list; Accepted means the checks passed and the row was saved.
//
// The member's Official / Coach flags and the coach's Coach_Active are
// written in the transaction of the row itself: a failed save changes
// neither, is shown, and keeps the window open.

#include "members/forms/MemberForm.h"

#include <platform/db/DataSet.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/RecordDialog.h>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pennant::organisation {

class TEditOfficialForm : public ui::RecordDialog {
    Q_OBJECT
public:
    explicit TEditOfficialForm(db::Connection &connection, QWidget *parent = nullptr);
    // Works in the transaction of the window that opens it (the Member
    // Details window): OK writes the row there and commits nothing, Cancel
    // and a failed save leave that transaction as it was; the member's
    // flags are left to that window (SavedCoachingPosition tells it).
    explicit TEditOfficialForm(db::Transaction &shared, QWidget *parent = nullptr);
    ~TEditOfficialForm() override;

    // For the entity windows: an existing row (OfficialID) is edited; for
    // any other id the member is chosen first, from the members of ClubFilter
    // (all members when 0).
    void OpenFormWith(int memberId, int entityId, int entityKind, int position, int officialId, int clubFilter,
                      int codeType);
    // For the member window, which knows the member: the details at once.
    void OpenForMember(int memberId, int entityId, int entityKind, int position, int officialId,
                       const QString &firstName, const QString &surname, int codeType, bool coachingOnly);

    db::DataSet &official() { return official_; }
    db::DataSet &members() { return members_; }
    db::DataSet &entities() { return entities_; }
    db::DataSet &positions() { return positions_; }
    ui::FieldBindings *fields() const { return fields_; }
    ui::DataGrid *memberGrid() const { return memberGrid_; }
    // After OK in a shared transaction: whether the position saved is a coaching one.
    bool SavedCoachingPosition() const { return savedCoaching_; }
    bool selectionShown() const;

    QLineEdit *edtSearch = nullptr;
    QCheckBox *chkShowAll = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *btnSelect = nullptr, *btnSelectCancel = nullptr, *btnNewMember = nullptr;
    QPushButton *btnAddEntity = nullptr, *btnAddPosition = nullptr;

public slots:
    // OK of the selection panel (and a double click on a member).
    void SelectMemberClick();
    void ShowAllMembersClick();
    void SearchChanged(const QString &text);
    // Moves the member list one up (-1) or down (+1), wrapping at either end.
    void StepMember(int step);
    void NewMemberClick();
    void AddEntityClick();
    void AddPositionClick();
    // Save: the checks in order, then the row and the member's flags in one transaction.
    bool SaveBtnClick() { return save(); }
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QString validate() override;
    void store() override;
    void saveFailed() override;
    void rollBackSave(bool posted) override;

private:
    void build();
    void openOfficial(int officialId);
    void loadPositions();
    void loadEntities(int kind);
    void loadMembers();
    void beginNewRow(int playerId, const QVariant &onlineId, const QString &firstName, const QString &surname);
    void showDetails();
    void entityKindChanged();

    db::Connection &connection_;
    db::DataSet official_;
    db::DataSet members_;
    db::DataSet entities_;
    db::DataSet positions_;
    ui::FieldBindings *fields_ = nullptr;
    ui::DataGrid *memberGrid_ = nullptr;
    QWidget *pnlSelect_ = nullptr;
    QWidget *pnlDetails_ = nullptr;
    QLabel *lblEntity_ = nullptr;
    db::DataSetSubscription kindWatch_;

    int entityKind_ = 0;
    int entityId_ = 0;
    int clubFilter_ = 0;
    int codeType_ = -14;
    bool coachingOnly_ = false;
    bool entityKindEnabled_ = false;
    bool isNewRow_ = false;
    bool loadingKind_ = false;
    db::Transaction *shared_ = nullptr;
    bool savedCoaching_ = false;
};

// The window for a position of the Member Details window's member, in that
// window's transaction (the program installs it as its MemberPositionWindow).
MemberPositionResult ShowMemberPositionWindow(db::Transaction &tr, const MemberPositionRequest &request);

} // namespace pennant::organisation
