#pragma once
// "Club Administration": one club of the association (CLUBS) or a club of
// another association that clearances deal with (TRANSFERCLUBS), with its
// clearance communication method (TRANSFERMETHODS).
//
// The club row and its method row are kept in one transaction until OK,
// which writes both or neither; a failed save is shown and keeps the window
// open. Cancel writes neither. The logo and the officials are saved at once
// by their own commands.

#include "organisation/forms/OfficialsPage.h"
#include "organisation/forms/StoredLogo.h"
#include "organisation/forms/TabbedRecordForm.h"

#include <platform/db/DataSet.h>
#include <platform/ui/DataGrid.h>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace pennant::organisation {

class TClubsForm : public TTabbedRecordForm {
    Q_OBJECT
public:
    explicit TClubsForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TClubsForm() override;

    // Mode "Clubs" or any text containing "transfer"; LeagueID > 0: opened
    // from that league (a new club keeps it).
    void OpenFormWith(int clubId, const QString &mode, int leagueId);

    db::DataSet &club() { return club_; }
    db::DataSet &method() { return method_; }
    db::DataSet &activeMembers() { return active_; }
    db::DataSet &inactiveMembers() { return inactive_; }
    db::DataSet &officials() { return officials_; }
    TOfficialsPage &officialsPage() { return officialsPage_; }
    db::DataSet &teams() { return teams_; }
    db::DataSet &teamCompetitions() { return comps_; }
    db::DataSet &leagues() { return leagues_; }
    bool isTransfer() const { return transfer_; }
    bool hasLogo() const { return logo_.hasLogo(); }

    QPushButton *btnQuickAddLeague = nullptr, *btnPostcode = nullptr, *btnEmail = nullptr, *btnEmail2 = nullptr;
    QPushButton *btnLoadLogo = nullptr, *btnCameraLogo = nullptr, *btnClearLogo = nullptr;
    QPushButton *btnEditTeam = nullptr;
    QLabel *lblActiveCount = nullptr, *lblInactiveCount = nullptr, *lblChampPts = nullptr, *lblLogo = nullptr;

    // The windows this one opens (tests replace them to work them themselves).
    std::function<void(int leagueId, const QString &mode)> showLeagueForm;
    // The preview of a chosen logo file: true to take it, with the file to store.
    std::function<bool(const QString &file, QString *accepted)> previewLogo;
    // The preview of the logo in its editing mode: true with the edited file.
    std::function<bool(const QImage &logo, QString *edited)> editLogo;

public slots:
    bool OKBtnClick() { return save(); }
    void reject() override;
    void LoadActiveMembers();
    void LoadInactiveMembers();
    void LoadOfficials();
    void LoadTeams();
    void EditMemberClick(db::DataSet &list, const QString &keyField);
    void EditTeamClick();
    void LoadLogoClick();
    void CameraLogoClick();
    void ClearLogoClick();
    // A double click on the logo: edited in the preview and stored.
    void EditLogoClick();
    void QuickAddLeagueClick();
    void PostcodeClick();
    void EmailClick(const QString &field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QString validate() override;
    void store() override;
    void saveFailed() override;

private:
    void build();
    QTableView *addListPage(const QString &name, const QString &caption, db::DataSet &ds,
                            QList<ui::FieldDef> columns, QLabel **count, const QString &exportName);
    void suburbChanged();
    void pageEntered(int index);

    db::DataSet club_;
    db::DataSet method_;
    db::DataSet leagues_, countries_, active_, inactive_, officials_, teams_, comps_;
    db::DataSetSubscription suburbWatch_;
    ui::DataGrid *teamsGrid_ = nullptr, *compsGrid_ = nullptr;
    // The pages whose lists are read when they are entered.
    QWidget *activePage_ = nullptr, *inactivePage_ = nullptr, *officialsListPage_ = nullptr, *teamsPage_ = nullptr;
    int clubId_ = 0;
    int leagueId_ = 0;
    QString mode_;
    bool transfer_ = false;
    bool isNew_ = false;
    bool leagueFixed_ = false;
    TLogoPage logo_;
    TOfficialsPage officialsPage_;
    bool activeLoaded_ = false, teamsLoaded_ = false;
};

} // namespace pennant::organisation
