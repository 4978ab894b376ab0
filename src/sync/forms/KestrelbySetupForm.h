#pragma once
// "Kestrelby Uploader Configuration": one uploader profile - its description,
// active flag, and the account, addresses and options of its uploader type on
// the tabs of that type; for a competition profile also its upload items and
// the competitions given to it with their excluded rounds.
//
//   TKestrelbySetupForm form(conn, parent);
//   form.SetMode(SetupEditMode);          // or SetupNewMode: a new competition profile
//   if (form.OpenFormWith(profileId))
//       form.exec();
//
// The profile row and its items are edited in one transaction of the form:
// a new profile (the next id, with a copy of profile 1's items) and every
// change reach the database together when OK saves, and Cancel rolls all of
// it back. The Competitions page acts at once, each action in a transaction
// of its own. Passwords (and the warehouse's API key) are typed masked and
// kept in the workstation's secret store, never in the row.
//
// The Tallyboard, Playtrace and 3x3 tabs hold the live-scoring upload flags
// frame (TfraPTXTYX); the warehouse's tab is locked once it has synchronised.

#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Form.h"
#include "sync/UploaderSetup.h"

#include <QDate>
#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;

namespace pennant::ui {
class DataGrid;
class FieldBindings;
} // namespace pennant::ui

namespace pennant::sync {

class TKestrelbySetupForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TKestrelbySetupForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TKestrelbySetupForm() override;

    // 2 edit, 3 new (SetupEditMode, SetupNewMode); set before OpenFormWith.
    void SetMode(int mode) { mode_ = mode; }
    int Mode() const { return mode_; }
    // Loads the profile (a new one in mode 3) and builds the tabs of its type;
    // false (the error shown) when it could not be read: the form is not shown then.
    bool OpenFormWith(int profileId);
    int ProfileId() const { return profileId_; }
    int UploaderType() const { return type_; }

    // OK: checks, saves and closes; false (the form stays open) when a check
    // failed or the save failed.
    bool SaveBtnClick();
    void CancelBtnClick();
    // The mail client choice: "Outlook Mail" needs a mail program.
    void MailClientChanged();
    // The Competitions page.
    void btnAddClick();
    void btnDeleteClick();
    void EditExcludedRounds1Click();
    void Uploadthiscompetition1Click();
    void RemoveallExcludedRounds1Click();
    void AddexcludedroundsbyDateRange1Click();
    void RefreshCompetitions();
    // The buttons of the pages.
    void EditMailServerPropertiesButtonClick();
    void ButtonProxySettingsClick();
    void ButtonTestSettingsClick();
    void btnTestKBIDWHouseClick();

    db::DataSet &Profile() { return profile_; }
    db::DataSet &AllSportItems() { return itemsAll_; }
    db::DataSet &SportItems() { return itemsSport_; }
    db::DataSet &Sports() { return sports_; }
    db::DataSet &Competitions() { return comps_; }
    // The editor of a profile column on the type's tab (nullptr when none).
    QWidget *Editor(const QString &field) const;
    // The tab titles shown, in order.
    QStringList VisibleTabs() const;

    // What the windows and the pick lists answer (tests answer them themselves).
    std::function<int(const QString &sql, const QVariantList &params)> pickCompetition; // 0: cancelled
    std::function<QDate(const QString &caption)> pickDate;                             // invalid: cancelled
    std::function<bool(int compId)> openExcludedRounds;                                // true: changed
    std::function<void(int page)> openWorkstationSetup;
    std::function<TSettingsTestResult(const QString &url, const QString &user, const QString &password)>
        testMembership;
    std::function<int(QStringList &servers)> listSmtpServers;
    // The warehouse: the league that BaseUrl, LeagueID and APIKey reach
    // (default: asked of the warehouse, LookupOnlineLeague).
    struct TLeagueLookup {
        bool Found = false;
        QString LeagueName;
        QString Error; // a connection error
    };
    std::function<TLeagueLookup(const QString &baseUrl, const QString &leagueId, const QString &apiKey)>
        lookupLeague;

    QLineEdit *DescriptionEdit() const;
    QLabel *lblProfileType = nullptr;
    QTabWidget *Pages = nullptr;
    QTabWidget *CompetitionPages = nullptr;
    QLineEdit *edtPassword = nullptr;   // the account password (not in the row)
    QLineEdit *edtApiKey = nullptr;     // type 6: the API key (not in the row)
    QLineEdit *edtMailServer = nullptr; // type 0: the workstation's SMTP server
    QLabel *lblCompCount = nullptr;
    ui::DataGrid *grdCompetitions = nullptr;
    QTableView *grdSportItems = nullptr, *grdAllItems = nullptr;
    ui::DataGrid *grdSports = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr, *btnAddCompetition = nullptr;
    QMenu *CompetitionMenu = nullptr;

protected:
    void reject() override;

private:
    void buildHeader(QWidget *host);
    void buildPages();
    QWidget *page(const QString &title);
    ui::FieldBindings *bind(QWidget *page, QList<ui::FieldDef> fields);
    QLineEdit *secretEditor(ui::FieldBindings *panel, int row, const QString &caption, const char *name);
    void buildCompetitionPages(QWidget *page);
    void buildFlagsFrame(QWidget *page, int kind);
    void openSportItems();
    void warnDefaultSport();
    bool beforePost();
    bool smtpHostChecked();
    QString typedUserName() const;
    int currentCompetition() const;

    db::Connection &connection_;
    db::Transaction tr_;       // the profile and its items: committed by OK only
    db::DataSet profile_;
    db::DataSet itemsAll_;
    db::DataSet itemsSport_;
    db::DataSet sports_;       // the Sport Specific list
    db::DataSet sportLookup_;  // the default sport's choices
    db::DataSet comps_;        // the Competitions page (its own transaction)
    std::vector<std::unique_ptr<ui::FieldBindings>> bindings_;
    db::DataSetSubscription sportWatch_;
    QHash<int, QString> roundTexts_; // the Rounds Not Uploaded texts by competition
    int mode_ = 0;
    int profileId_ = 0;
    int type_ = 0;
    QString language_;
    QVariant savedUserName_;
    QString savedPassword_;
    bool userNameLocked_ = false;
    bool warehouseLocked_ = false;
    bool saved_ = false;
};

} // namespace pennant::sync
