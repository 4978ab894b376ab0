#pragma once
// "Competition Wizard": the set-up of one new competition, page by page, on
// the COMP row the competition list has just added with its defaults; or the
// row made a copy of an existing competition. Finish saves the row with its
// groups (one transaction), or runs the duplication; Cancel marks the row
// deleted again.
//
// Pages, the rules that pass them over, their checks and the help texts are
// the tables in WizardComp.cpp.

#include "competitions/CompetitionList.h"
#include "competitions/forms/EditCompForm.h"

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/WizardBase.h>

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace pennant::ui {
class DataSetModel;
class FieldBindings;
} // namespace pennant::ui

namespace pennant::competitions {

class TWizardComp : public ui::WizardBase
{
    Q_OBJECT
public:
    // The pages, in the order they come.
    enum Page {
        DuplicatePage,
        TypePage,
        DetailsPage,
        FixturePage,
        TournamentPage,
        LeaguePage,
        LadderPage,
        StatisticsPage,
        NotesPage,
        PageTotal
    };

    TWizardComp(db::Connection &conn, int compId, QWidget *parent = nullptr);
    ~TWizardComp() override;

    int CompID = 0;
    int ResultCompStyle = 1;
    bool EditAfterCreate = false;
    int HelpTopic = 0;
    bool Unfinished = true;
    bool LadderNameTyped = false;

    // The help text of a topic (0 to 48): heading, a blank line, the body.
    static QString HelpText(int topic, bool clientUsePlayers = true);
    void setHelpTopic(int topic);

    db::DataSet &comp() { return comp_; }
    db::DataSet &others() { return others_; }
    db::DataSet &fixtureTemplates() { return fixtures_; }
    db::DataSet &knockoutSizes() { return knockoutSizes_; }
    db::DataSet &finalsFixtures() { return finalsFixtures_; }
    db::DataSet &levels() { return levels_; }
    // The bound editor of a COMP field (the first one when two pages show it).
    QWidget *editor(const QString &field) const;
    bool hasOtherCompetitions() const { return otherCount_ > 0; }
    int compStyle() const;

    // The template lists for a number of competitors.
    void FilterFixtureTemplates(int n);
    void FilterFinalsFixtures(int style, int n);
    void LoadStatProfiles();
    void OpenLevel(int levelNo);
    void ActivateAllStats();
    void ActivateStatsProfile(bool ask);

    // Duplication page.
    QRadioButton *rbDuplicateYes = nullptr, *rbDuplicateNo = nullptr;
    QGroupBox *gbDuplication = nullptr;
    QCheckBox *cbDuplicateTeams = nullptr, *cbDuplicatePlayers = nullptr, *cbDuplicateRoundDates = nullptr;
    QComboBox *cbTeamDuplication = nullptr;
    QTableView *gridOthers = nullptr;
    // Other pages' own controls.
    QComboBox *cbLevelSelector = nullptr;
    QComboBox *cbVoteStyle = nullptr;
    QGroupBox *gbIntermediate = nullptr, *gbGroupSettings = nullptr, *gbBowls = nullptr, *gbSuperGoals = nullptr,
              *gbScoring = nullptr, *gbGameFixture = nullptr, *gbPeriods = nullptr, *gbFairPlay = nullptr,
              *gbTournamentScoring = nullptr, *gbSingles = nullptr, *gbPoolStyle = nullptr, *gbStartTime = nullptr,
              *gbFinals = nullptr, *gbLadderType = nullptr, *gbCompetitorType = nullptr, *gbKnockoutTeams = nullptr,
              *gbRoundRobinTeams = nullptr;
    QLabel *lblTeamsRequired = nullptr;
    QPushButton *btnActivateAll = nullptr, *btnActivateProfile = nullptr;
    QList<QPushButton *> statsButtons;   // player game, team, player season, player round, team season

    // The quick-add buttons by "<hint>@<page>".
    QHash<QString, QPushButton *> quickButtons;

public slots:
    void reject() override;

protected:
    bool finishWizard() override;
    void pageShown(int index) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    void addQuickButtons();
    ui::FieldBindings *bind(db::DataSet &ds, QList<ui::FieldDef> fields, QWidget *into);
    QGroupBox *box(const QString &title, db::DataSet &ds, QList<ui::FieldDef> fields, QWidget *page);
    void openLookups();
    // Reads a pick list again; a list that cannot be read is logged and
    // stays empty, and the wizard goes on without its choices.
    void readList(db::DataSet &ds);
    void fieldChanged(const QString &field);
    void applySportRules();
    void applyCompetitionTypeRule();
    void applyPoolStyleRule();
    void refilterFromTeams();
    void refilterFinals();
    void showDuplicationPanel();
    void showBindingsAgain();
    bool duplicating() const;
    bool playersComp() const;
    int intValue(const QString &field) const;
    QString textValue(const QString &field) const;
    // Writes the editors into the row; a problem is shown and false returned.
    bool submitEditors();
    // The checks of a page; empty when it passes, a blank text when it failed
    // (the message was shown).
    QString checkPage(int page);
    QString refuse(const QString &field, const QString &message, int icon, int topic);
    bool saveNewCompetition();
    // After a failed save rolled back: the row read again with what was
    // entered put back, the wizard's reactions held (Step names the failure).
    void readAgainKeepingEntries(const QString &step);
    bool duplicate();

    db::Connection &conn_;
    db::Transaction tr_;
    db::DataSet comp_;
    db::DataSet levels_;
    db::DataSet others_, sports_, leagues_, ladderTypes_, compTypes_, compLevels_, venueLevels_, seasons_,
        votingSystems_, statProfiles_, fixtures_, finalsSystems_, finalsFixtures_, matchFixtures_, knockoutSizes_;
    ui::DataSetModel *othersModel_ = nullptr;
    std::vector<std::unique_ptr<ui::FieldBindings>> bindings_;
    std::vector<std::unique_ptr<ui::FieldBindings>> levelBindings_;
    int otherCount_ = 0;
    int reacting_ = 0;
    bool teamsReaction_ = true;
    QString lang_;
};

// Shows the wizard on competition CompID (modal); the style and the
// edit-after-creation answer when Finish was accepted, nothing otherwise.
std::optional<TWizardResult> ShowCompetitionWizard(db::Connection &conn, int compId, QWidget *parent = nullptr);

} // namespace pennant::competitions
