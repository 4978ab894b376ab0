#pragma once
// "Tribunal Appearance Administration": one tribunal case (a TRIBUNAL row):
// the charged member, the match it arose from, the offence, the hearing, the
// result, the penalty with its expiry, the suspended penalty, the witness and
// the reporter. Callers create it, call OpenFormWith or OpenForMatch, set Tag
// (0 the lists, 2 a reported send-off, 3 a reported offence), show it
// modally; Accepted means the case was saved.
//
// OK writes the case and the member's suspension date (the latest expiry of
// the member's cases, this case's new values included) in one transaction:
// a failed save changes neither, is shown, and keeps the window open.

#include <platform/db/DataSet.h>
#include <platform/db/Savepoint.h>
#include <platform/ui/RecordDialog.h>

#include <QDate>

#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pennant::organisation {

class TTribunalForm : public ui::RecordDialog {
    Q_OBJECT
public:
    explicit TTribunalForm(db::Connection &connection, QWidget *parent = nullptr);
    // Works in the transaction of the window that opens it (the scorecard,
    // which wrote the case there): OK writes into it and commits nothing;
    // Cancel and a failed save leave it as it was.
    explicit TTribunalForm(db::Transaction &shared, QWidget *parent = nullptr);
    ~TTribunalForm() override;

    // Opens case TribunalID; a new case with that key when there is none
    // (asking for the member at once when PlayerID is 0).
    void OpenFormWith(int TribunalID, int PlayerID);
    // OpenFormWith, then the member, team, competition, dates, match and
    // (when given) the result of the case.
    void OpenForMatch(int TribunalID, int PlayerID, int TeamID, int CompID, const QDate &ChargeDate,
                      const QDate &HearingDate, const QString &Result, int MatchID);

    // Set by the opener before showing: 0 or 1 the lists, 2 a reported
    // send-off (match and result locked), 3 a reported offence (match locked).
    int Tag = 0;

    db::DataSet &tribunal() { return case_; }
    db::DataSet &offences() { return offences_; }
    db::DataSet &teams() { return teams_; }
    bool isNewCase() const { return isNew_; }
    // The editor of a field of the case.
    QWidget *editor(const QString &field) const;

    QLabel *lblPlayerName = nullptr, *lblPlayerClub = nullptr;
    QLabel *lblWitnessName = nullptr, *lblWitnessClub = nullptr;
    QLabel *lblMatchInfo = nullptr, *lblMatchDate = nullptr, *lblMatchTime = nullptr;
    QGroupBox *grpMatchDetails = nullptr;
    QPushButton *btnPickPlayer = nullptr, *btnPickWitness = nullptr, *btnPickMatch = nullptr;
    QPushButton *btnNoHearing = nullptr, *btnOffences = nullptr, *btnAddVenue = nullptr;

public slots:
    // The member pick for the player (Witness false) or the witness.
    void PickMember(bool witness);
    void PickMatchClick();
    void NoHearingClick();
    void OffencesClick();
    void AddVenueClick();
    // An offence chosen in the offence box: its usual penalty and type.
    void OffenceChosen(const QString &offence);
    // A competition chosen: the team list shows the teams that played in it.
    void CompetitionChosen();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    QString validate() override;
    void store() override;
    void rollBackSave(bool posted) override;
    void saveFailed() override;

private:
    void build();
    void buildFields();
    void reloadLists();
    void loadTeams(bool filtered);
    void showPlayer();
    void showWitness();
    void showMember(const QString &field, QLabel *name, QLabel *club, const QString &none);
    void showMatchDetails();
    QString submitFields();
    void ensureEditing();
    void chargeDateChanged();

    db::Connection &connection_;
    db::Transaction *shared_ = nullptr;
    // The save's own savepoint in a shared transaction: only the save goes back on failure.
    db::Savepoint &caseSave();
    std::unique_ptr<db::Savepoint> caseSave_;
    db::DataSet case_;
    db::DataSet offences_, comps_, teams_, venues_, matchInfo_;
    std::vector<std::unique_ptr<ui::FieldBindings>> fields_;
    QVBoxLayout *root_ = nullptr;
    QWidget *fieldArea_ = nullptr;
    db::DataSetSubscription watch_;
    int tribunalId_ = 0;
    bool isNew_ = false;
    bool teamsFiltered_ = false;
};

// The case window as the other windows open it (the program installs these):
// the member list's new case of the member, charged and heard today;
void AddTribunalAppearance(db::Connection &conn, int playerId);
// full match entry's send-off (result "Send Off", match and result locked)
// or reported offence (match locked), and its existing send-off case;
void OpenMatchTribunalCase(db::Connection &conn, int tribunalId, int playerId, int teamId, int compId,
                           const QDate &chargeDate, const QDate &hearingDate, const QString &result, int matchId,
                           bool reportedOffence);
void EditSendOffCase(db::Connection &conn, int tribunalId);
// the scorecard's reported offence, written in its transaction: true after OK.
bool EditReportedOffence(db::Transaction &tr, int tribunalId);

} // namespace pennant::organisation
