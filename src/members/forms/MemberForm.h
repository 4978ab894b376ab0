#pragma once
// The Member Details window: one member viewed, added or edited. Callers
// create it without owner, may fill NewMember and OpenOnUmpireTab, call
// OpenMember, show it modally (exec) and read the result: 1 after OK or OK+
// (saved), 2 after Cancel or a duplicate warning that ended the adding.
//
// Every data set of the window works in one transaction, read-only until the
// window's first write: OK writes the member
// row, its detail rows, a new member's season and club rows and the action
// log row together, or nothing; a failed save keeps the window open with the
// error. Cancel rolls everything back (the id drawn for a new member is not
// used again).

#include "members/MemberDetails.h"
#include "members/MemberOuterWindows.h"
#include "members/MemberRecord.h"
#include "members/MemberRoles.h"

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <QImage>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace pennant {

struct MemberPositionRequest;
class TMemberContractsPage;

class TMemberForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TMemberForm(QWidget *parent = nullptr);
    ~TMemberForm() override;

    // Loads the member with this id for editing; when there is none (callers
    // pass -9999 to add) starts a new member from GEN_PLAYER_ID with the
    // defaults of NewMember and returns its id.
    int OpenMember(int playerId);

    NewMemberRecord NewMember;
    bool OpenOnUmpireTab = false;
    // False: "OK+" (save and add another) is never offered, also for a new
    // member; set before showing by callers that add exactly one member.
    bool OfferAddAnother = true;
    int MemberID = 0;
    bool Closing = false;
    QStringList CompulsoryFields;
    QStringList HiddenFields;
    QStringList ReadOnlyFields;
    bool HasPhoto = false;
    int ShownPackageID = 0;

    // The buttons and parts, for the callers' tests.
    QPushButton *okButton() const { return ok_; }
    QPushButton *okPlusButton() const { return okPlus_; }
    QPushButton *cancelButton() const { return cancel_; }
    QTabWidget *pages() const { return pages_; }
    // The page named Name (its object name: "tabContactDetails", "tabPlayer",
    // "tabSeasons", "tabMatchOfficial", ...), nullptr when none. Pages are
    // known by name: their tabs show the customer's words.
    QWidget *page(const QString &name) const;
    // The editor of a PLAYRAW column (or PLAYERDETAILS column), nullptr when none.
    QWidget *editor(const QString &field) const;
    QWidget *notesEditor() const;
    QCheckBox *roleBox(MemberRole role) const;
    db::DataSet &memberQuery() { return FIBMemberQuery; }
    db::DataSet &playerDetailsQuery() { return FIBPlayerDetailsQuery; }
    bool isNewMember() const { return isNew_; }

    // OK (Plus false) and OK+ (Plus true).
    void SaveBtnClick(bool plus);
    void CancelBtnClick();
    // The role boxes' handler (Clicked nullptr: after loading).
    void MemberTypeClick(QCheckBox *clicked = nullptr);
    void DBRadioGroupMAIClick(QChar mai);
    // The quick-edit button of a code list of the "Additional Info." page
    // (0 ethnicity, 1 occupation, 2 hair colour, 3 eye colour, 4 language,
    // 5 document type, 6 state team, 7 national team): the lookup-code
    // window, then the list read again.
    void QuickEditCodes(int list);
    void btnQuickAddPostCodeClick();
    // Send an e-mail to the member's address.
    void EmailMemberClick();
    // "Send an email" beside "Email 2": the message editor on the second
    // address (a null address does nothing).
    void btnEmail2Click();

    // "Groups": the mailing groups (the list of all read when the page is
    // first shown, the member's groups at every showing), adding the member
    // to the chosen group (the add right), removing a membership (the delete
    // right) and "Add/Edit Groups". "Tags": the member's current tags, adding
    // one chosen from the tag list (the add right), removing one (the edit
    // right). What they write goes in the window's transaction.
    void TabGroupShow();
    void GroupQueryRefresh();
    void GrpAddBtnClick();
    void GrpDelBtnClick();
    void btnQuickAddGroupsClick();
    void TabTagsShow();
    void TagQueryRefresh();
    void SpeedButtonAddTagClick();
    void SpeedButtonDeleteTagClick();
    QComboBox *groupChoice() const { return groupChoice_; }
    QTableView *groupsGrid() const { return groupsGrid_; }
    QTableView *tagsGrid() const { return tagsGrid_; }
    db::DataSet &groupMemberQuery() { return *FIBGroupMemberQuery; }
    db::DataSet &tagQuery() { return *FIBTagQuery; }
    // The exits of the name and birth date editors: the duplicate check of a
    // new member (Sender: the editor left).
    void DB_FirstnameExit(QWidget *sender);

    // "Membership Details": the package pick list, choosing a package, and
    // the expiry and balances that follow the member row's columns.
    void LoadMemberPackages();
    void DB_MembershipPackageCloseUp(const QVariant &key);
    void AttachFieldHandlers();
    db::DataSet &memberTypeQuery() { return FIBMemberTypeQuery; }

    // "Baseball/Softball": the member's PLAYBASE row (opened at the page's
    // first showing) and its main area of interest.
    void TabSheetSoftBaseShow();
    void MainRoleClick(QChar choice);
    db::DataSet &playbaseQuery() { return FIBPlaybaseQuery; }

    // The club of the header and the "Seasons" page.
    void LoadMemberClubs(int clubId);
    QString clubText() const;
    void LoadClubSeasons();
    void LoadLeagueSeasons();
    db::DataSet &clubSeasonQuery() { return FIBClubSeasonQuery; }
    db::DataSet &leagueSeasonQuery() { return FIBLeagueSeasonQuery; }
    // Edits the current row of the club list (League false) or of the league
    // list in the season dialog; ShowClubChoice offers the club pick.
    void EditSeason(bool league, bool showClubChoice = false);
    void btnSmallAddClubSeasonClick();
    void btnAddtoCurrentSeasonClick();
    void MemberClubsClick();
    // The grade button of the Player page and the package button of the
    // Membership Details page: the main window's commands, then the list read again.
    void GradeButtonClick();
    void MemberPackagesButtonClick();
    QWidget *notCurrentBox() const;

    // The photo: the member's PLAYERPHOTO row (opened with the member, saved
    // with it), shown in the photo box; loading a picture file through the
    // image preview, re-cropping, removing.
    void LoadMemberPhoto(int playerId);
    void ShowMemberPhoto();
    void LoadPhotoClick();
    // "Camera...": a picture through the capture object; the end of the
    // capture run offers the JPEG it delivered (empty: none) in the image
    // preview, or puts the picture from before back.
    void CameraPhotoClick();
    void WebCameraCameraStop(const QString &jpegFile);
    void PhotoDblClick();
    void ClearPhoto1Click();
    db::DataSet &photoQuery() { return FIBPhotoQuery; }

    // "Custom Fields" and "National Custom Fields": the fields in use under
    // their captions, the extra identifiers of the client configuration.
    void SetUpCustomFields();
    // The Player page's "Competition Games" (the teams, loaded at the first
    // showing, and under the chosen team its games) and "Permits" (read at
    // each showing; deleting one is saved with the member).
    void PageControlPlayerInfoChange();
    void LoadTeamHistory();
    void LoadGameHistory();
    void LoadPermits();
    void btnSmallAddPermitClick();
    void btnSmallEditPermitClick();
    void btnSmallDeletePermitClick();
    QTabWidget *playerInfo() const { return playerInfo_; }
    QTableView *teamsGrid() const { return teamsGrid_; }
    QTableView *gamesGrid() const { return gamesGrid_; }
    QTableView *permitsGrid() const { return permitsGrid_; }
    db::DataSet &playerTeamsQuery() { return FIBPlayerTeamsQuery; }
    db::DataSet &permitQuery() { return FIBPermitQuery; }
    // "Clearances" and "Tribunal" of the Player page: read only, loaded at
    // their first showing; each list's context menu prints its own report.
    void LoadClearances();
    void LoadTribunal();
    void ClearanceReportClick();
    void TribunalReportClick();
    QTableView *clearancesGrid() const { return clearancesGrid_; }
    // The game lists' "Export" menu: Format 1 Excel, 2 HTML, 3 CSV, 4 XML
    // through ExportGrid with the base name BaseText and the member's name;
    // 0 copies every row to the clipboard.
    void ExportMemberGrid(QTableView *grid, const QString &baseText, int format);
    // "Career Stats" of the Player page: the base ('B'), competition ('C')
    // and aggregate ('A') career rows of the default sport, each loaded at
    // the first showing. Base rows are added, changed and deleted in the
    // window's transaction. Rebuild rebuilds the member's statistics (a
    // member with unsaved changes is saved through OK first, or nothing is
    // done); the aggregate list's menu recalculates its rows.
    void LoadCareerStats();
    void CareerStatsQueryRefresh(QChar status);
    void AddBaseCareerClick();
    void EditBaseCareerClick();
    void DeleteBaseCareerClick();
    void RebuildStatsClick();
    void RecalculateAggregateCareerStatsClick();
    QTableView *careerGrid(QChar status) const { return careerGrids_[careerIndex(status)]; }
    db::DataSet &careerQuery(QChar status) { return *careerQueries_[careerIndex(status)]; }
    QPushButton *rebuildButton() const { return rebuild_; }
    // Whether the member, its details or the window's transaction hold
    // changes not yet saved.
    bool hasUnsavedChanges();
    QTableView *tribunalGrid() const { return tribunalGrid_; }

    // The role pages ("Coach", "Match Official", "Official", "Miscellaneous",
    // "Volunteer", "Other 1", "Other 2"): the coach's and match official's
    // detail rows (saved with the member), the positions held and the
    // accreditations of each role, Teams Coached, and the games coached and
    // officiated with a match official's pay and payments. Lists load at
    // their first showing; what their dialogs write goes in the window's
    // transaction, kept by OK and dropped by Cancel.
    enum class RoleList {
        CoachTeams, CoachAccred, UmpAccred, OfficialPositions, OfficialAccred, MiscPositions, MiscAccred,
        VolunteerPositions, VolunteerAccred, Other1Positions, Other1Accred, Other2Positions, Other2Accred,
        Count
    };
    void OpenCoachDetails();
    void OpenUmpireDetails();
    void LoadRoleList(RoleList list);
    void AddRoleRow(RoleList list);
    void EditRoleRow(RoleList list);
    void DeleteRoleRow(RoleList list);
    QTableView *roleGrid(RoleList list) const { return roleGrids_[int(list)]; }
    db::DataSet &roleQuery(RoleList list) { return *roleQueries_[int(list)]; }
    QPushButton *roleButton(RoleList list, const QString &action) const;
    db::DataSet &coachQuery() { return FIBCoachQuery; }
    db::DataSet &umpireQuery() { return FIBUmpireQuery; }
    QWidget *roleEditor(const QString &field) const;
    // The game-official lists of the Coach and Official pages (Coaching true:
    // coaching positions only), and the Match Official's matches with the
    // payments and their summary.
    void GamesOfficialsQueryRefresh(bool coaching);
    void UmpireGamesQueryRefresh();
    void AddPaymentClick();
    void EditPaymentClick();
    void DeletePaymentClick();
    void PrintPaymentsClick();
    QTableView *gamesCoachedGrid() const { return gamesCoachedGrid_; }
    QTableView *gamesOfficiatedGrid() const { return gamesOfficiatedGrid_; }
    QTableView *umpireGamesGrid() const { return umpireGamesGrid_; }
    QTableView *paymentsGrid() const { return paymentsGrid_; }
    db::DataSet &umpireGamesQuery() { return FIBUmpireGamesQuery; }
    db::DataSet &paymentsQuery() { return FIBUmpirePaymentsQuery; }
    // "Current Season Fees:", "Historical Season Fees:", "Total Payments Made:", "Balance Owing:".
    QString paymentSummary(int line) const;
    void ClearUmpireTypeClick();
    void SetUpNationalCustomFields();
    void RefreshCustomLookups();
    QLabel *photoBox() const { return photo_; }
    // The "Contracts" page.
    TMemberContractsPage *contractsPage() const { return contracts_; }
    const QImage &photo() const { return photoImage_; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void FormShow();
    void buildWindow();
    void buildHeader(QWidget *host);
    QWidget *addFieldsPage(const QString &name, const QString &caption, QList<ui::FieldDef> defs, db::DataSet &ds);
    void LoadPlayerDetails();
    void ApplyNewMemberDefaults();
    void FillNulls();
    void ApplyFieldLists();
    void ApplyOtherRoleNames();
    bool runDuplicateCheck(bool *closed);
    QString submitAll();
    void reloadMember();
    void rereadSeasons();
    void restoreAfterFailedSave(const QVariantList &memberValues, const QVariantList &detailValues,
                                bool detailsWereNew);
    bool fieldReadOnly(const QString &field) const;
    void updateAge();
    void showRefusal(const std::exception &e);
    bool handleKey(QObject *target, int key);
    // The window's transaction made read-write (started at the first write),
    // and read-only again (ended) for a new loading.
    db::Transaction &writeTransaction();
    void readOnlyAgain();
    void buildGroupsPage();
    void buildTagsPage();
    void addEmail2Button();
    void openMessageEditor(const QString &to);
    void buildMembershipPage();
    void buildPhotoBox(QWidget *group);
    void buildCustomFieldsPage(bool national);
    void buildPlayerInfoTabs(QWidget *playerPage);
    void applyCustomFields(bool national);
    void storePhoto(const QImage &picture);
    void buildSeasonsPage();
    void buildBaseballPage();
    void pageShown(int index);
    void addSeason(int seasonId, bool fromWarning);
    void recalcSeasonRoles();
    void openPermit(int permitId);
    QString memberNameText() const;
    int selectedSeasonRow(bool league) const;

    db::Transaction tr_;
    db::DataSet FIBMemberQuery;
    db::DataSet FIBPlayerDetailsQuery;
    db::DataSet FIBPlayerClubQuery;
    db::DataSet FIBGradeQuery;
    db::DataSet FIBCountryQuery;
    db::DataSet FIBMemberTypeQuery;
    db::DataSet FIBPlaybaseQuery;
    db::DataSet FIBPhotoQuery;
    db::DataSet FIBMemberClubQuery;
    db::DataSet FIBPlayerTeamsQuery;
    db::DataSet FIBPlayerGameQuery;
    db::DataSet FIBPermitQuery;
    db::DataSet FIBPermitHistoryQuery;
    db::DataSet FIBClearanceQuery;
    db::DataSet FIBTribunalQuery;
    QTableView *clearancesGrid_ = nullptr, *tribunalGrid_ = nullptr;
    void buildRecordPages(QTabWidget *tabs);
    void addExportMenu(QTableView *grid, const QString &baseText);
    void buildCareerPage(QTabWidget *tabs);
    void editBaseCareer(bool adding);
    bool rebuildMemberStats(int playerId);
    void snapshotMember();
    static int careerIndex(QChar status);
    void buildRolePages();
    void roleTabShown(QWidget *tab);
    void roleInnerPageShown(QTabWidget *inner);
    void reloadRoleList(RoleList list, const QVariant &keepKey = {});
    void runPositionWindow(RoleList list, MemberPositionRequest request);
    void afterPositionWindow(RoleList list, bool coachingPosition);
    bool currentRoleRow(RoleList list);
    void updatePaymentButtons();
    // Throws away the payment row being added or edited, if any.
    void cancelPaymentEdit();
    db::DataSet FIBCoachQuery;
    db::DataSet FIBUmpireQuery;
    db::DataSet FIBUmpireTypeQuery;
    db::DataSet FIBGamesCoachedQuery;
    db::DataSet FIBGamesOfficiatedQuery;
    db::DataSet FIBUmpireGamesQuery;
    db::DataSet FIBUmpirePaymentsQuery;
    std::vector<std::unique_ptr<db::DataSet>> roleQueries_;
    QTableView *roleGrids_[int(RoleList::Count)] = {};
    QTableView *gamesCoachedGrid_ = nullptr, *gamesOfficiatedGrid_ = nullptr;
    QTableView *umpireGamesGrid_ = nullptr, *paymentsGrid_ = nullptr;
    QLabel *paymentSummary_[4] = {};
    std::vector<std::unique_ptr<ui::FieldBindings>> roleBindings_;
    bool coachLoaded_ = false, umpireLoaded_ = false;
    db::DataSet FIBBaseCareerQuery;
    db::DataSet FIBCompCareerQuery;
    db::DataSet FIBAggregateCareerQuery;
    db::DataSet *careerQueries_[3] = {&FIBBaseCareerQuery, &FIBCompCareerQuery, &FIBAggregateCareerQuery};
    QTableView *careerGrids_[3] = {};
    QStringList careerFormats_[3], careerCaptions_[3];
    QPushButton *rebuild_ = nullptr;
    QVariantList loadedMember_, loadedDetails_;
    QTabWidget *playerInfo_ = nullptr;
    QTableView *teamsGrid_ = nullptr, *gamesGrid_ = nullptr, *permitsGrid_ = nullptr;
    std::function<void()> showTeamGames_;
    bool teamsLoaded_ = false;
    db::DataSet FIBClubNameQuery;
    QImage photoImage_;
    QImage cameraBackup_;
    std::unique_ptr<db::DataSet> FIBGroupQuery, FIBGroupMemberQuery, FIBTagQuery;
    QComboBox *groupChoice_ = nullptr;
    QTableView *groupsGrid_ = nullptr, *tagsGrid_ = nullptr;
    QPushButton *grpAdd_ = nullptr, *grpDel_ = nullptr, *tagDel_ = nullptr;
    std::vector<std::unique_ptr<db::DataSet>> customLookups_, nationalLookups_;
    QLabel *photo_ = nullptr;
    db::DataSet FIBClubSeasonQuery;
    db::DataSet FIBLeagueSeasonQuery;
    db::DataSetSubscription fieldHandlers_;
    bool handlersActive_ = false;
    bool inHandler_ = false;
    bool baseballLoaded_ = false;
    bool seasonsLoaded_ = false;
    bool checkingDuplicate_ = false;
    QString confirmedDuplicateKey_;  // the names and birth date already let through
    ui::FieldBindings *packageBinding_ = nullptr;
    QLabel *clubName_ = nullptr;
    QWidget *notCurrentBox_ = nullptr;
    QTableView *clubSeasons_ = nullptr;
    QTableView *leagueSeasons_ = nullptr;
    // Ethnicity, occupation, hair colour, eye colour, language, document type,
    // state team, national team.
    std::vector<std::unique_ptr<db::DataSet>> codeLists_;
    QVariantMap settings_;  // the IDCTRL row
    bool setting(const char *name) const;
    QVariant settingValue(const char *name) const;

    std::vector<std::unique_ptr<ui::FieldBindings>> bindings_;
    QTabWidget *pages_ = nullptr;
    QPushButton *ok_ = nullptr, *okPlus_ = nullptr, *cancel_ = nullptr, *help_ = nullptr;
    QLabel *age_ = nullptr;
    QLabel *notCurrent_ = nullptr;
    QLabel *surnameLabel_ = nullptr, *firstNameLabel_ = nullptr;
    QCheckBox *roleBoxes_[8] = {};
    TMemberContractsPage *contracts_ = nullptr;
    bool isNew_ = false;
    bool canEdit_ = true;
    bool restoring_ = false;
    bool checkForDuplicates_ = false;
    JuniorRule junior_;
};

// A grid of the member window's pages: whole rows, one at a time, never edited in place.
QTableView *MemberPageGrid(QWidget *parent, const QString &name, QAbstractItemModel *model);

// Every custom member column with its design caption ("Custom Text Field 1"
// and so on), text, number, date, lookup and true/false fields in order;
// National: the NATCUSTOM columns.
QList<std::pair<QString, QString>> MemberCustomColumns(bool national);

// Checks the edit right (the refusal passes to the caller), then shows the
// window modally on the member; only the match-official allocation window
// passes OpenOnUmpireTab true. Returns the modal result.
int ShowMemberForm(int memberId, bool openOnUmpireTab = false);

} // namespace pennant
