#pragma once
// "Competition Details": one existing competition edited on thirteen tabs:
// the COMP record as field tables (General, Tournament, Fixture Details,
// Ladder/Points, Age, Cricket, Fixture Notes, Advanced, Lawn Bowls,
// Basketball), its competitors and pools (Teams), its first-round knockout
// draw (Knockout) and its officials.
//
//     TCompsForm form(conn);
//     form.CompID = id; form.FormMode = 2; form.CompStyle = style;
//     form.ExpectFixture = false;
//     form.exec();          // Accepted after a save, Rejected after Cancel
//
// The record stays in edit while the form is open; OK checks and saves it
// (one transaction), Cancel throws away its edits that were not saved yet.
// What the tabs' commands did (competitors added, pools assigned, a draw,
// a style changed) was saved when it was done and stays.

#include "competitions/CompRecord.h"
#include "competitions/FixtureGeneration.h"
#include "fixtures/CompetitionDialogs.h"
#include "fixtures/forms/Pickers.h"

#include <core/WaitProgress.h>
#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace pennant::competitions {

class TCompKnockoutTab;
class TCompTeamsTab;

class TCompsForm : public ui::Form
{
    Q_OBJECT
public:
    enum Tab {
        GeneralTab, TournamentTab, FixtureDetailsTab, LadderPointsTab, AgeTab, CricketTab, FixtureNotesTab,
        AdvancedTab, LawnBowlsTab, TeamsTab, OfficialsTab, KnockoutTab, BasketballTab, TabCount
    };

    explicit TCompsForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TCompsForm() override;

    // Set by the opener.
    int CompID = 0;
    int CompStyle = 1;
    int FormMode = 2;
    bool ExpectFixture = false;

    // State.
    bool FixtureGenerated = false;
    int RoundDateGroupNo = -1;
    int FinalsQualsAtLoad = 0;
    int RoundsAtLoad = 0;
    int TeamsAtLoad = 0;
    // The stage the Teams tab shows, shared by every competition form of the run.
    static QChar ViewStage;
    static int ViewLevel;

    // Opens the record and the lists (done by the first showing).
    void FormShow();
    // OK: checks and saves; true when saved and closed.
    bool SaveCloseButtonClick();
    // Cancel.
    void CloseButtonClick();
    void SetupForStyle(int style);
    void ShowSportTabs(int sport, int style);

    // For the tab commands and their tests.
    QTabWidget *pages() const { return Pages; }
    bool isTabShown(Tab tab) const;
    bool isBoxShown(const QString &box) const;
    // The group box built as Name (its title before the customer's words),
    // nullptr when none.
    QGroupBox *box(const QString &name) const { return boxes_.value(name); }
    QWidget *editor(const QString &field) const;
    db::DataSet &compData() { return comp_; }
    // A field of the record (empty, 0, false while there is none).
    QString compValue(const QString &field) const;
    int compInt(const QString &field) const;
    bool compTrue(const QString &field) const;
    // The Teams tab (built with the other tabs by the first showing).
    TCompTeamsTab &teamsPage() { return *teams_; }
    // The Knockout tab (built with the other tabs by the first showing).
    TCompKnockoutTab &knockoutPage() { return *knockout_; }
    QString statusText() const;
    // Writes every editor into the record (false, after showing the problem, when one cannot be written).
    bool submitEditors();

    // "Add/Edit Seed Templates" of the Seeds box.
    void EditSeedTemplatesClick();
    // The wait window of the commands that add several competitors (tests
    // give their own).
    std::function<std::unique_ptr<WaitProgress>()> WaitWindowFactory;
    // The pick dialogs of the form and its tabs: "Pick Competitor Number" and
    // the pick list over a select (tests give their own).
    std::function<TPickNumberResult(const TPickNumberRequest &request)> PickNumberDialog = PickNumber;
    std::function<TPickListResult(const TPickListRequest &request)> PickListDialog = PickFromList;

    // What the tab objects use of the form: its tab layouts, its record's
    // commit and reopen, its reconfiguration for the current style, a box
    // bound in its editors (saved and cancelled with the record), the
    // Knockout tab's refresh, the wait window and the template lists.
    QVBoxLayout *tabLayout(Tab tab) const { return tabLayouts_[tab]; }
    bool commitComp(const QString &phrase);
    void reopenComp();
    void setupForStyle() { SetupForStyle(CompStyle); }
    QGroupBox *addBox(Tab tab, const QString &name, const QList<ui::FieldDef> &fields, db::DataSet *dataSet = nullptr);
    void refreshKnockout();
    std::unique_ptr<WaitProgress> openWait() { return WaitWindowFactory ? WaitWindowFactory() : nullptr; }
    // Rereads the scoring template choices.
    void refreshTemplates();
    // Gives the fixture and finals template choices their lists.
    void setTemplateLists(const TTemplateList &fixtures, const TTemplateList &finals);
    // Club championship "Apply": the four point values into the competitors.
    void ApplyChampionshipClick();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void buildTabs();
    // The quick-add buttons beside the lists they feed.
    void addQuickButtons();
    void openLookups();
    void openLadderLists();
    void openSeedSystems();
    void openStandards();
    void openLevel();
    void fieldChanged(const QString &field);
    void react(const QString &field);
    void editComp();
    void setTab(Tab tab, bool shown);
    void showBox(const QString &name, bool shown);
    void fillStatus();
    void setCaptionsFromValues();

    db::Connection &conn_;
    // The records Save & Close writes as one action: the competition, its
    // levels, the focused pool and the cricket template share it.
    db::Transaction saveTr_;
    db::DataSet comp_;
    db::DataSet levels_;
    db::DataSet pools_;
    // Lookups.
    db::DataSet sports_, leagues_, seasons_, grades_, compLevels_, compTypes_, sponsors_, venueLevels_, profiles_,
        votingSystems_, resultTemplates_, ageGroups_, fixtures_, finalsSystems_, gameFixtures_, seedSystems_,
        ladderTypes_, statProfiles_, standards_;

    QTabWidget *Pages = nullptr;
    QList<QVBoxLayout *> tabLayouts_;
    QHash<QString, QGroupBox *> boxes_;
    QList<ui::FieldBindings *> bindings_;
    QTableView *poolGrid_ = nullptr;
    QLabel *status_ = nullptr;
    bool loading_ = false;
    bool opened_ = false;
    int matchDurationAtLoad_ = 0;
    db::DataSetSubscription compFollower_;
    // The Teams tab, last: its pool row goes before the saving transaction it is edited in.
    std::unique_ptr<TCompTeamsTab> teams_;
    std::unique_ptr<TCompKnockoutTab> knockout_;  // uses the Teams tab
};

// Opens the form modally for the opener's values; true when it was saved.
bool ShowCompsForm(db::Connection &conn, int compId, int compStyle, bool expectFixture, QWidget *parent = nullptr);

} // namespace pennant::competitions
