#pragma once
// Two small dialogs of the full match entry window:
// "Editing Player Roles" (TPlayerRolesForm): the game roles and positions of
// one player of one side in one match;
// "Edit Players in Match" (TEditPlayerMatchForm): the game type, players and
// handicaps of one individual match (game).
// Each keeps its changes until OK, which stores them as one action; a failed
// store keeps the dialog open with the error. Cancel, Escape and the close
// box never drop them unasked (the form's typed-work question).
#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/RecordDialog.h>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace pennant::results {

class TPlayerRolesForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    explicit TPlayerRolesForm(db::Connection &connection, QWidget *parent = nullptr);

    // Prepares the dialog for the player of the side in the match; the name
    // shown is read from the member's record.
    void Open(int playerId, int teamId, int matchId, int sportId);

    // The chosen entry of the role or position list is added (add right;
    // a code the player already holds is refused).
    void AddRole(int uniqueId);
    void AddPosition(int uniqueId);
    // Removes the current row after asking (delete right).
    void RemoveCurrent();
    // The quick edit of the role (-30) or position (-1) codes in the
    // program's code editor, then the list again.
    void EditCodes(int codeType);
    // OK: stores the roles; false (dialog stays open) when that failed.
    bool SaveAndClose() { return save(); }
    void CancelAndClose() { reject(); }

    db::DataSet &roles() { return roles_; }
    db::DataSet &positionList() { return positions_; }
    db::DataSet &roleList() { return roleCodes_; }
    QLabel *caption() const { return caption_; }

public slots:
    void reject() override;

protected:
    void store() override;
    QString failureText(const QString &message) const override;
    bool hasOtherChanges() const override;

private:
    void add(int uniqueId, db::DataSet &list, const QString &type, const QString &already);
    void fillList(db::DataSet &list, QComboBox *box);
    int sportId_ = 0;

    db::Connection &conn_;
    db::Transaction tr_;
    db::DataSet roles_, positions_, roleCodes_;
    int playerId_ = 0, teamId_ = 0, matchId_ = 0;
    QString playerName_;
    QLabel *caption_ = nullptr;
    QTableView *grid_ = nullptr;
    QComboBox *roleBox_ = nullptr, *positionBox_ = nullptr;
    std::unique_ptr<ui::DataSetModel> model_;
};

class TEditPlayerMatchForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    explicit TEditPlayerMatchForm(db::Connection &connection, QWidget *parent = nullptr);

    int MatchID = 0, Team1ID = 0, Team2ID = 0, GameNo = 0;
    bool Singles = false;   // a singles competition of members: the sides are the players

    // Opens the game and the two player lists.
    void FormShow();
    // The player-2 and player-3 clear buttons (delete right): the slot gets "No Player".
    void ClearPlayer(int slot, int side);
    // OK: stores the game; false (dialog stays open) when that failed.
    bool SaveAndClose() { return save(); }
    void CancelAndClose() { reject(); }

    db::DataSet &game() { return game_; }
    db::DataSet &players(int side) { return side == 1 ? list1_ : list2_; }
    QWidget *slotEditor(int slot, int side) const;

public slots:
    void reject() override;

protected:
    void store() override;
    QString failureText(const QString &message) const override;
    void saveFailed() override;

private:
    void gameTypeShown();
    void playerChosen(const QString &field);

    db::Connection &conn_;
    db::Transaction tr_;
    db::DataSet game_, list1_, list2_;
    db::DataSetSubscription sub_;
    QPushButton *clear_[2][2] = {};   // [slot 2/3][side]
    QLabel *gameLabel_ = nullptr;
    QVBoxLayout *content_ = nullptr;
    bool showing_ = false;
};

// Opens "Edit Players in Match" for the game; true after OK.
bool EditPlayersInMatch(QWidget *parent, int matchId, int team1, int team2, bool singles, int gameNo);
// Opens "Editing Player Roles" for the player; true after OK.
bool EditPlayerRoles(QWidget *parent, int playerId, int teamId, int matchId, int sportId);

} // namespace pennant::results
