#pragma once
// Leagues and associations of the association (LEAGUE) and of others that
// clearances deal with (TRANSFERLEAGUES), and the tours of 3x3 tournaments
// (TOUR): the two lists and their record forms.
//
// A league's row and its clearance method are saved in one transaction on
// OK; a failed save is shown and keeps the window open. Deleting a league
// removes its officials (the association's leagues only) and leaves its clubs
// without a league, in one transaction.

#include "organisation/forms/OfficialsPage.h"
#include "organisation/forms/TabbedRecordForm.h"

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/ListEditForm.h>
#include <platform/ui/RecordDialog.h>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace pennant::organisation {

class TClubsForm;
class TEditOfficialForm;

// "League/Association Administration": one league, clearance league or 3x3 tournament.
class TLeaguesForm : public TTabbedRecordForm {
    Q_OBJECT
public:
    explicit TLeaguesForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TLeaguesForm() override;

    // A Mode containing "transfer" (any case) edits a clearance league.
    void OpenFormWith(int id, const QString &mode);

    db::DataSet &league() { return league_; }
    db::DataSet &method() { return method_; }
    db::DataSet &officials() { return officials_; }
    TOfficialsPage &officialsPage() { return officialsPage_; }
    db::DataSet &clubs() { return clubs_; }
    db::DataSet &seasons() { return seasons_; }
    db::DataSet &tours() { return tours_; }

    QPushButton *btnAddClub = nullptr, *btnEditClub = nullptr;
    QPushButton *btnQuickAddSeason = nullptr, *btnQuickAddZone = nullptr, *btnQuickAddTour = nullptr,
                *btnQuickAddContact = nullptr;

    std::function<int(TClubsForm &)> showClubForm;
    // The season administration (the season quick-add, run as its command
    // SeasonsClick); the tour list (the tour quick-add).
    std::function<void()> showSeasonWindow;
    std::function<void()> showTourList;

    bool hasUnsavedChanges() const override;

protected:
    QString validate() override;
    void store() override;
    void saveFailed() override;

public slots:
    bool OKBtnClick() { return save(); }
    void reject() override;
    void LoadOfficials();
    void LoadClubs();
    void AddClubClick();
    void EditClubClick();
    void QuickAddSeasonClick();
    void QuickAddZoneClick();
    void QuickAddTourClick();
    void QuickAddContactClick();
    void EmailClick();

private:
    void openClub(int clubId);

    db::DataSet league_, method_;
    db::DataSet officials_, clubs_, members_, seasons_, zones_, tours_, sports_, countries_;
    TOfficialsPage officialsPage_;
    ui::DataGrid *clubsGrid_ = nullptr;
    int id_ = 0;
    QString mode_;
    bool transfer_ = false;
};

// The list of leagues ("League") or clearance leagues ("TransferLeagues"),
// limited to a sport; Add and Edit open the league form.
class TEditLeaguesForm : public ui::ListEditForm {
    Q_OBJECT
public:
    explicit TEditLeaguesForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditLeaguesForm() override;

    // Builds the list of the mode. Once.
    void OpenFormWith(const QString &mode);

    db::DataSet &leagues() { return leagues_; }
    db::DataSet &sports() { return sports_; }
    QComboBox *cbSport = nullptr;
    QLineEdit *edtSearch = nullptr;

    std::function<int(TLeaguesForm &)> showLeagueForm;

public slots:
    void RefreshList();
    void SportChosen();
    void AddClick() { addRecord(); }
    void EditClick() { editRecord(); }
    void DeleteClick() { deleteRecord(); }

private:
    QVariant openLeague(bool adding);
    bool askDelete();
    db::Connection &connection_;
    db::DataSet leagues_, sports_;
    QString mode_;
    bool transfer_ = false;
};

// "Tour Administration": one tour.
class TToursForm : public ui::RecordDialog {
    Q_OBJECT
public:
    explicit TToursForm(db::Connection &connection, QWidget *parent = nullptr);
    void OpenFormWith(int tourId);
    db::DataSet &tour() { return tour_; }

public slots:
    bool OKBtnClick() { return save(); }

protected:
    QString validate() override;

private:
    db::DataSet tour_;
};

// "Tour Administration": the current tours.
class TEditTourForm : public ui::ListEditForm {
    Q_OBJECT
public:
    explicit TEditTourForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditTourForm() override;
    db::DataSet &tours() { return tours_; }
    QLineEdit *edtSearch = nullptr;

    std::function<int(TToursForm &)> showTourForm;

public slots:
    void Reload(const QVariant &tourId) { editor().reload(tourId); }
    void AddClick() { addRecord(); }
    void EditClick() { editRecord(); }
    void DeleteClick() { deleteRecord(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariant openTour(bool adding);
    db::Connection &connection_;
    db::DataSet tours_;
};

// The league list, modal over Parent: Mode "League" (the window of the
// command Leagues1Click) or "TransferLeagues" (Associations1Click). The
// menu's handler opens it; a window opening it itself runs it as its command
// (OpenAsMainCommand, core/MainCommand.h).
void OpenLeagueList(db::Connection &connection, const QString &mode, QWidget *parent = nullptr);

} // namespace pennant::organisation
