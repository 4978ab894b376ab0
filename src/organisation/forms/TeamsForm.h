#pragma once
// "Team Administration": one team (TEAMS) with its registered players
// (REGPLAY) and, opened for a competition, its entry there (COMPETITORS) and
// the competition's team counts (COMP); its officials, mailing-list groups,
// competitions, custom fields, colours, logo and notes.
//
// OK is one action: the competition's counts, the competitor row, the team
// row, the registration edits and the registrations of a new team of players
// are written in one transaction and committed together; a failure is shown,
// nothing is kept and the window stays open. Cancel writes nothing. The logo,
// the officials, the groups, adding and de-registering players are saved at
// once by their own commands.

#include "organisation/forms/OfficialsPage.h"
#include "organisation/forms/StoredLogo.h"
#include "organisation/forms/TabbedRecordForm.h"

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/RecordDialog.h>

#include <QTime>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace pennant::organisation {

class TEditOfficialForm;

class TTeamsForm : public TTabbedRecordForm {
    Q_OBJECT
public:
    enum { ModeEdit = 2, ModeInsert = 3 };

    explicit TTeamsForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TTeamsForm() override;

    // Opens the window once, modal, in Mode on team TeamID (-999: new) of
    // competition CompID (0 or less: none), new teams with NewRecStatus; true
    // after OK, *AddAnother after OK+.
    static bool Open(db::Connection &connection, int mode, int compId, int teamId, int newRecStatus,
                     bool *addAnother = nullptr);

    // Set by the caller before OpenFormWith.
    int OpenMode = 0;
    bool InCompetition = false;
    int CompID = 0;
    int NewRecStatus = 0;
    int TeamID = 0;

    // Loads the team (a key without a row starts a new one) and prepares the
    // pages. TeamIsPlayer 'T': a team of PlayerID and Player2ID (0: none).
    // Not Interactive: the window saves itself as soon as it is shown.
    void OpenFormWith(int compId, int teamId, bool openOnPlayersPage, QChar teamIsPlayer, int playerId, int player2Id,
                      bool interactive);
    int GetTeamID() const { return TeamID; }
    // True after OK+ on a new team.
    bool AddAnotherTeam() const { return addAnother_; }

    db::DataSet &team() { return team_; }
    db::DataSet &competitor() { return competitor_; }
    db::DataSet &players() { return players_; }
    db::DataSet &officials() { return officials_; }
    TOfficialsPage &officialsPage() { return officialsPage_; }
    db::DataSet &memberships() { return memberships_; }
    db::DataSet &groups() { return groups_; }
    db::DataSet &matches() { return matches_; }
    db::DataSet &playedCompetitions() { return played_; }
    db::DataSet &venues() { return venues_; }
    // Brings the page named Name forward ("scrTeamDetails", "tabPlayers",
    // "tabOfficials", "tabGroups", "tabCompetitions", "tabCustomFields",
    // "tabColours", "tabNotes").
    void showPage(const QString &name);
    bool hasLogo() const { return logo_.hasLogo(); }
    bool isNewTeam() const { return isNew_; }

    QPushButton *btnOKPlus = nullptr;
    QPushButton *btnGenerateName = nullptr, *btnAddClub = nullptr, *btnAddVenue = nullptr, *btnAddTeamLevel = nullptr;
    QPushButton *btnEmail = nullptr, *btnWebsite = nullptr, *btnPostcode = nullptr;
    QPushButton *btnAddPlayer = nullptr, *btnEditPlayer = nullptr, *btnDeregister = nullptr;
    QPushButton *btnAddGroup = nullptr, *btnRemoveGroup = nullptr, *btnEditGroups = nullptr;
    QPushButton *btnLoadLogo = nullptr, *btnCameraLogo = nullptr, *btnClearLogo = nullptr;
    QComboBox *cbCompetitions = nullptr, *cbGroups = nullptr;
    QLabel *lblHeader = nullptr, *lblPlayerCount = nullptr, *lblLogo = nullptr, *lblNoPlayers = nullptr;
    QGroupBox *grpTeamOptions = nullptr;

    // The windows this one opens (tests replace them to work them themselves).
    std::function<void(int memberId)> showMemberForm;
    // The preview of a chosen logo file: true to take it, with the file to store.
    std::function<bool(const QString &file, QString *accepted)> previewLogo;

public slots:
    // OK (Another false) and OK+ (Another true); true when the team was saved.
    bool OKBtnClick(bool another = false);
    void reject() override;
    // The team's name from its active registered players; with Message the
    // user is told the new name.
    void GenerateTeamName(bool message);
    void LoadPlayers();
    void AddPlayerClick();
    void EditPlayerClick();
    void DeregisterClick();
    void ClearPlayerField(const QString &field);
    void CompetitionChosen();
    void LoadOfficials();
    // The matches of the competition current in the played list.
    void ShowCompetitionMatches();
    void LoadGroups();
    void AddGroupClick();
    void RemoveGroupClick();
    void EditGroupsClick();
    void LoadCompetitions();
    void LoadLogoClick();
    void CameraLogoClick();
    void ClearLogoClick();
    void QuickAddClubClick();
    void QuickAddVenueClick();
    void QuickAddTeamLevelClick();
    void EmailClick();
    void WebsiteClick();
    void PostcodeClick();
    void ExportPlayersClick(int format);

protected:
    void showEvent(QShowEvent *event) override;
    void enterPressed() override;
    QString validate() override;
    void store() override;
    void saveFailed() override;
    void afterSave() override;

private:
    void build();
    void refreshVenues();
    void refreshLookups();
    void refreshPlayerRolesAndPositions();
    void loadPlayedChoice();
    void updateHeader();
    void fieldChanged(const db::DataSetChange &change);
    // The club's name put into an empty team name is offered, not imposed:
    // the team name box holds it selected whenever it is entered, so that
    // what is typed there replaces it.
    void offerClubName();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void pageEntered(int index);
    bool commitRegistrationEdits(const QString &where);
    // The save's writes in the form's transaction, committed once.
    void writeTeam();
    void reloadTeam();
    void backToEditing();
    int sportIdForLists() const;

    db::DataSet team_, competitor_, players_;
    db::DataSet clubs_, venues_, levels_, countries_, roles_, positions_, officials_, groups_, memberships_,
        matches_, played_, playedChoice_;
    db::DataSetSubscription teamWatch_;
    QWidget *detailsPage_ = nullptr, *playersPage_ = nullptr, *groupsPage_ = nullptr, *competitionsPage_ = nullptr;
    ui::DataGrid *playersGrid_ = nullptr, *officialsGrid_ = nullptr, *membershipsGrid_ = nullptr,
               *playedGrid_ = nullptr, *matchesGrid_ = nullptr;
    int compStyle_ = 0;
    QString compName_;
    QStringList enteredIn_;  // outside a competition: the season's competitions the team is entered in
    int listCompId_ = 0;  // the competition whose registrations are listed
    int playerId_ = 0, player2Id_ = 0;
    QChar teamIsPlayer_ = QLatin1Char('F');
    bool isNew_ = false;
    bool interactive_ = true;
    bool openOnPlayers_ = false;
    bool addAnother_ = false;
    bool another_ = false;  // the save under way is OK+'s
    TLogoPage logo_;
    TOfficialsPage officialsPage_;
    bool built_ = false;
    bool officialsLoaded_ = false, competitionsLoaded_ = false;
    bool autoSaved_ = false;
    QVariant clubOnEntry_, lastName_, lastLadderName_;
    QString offeredName_;
};

} // namespace pennant::organisation
