/*
 * Edits one competition's COMP row, with its level and pool rows, on tabs whose boxes are shown or
 * hidden by sport and tournament style. FormShow opens that row first, since several lookups take
 * their parameters from it, then builds the tabs once. After that a changed field goes through
 * fieldChanged to a queued react, which may save, reopen lists and lay the window out again with
 * SetupForStyle. comp_ and levels_ share saveTr_, so OK can write them together, while the lookups
 * read through conn_. The loading_ flag keeps the window's own writes from being taken for the
 * user's.
 */
#include "competitions/forms/CompsForm.h"

#include "core/CommandWindowRights.h"
#include "core/Rights.h"
#include "competitions/forms/CompsFormDraw.h"
#include "competitions/forms/CompsFormOfficials.h"
#include "competitions/forms/CompsFormKnockout.h"
#include "competitions/forms/CompsFormTeams.h"

#include "competitions/forms/CommandWindows.h"

#include "competitions/CompFormQueries.h"
#include "competitions/CompGroups.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/RecordChanged.h>
#include <core/GlobalState.h>
#include <core/Language.h>
#include <core/SqlHelpers.h>
#include <shell/forms/DataSetSaving.h>
#include <core/Terminology.h>
#include <core/UserRights.h>
#include <fixtures/FixtureQueries.h>
#include <fixtures/CompetitionDialogs.h>
#include <ladders/ClubChampionship.h>
#include <ladders/StatValues.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>
#include <shell/forms/WaitForm.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace pennant::competitions {

using ui::FieldDef;
using ui::FieldKind;
using ui::Lookup;

QChar TCompsForm::ViewStage = QLatin1Char('N');
int TCompsForm::ViewLevel = 0;

namespace {

// The position of a caption is its page number. The Tab values are used as page numbers and as
// indexes into tabLayouts_, so this order must match them, and there must be at least TabCount
// captions.
const char *const TabCaptions[] = {"General", "Tournament", "Fixture Details", "Ladder/Points", "Age", "Cricket",
                                   "Fixture Notes", "Advanced", "Lawn Bowls", "Teams", "Officials", "Knockout",
                                   "Basketball"};

// Flags are stored as text. "T" counts as true, also in lower case or with blanks around it; null,
// empty and everything else count as false.
bool isTrue(const QVariant &v)
{
    return v.toString().trimmed().toUpper() == QLatin1String("T");
}

// A page's scroll area that asks for its whole page: the window opens with
// every page shown whole where the screen has room, and scrolls only where it
// has not.
class WholePageArea : public QScrollArea
{
public:
    // The stock hint of a scroll area is capped at a modest size, which would open the window with
    // scroll bars even on a large screen. This one takes the page's own hint, never below its
    // minimum.
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        // The frame is drawn on both sides, so a frame width of 1 adds 2 pixels to the width and 2
        // to the height. Without it the page would fall just short and scroll.
        const int frame = 2 * frameWidth();
        return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(frame, frame);
    }
};

// For lists whose statement needs no parameter. A list with parameters can't use it, because the
// parameters have to be set between the statement and the opening.
void openLookup(db::DataSet &ds, const QString &sql)
{
    ds.setSelectSql(sql);
    ds.setUpdateMode(db::UpdateMode::ReadOnly);
    OpenDataSet(ds);
}

} // namespace

// Prepares widgets, statements and links but reads no competition, because CompID is set after
// construction. comp_ and levels_ are built on saveTr_, so their writes stand or fall together;
// pools_ and the lookups are built on the connection.
TCompsForm::TCompsForm(db::Connection &conn, QWidget *parent)
    : Form(parent), conn_(conn), saveTr_(conn), comp_(saveTr_), levels_(saveTr_), pools_(conn),
      sports_(conn), leagues_(conn), seasons_(conn), grades_(conn), compLevels_(conn), compTypes_(conn),
      sponsors_(conn), venueLevels_(conn), profiles_(conn), votingSystems_(conn), resultTemplates_(conn),
      ageGroups_(conn), fixtures_(conn), finalsSystems_(conn), gameFixtures_(conn), seedSystems_(conn),
      ladderTypes_(conn), statProfiles_(conn), standards_(conn)
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::Details1Click));
    setObjectName(QStringLiteral("CompsForm"));
    setWindowTitle(QStringLiteral("Competition Details"));
    auto *root = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    root->addWidget(Pages);
    // Each page's layout is appended in the same turn as its page, which keeps tabLayouts_ and the
    // page numbers in step for addBox.
    for (int i = 0; i < TabCount; ++i) {
        auto *scroll = new WholePageArea;
        scroll->setWidgetResizable(true);
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        scroll->setWidget(page);
        tabLayouts_ << layout;
        Pages->addTab(scroll, QString::fromUtf8(TabCaptions[i]));
    }
    status_ = new QLabel(this);
    root->addWidget(status_);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { SaveCloseButtonClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    connect(help, &QPushButton::clicked, this, &TCompsForm::helpRequested);
    WaitWindowFactory = WaitWindowOver(this);

    comp_.setName(QStringLiteral("CompQuery"));
    comp_.setSelectSql(CompRecordStatement());
    comp_.setUpdateTable(QStringLiteral("COMP"), {QStringLiteral("COMP_ID")});
    comp_.setUpdateMode(db::UpdateMode::Edit);
    // Written when the action commits: a failed save keeps what was typed
    // to be written again.
    comp_.setCachedUpdates(true);
    // FinalsQualsAtLoad is read when a post happens, not when this is set up, so the check gets
    // the value that FormShow or the last good commitComp left there.
    comp_.beforePost = [this](db::DataSet &ds) { CompBeforePost(ds, FinalsQualsAtLoad); };
    registerDataSet(QStringLiteral("CompQuery"), comp_);
    levels_.setSelectSql(CompLevelStatement());
    levels_.setUpdateTable(QStringLiteral("COMPGROUPLEVELS"), {QStringLiteral("COMPID"), QStringLiteral("LEVELNO")});
    levels_.setCachedUpdates(true);
    registerDataSet(QStringLiteral("CompGroupLevelsQuery"), levels_);
    // The pools sit on the connection and outside the save of OK. Their names change through
    // SetPoolName from the grid's button, at once.
    pools_.setSelectSql(CompPoolsStatement());
    pools_.setUpdateTable(QStringLiteral("COMPGROUPS"), {QStringLiteral("COMPID"), QStringLiteral("GROUPNO")});
    registerDataSet(QStringLiteral("CompGroupsQuery"), pools_);
    // The teams tab has to exist first, because the knockout tab keeps working with it.
    teams_ = std::make_unique<TCompTeamsTab>(*this, conn_, saveTr_);
    knockout_ = std::make_unique<TCompKnockoutTab>(*this, conn_, *teams_);
    // Page changes made while loading are ignored. The jump to the Teams tab at the end of
    // FormShow comes after loading_ is cleared, so for style 3 that one does choose a stage.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == TeamsTab && CompStyle == 3 && opened_ && !loading_)
            teams_->ChooseStageForTab();
    });
    // Only changes of a field's value are passed on, not moves or refreshes. The name is put in
    // upper case because fieldChanged and react compare with upper case names.
    compFollower_ = comp_.subscribe([this](const db::DataSetChange &c) {
        if (c.kind == db::DataSetChange::FieldChanged && c.field >= 0 && !loading_)
            fieldChanged(comp_.field(c.field).name.toUpper());
    });
}

void TCompsForm::refreshKnockout() { knockout_->RefreshKnockout(); }

void TCompsForm::refreshTemplates() { RefreshDataSet(resultTemplates_, true); }

// Swaps the contents of the two template lookups without reading them from the database, then has
// the bound choices redraw. The competition's row itself hasn't changed, so its models wouldn't
// announce anything by themselves.
void TCompsForm::setTemplateLists(const TTemplateList &fixtures, const TTemplateList &finals)
{
    ApplyTemplateList(fixtures_, fixtures);
    ApplyTemplateList(finalsSystems_, finals);
    // The two choices show their new lists.
    for (ui::FieldBindings *fb : bindings_)
        for (const QString &f : {QStringLiteral("FIXTURE_ID"), QStringLiteral("FINALS_SYSTEM")})
            if (const int c = fb->model()->columnOf(f);
                c >= 0 && &fb->model()->dataSet() == &comp_ && comp_.recNo() > 0) {
                // Records count from 1 and model rows from 0: record 1 is row 0. The test for a
                // record number above 0 keeps an empty set from giving row -1.
                const QModelIndex at = fb->model()->index(comp_.recNo() - 1, c);
                emit fb->model()->dataChanged(at, at);
            }
}

// The order matters. The subscription goes first, so that no change reaches a window being taken
// down. The bindings go next, while the data sets they refer to still exist, since members are
// destroyed only after this body.
TCompsForm::~TCompsForm()
{
    compFollower_.reset();
    qDeleteAll(bindings_);
}

// Gives an empty text when no row is there, so callers needn't test for an open set first.
QString TCompsForm::compValue(const QString &field) const
{
    return comp_.isOpen() && !comp_.isEmpty() ? comp_.value(field).toString().trimmed() : QString();
}

// Gives 0 for a closed or empty set and also for a null or non-numeric value. Callers can't tell
// these from a stored 0.
int TCompsForm::compInt(const QString &field) const
{
    return comp_.isOpen() && !comp_.isEmpty() ? comp_.value(field).toInt() : 0;
}

bool TCompsForm::compTrue(const QString &field) const
{
    return isTrue(comp_.value(field));
}

// Widens the window until the whole tab bar fits. With a form hint of 700, a Pages hint of 680 and
// a tab bar of 900, the margin beside the pages is 20 and the width becomes 900 + 20 + 8 = 928.
QSize TCompsForm::sizeHint() const
{
    // The pages whole (their areas ask for them), and every tab in sight.
    QSize size = Form::sizeHint();
    const int beside = size.width() - Pages->sizeHint().width();
    size.setWidth(std::max(size.width(), Pages->tabBar()->sizeHint().width() + beside + 8));
    return size;
}

// ShowCompsForm runs FormShow itself before the window appears, and opened_ keeps it from running
// twice. A window shown in another way is loaded here.
void TCompsForm::showEvent(QShowEvent *event)
{
    if (!opened_)
        FormShow();
    Form::showEvent(event);
}

// --- opening -----------------------------------------------------------------------------

void TCompsForm::openLookups()
{
    // Runs after comp_ is open, because the season, ladder, type, profile, seed and standard lists
    // take values of its row as parameters. The statements are built for the interface language.
    const TCompFormLookups sql = CompFormLookupStatements(InterfaceLanguageCode());
    // Competition types are kept per sport: opened with the competition's
    // sport (openLadderLists), not every sport's "Standard".
    compTypes_.setSelectSql(sql.compTypes);
    compTypes_.setUpdateMode(db::UpdateMode::ReadOnly);
    openLookup(compLevels_, sql.compLevels);
    openLookup(venueLevels_, sql.venueLevels);
    openLookup(sponsors_, sql.sponsors);
    openLookup(grades_, sql.grades);
    openLookup(votingSystems_, sql.votingSystems);
    openLookup(leagues_, sql.leagues);
    openLookup(sports_, sql.sports);
    openLookup(profiles_, sql.profiles);
    openLookup(resultTemplates_, sql.resultTemplates);
    // Opened by hand because the competition's own season has to be handed over as a parameter
    // before the list is read.
    seasons_.setSelectSql(sql.seasons);
    seasons_.setUpdateMode(db::UpdateMode::ReadOnly);
    seasons_.setParam(QStringLiteral("OwnSeason"), comp_.value(QStringLiteral("SEASON_ID_NEW")));
    OpenDataSet(seasons_);
    openLookup(ageGroups_, sql.ageGroups);
    openLookup(gameFixtures_, sql.gameFixtures);
    openLookup(finalsSystems_, sql.finalsSystems);
    openLookup(fixtures_, sql.fixtures);
    // These four get a statement here but aren't opened yet. The three calls at the end set their
    // parameters and open them, and react makes the same calls when the sport, team count or
    // representation changes.
    seedSystems_.setSelectSql(sql.seedSystems);
    seedSystems_.setUpdateMode(db::UpdateMode::ReadOnly);
    ladderTypes_.setSelectSql(sql.ladderTypes);
    ladderTypes_.setUpdateMode(db::UpdateMode::ReadOnly);
    statProfiles_.setSelectSql(sql.statProfiles);
    statProfiles_.setUpdateMode(db::UpdateMode::ReadOnly);
    standards_.setSelectSql(sql.standards);
    standards_.setUpdateMode(db::UpdateMode::ReadOnly);
    openLadderLists();
    openSeedSystems();
    openStandards();
}

// Opens the three lists that depend on the sport. The competition's own type goes along as a
// second parameter of the type list. react calls this again once a new sport is saved.
void TCompsForm::openLadderLists()
{
    ladderTypes_.setParam(QStringLiteral("SportID"), comp_.value(QStringLiteral("SPORT_ID")));
    OpenDataSet(ladderTypes_);
    compTypes_.setParam(QStringLiteral("SportID"), comp_.value(QStringLiteral("SPORT_ID")));
    compTypes_.setParam(QStringLiteral("OwnType"), comp_.value(QStringLiteral("COMP_TYPE_ID")));
    OpenDataSet(compTypes_);
    statProfiles_.setParam(QStringLiteral("SportID"), comp_.value(QStringLiteral("SPORT_ID")));
    OpenDataSet(statProfiles_);
}

// The seed templates offered depend on the team count, with 0 passed when none is entered. This
// runs again after a change of the count, the fixture template or the use of seeds, and after the
// templates were edited.
void TCompsForm::openSeedSystems()
{
    seedSystems_.setParam(QStringLiteral("N"), compInt(QStringLiteral("NUM_TEAMS")));
    OpenDataSet(seedSystems_);
}

// The standards offered depend on the representation, 1 for club or 0 for country, so a change of
// that field opens the list again.
void TCompsForm::openStandards()
{
    standards_.setParam(QStringLiteral("Rep"), comp_.value(QStringLiteral("REPRESENTATION")));
    OpenDataSet(standards_);
}

// Reads level 1 only, which fits the choice of 0 or 1 intermediate levels. A row found goes
// straight into edit so the level boxes take typing; with no row the set stays as it is and
// submitEditors passes over it.
void TCompsForm::openLevel()
{
    levels_.setParam(QStringLiteral("CompID"), CompID);
    levels_.setParam(QStringLiteral("LevelNo"), 1);
    OpenDataSet(levels_);
    if (!levels_.isEmpty())
        levels_.edit();
}

// The name is both the title on screen and the key in boxes_, so showBox and the value() calls
// must use exactly the same text, and a second box of the same name would replace the first under
// that key. Without a data set the box edits comp_. Entering the binding in bindings_ is what lets
// submitting, reverting, hiding and captioning reach the box.
QGroupBox *TCompsForm::addBox(Tab tab, const QString &name, const QList<FieldDef> &fields, db::DataSet *dataSet)
{
    auto *box = new QGroupBox(name);
    auto *layout = new QVBoxLayout(box);
    auto *fb = new ui::FieldBindings(dataSet ? *dataSet : comp_, fields, box);
    layout->addWidget(fb->panel());
    bindings_ << fb;
    tabLayouts_[tab]->addWidget(box);
    boxes_.insert(name, box);
    return box;
}

void TCompsForm::buildTabs()
{
    using K = FieldKind;
    // A rule asked of the row rather than a value fixed while building, so the lock on the team,
    // round and pool counts can follow STARTED.
    auto drawn = [](const db::DataSet &ds) { return isTrue(ds.value(QStringLiteral("STARTED"))); };
    auto lockedOnceDrawn = [&](FieldDef f) {
        f.readOnlyWhen = drawn;
        return f;
    };
    // Builds choices whose stored value is text: the first of each pair goes into the column, the
    // second is shown.
    auto tfPairs = [](std::initializer_list<std::pair<const char *, const char *>> items) {
        QList<std::pair<QVariant, QString>> pairs;
        for (const auto &[k, v] : items)
            pairs.append({QString::fromUtf8(k), QString::fromUtf8(v)});
        return Lookup::fromPairs(pairs);
    };
    // The same for columns that hold numbers, so that the stored value is an integer: choosing
    // "Knockout" as the tournament type stores 2, not its text.
    auto intPairs = [](std::initializer_list<std::pair<int, const char *>> items) {
        QList<std::pair<QVariant, QString>> pairs;
        for (const auto &[k, v] : items)
            pairs.append({k, QString::fromUtf8(v)});
        return Lookup::fromPairs(pairs);
    };

    // General.
    addBox(GeneralTab, QStringLiteral("General"),
           {{"NAME", "Name"},
            {"ABBREVIATION", "Abbreviation"},
            {"LADDER_NAME", "Ladder Name"},
            {"SPORT_ID", "Sport", K::Lookup, Lookup::fromDataSet(sports_, "ID", "DISPLAYNAME")},
            {"PROFILEID", "Uploader Profile:", K::Lookup, Lookup::fromDataSet(profiles_, "PROFILEID", "DISPLAYNAME")},
            {"LEAGUE_ID", ThreeByThreeEnabled(conn_) ? "Tournament" : "League/Association",
             K::Lookup, Lookup::fromDataSet(leagues_, "ID", "NAME")},
            {"SEASON_ID_NEW", "Season - Online", K::Lookup, Lookup::fromDataSet(seasons_, "SEASON_ID", "SEASONNAME")},
            {"GRADE", "Grade", K::Lookup, Lookup::fromDataSet(grades_, "GRADE_ID", "NAME")},
            {"COMPLEVEL", "Competition Level", K::Lookup, Lookup::fromDataSet(compLevels_, "UNIQUEID", "DISPLAYNAME")},
            {"COMP_TYPE_ID", "Competition Type", K::Lookup, Lookup::fromDataSet(compTypes_, "UNIQUEID", "DISPLAYNAME")},
            {"PLAYERS_IN_A_SIDE", "No of Players in a Team", K::Number},
            {"FINALS_QUALS", "Player Finals Eligibility", K::Number},
            {"DISPLAYORDER", "Display Order", K::Number},
            {"ONLINEGROUP", "Online Group"},
            {"AGE_GROUP", "Age Group -Online", K::Lookup, Lookup::fromDataSet(ageGroups_, "AGEGROUP_ID", "NAME")},
            {"COMPAGELEVEL", "Age Level", K::Lookup, tfPairs({{"J", "Junior"}, {"S", "Senior"}, {"V", "Veteran"}})},
            {"SEX", "Gender", K::Lookup, tfPairs({{"Men", "Men"}, {"Women", "Women"}, {"Mixed", "Mixed"}})},
            {"AUTOREBUILD", "AutoRebuild Player Stats", K::Check},
            {"USEPLAYERPOSN", "Use Player Positions", K::Check},
            {"UPLOADTOWEB", "Upload to Web", K::Check}});
    addBox(GeneralTab, QStringLiteral("Auto Add Registered Players"),
           {{"AUTOADDPLAYERS", "Auto Add Registered Players", K::Check}});
    addBox(GeneralTab, QStringLiteral("Super Goals"),
           {{"USESUPERGOALS", "Use Super Goals", K::Check}, {"SUPERGOALPTS", "Super Goals Pts:", K::Number}});
    // These values belong to the competition until Apply copies them to its teams.
    addBox(GeneralTab, QStringLiteral("Club Championship Settings"),
           {{"POINTSPERWIN", "Win Pts", K::Number},
            {"POINTSPERDRAW", "Draw Pts", K::Number},
            {"POINTSPERLOSS", "Loss Pts", K::Number},
            {"POINTSPERBYE", "Bye Pts", K::Number},
            {"INCLUDEINCHAMP", "Include Teams", K::Check}});
    {
        // The button is placed by looking the box up by its title, so the box has to be added
        // first.
        auto *apply = new QPushButton(QStringLiteral("Apply"));
        boxes_.value(QStringLiteral("Club Championship Settings"))->layout()->addWidget(apply);
        connect(apply, &QPushButton::clicked, this, &TCompsForm::ApplyChampionshipClick);
    }
    addBox(GeneralTab, QStringLiteral("Sponsor and Awards"),
           {{"SPONSOR_ID", "Sponsor", K::Lookup, Lookup::fromDataSet(sponsors_, "UNIQUEID", "DISPLAYNAME")},
            {"B_F_TITLE", "Best and Fairest Award Title"},
            {"SPONSOR_AWARD_TITLE", "Sponsor Award Title"},
            {"VOTING_SYSTEM_ID", "Voting System", K::Lookup, Lookup::fromDataSet(votingSystems_, "ID", "NAME")},
            {"VOTEAFTERGAME", "Enter Votes from Match Screen", K::Check},
            {"SPONSOR_VOTE_SYSTEM_ID", "Sponsor Voting System", K::Lookup,
             Lookup::fromDataSet(votingSystems_, "ID", "NAME")},
            {"SPONSORVOTEAFTERGAME", "Enter Votes after Game", K::Check}});
    addBox(GeneralTab, QStringLiteral("Scoring Template"),
           {{"RESULT_TYPE_NUMBER", "Scoring Template", K::Lookup,
             Lookup::fromDataSet(resultTemplates_, "RESULT_ID", "NAME")}});
    // Takes up the spare height below the last box, which keeps the boxes together at the top. It
    // must stay the last thing added to the page.
    tabLayouts_[GeneralTab]->addStretch();

    // Tournament.
    addBox(TournamentTab, QStringLiteral("Tournament"),
           {{"COMPSTYLE", "Tournament Type", K::Lookup, intPairs({{2, "Knockout"}, {3, "Round Robin"}})},
            {"COMPETITORTYPE", "Competitor Type", K::Lookup, intPairs({{1, "Team"}, {2, "Player"}})},
            {"SINGLESORDOUBLES", "Match Type", K::Lookup, tfPairs({{"S", "Singles"}, {"D", "Doubles"}, {"T", "Triples"}})},
            lockedOnceDrawn({"NUM_TEAMS", "Teams Required:", K::Number}),
            lockedOnceDrawn({"NUM_ROUNDS", "Rounds to Play:", K::Number}),
            {"FIXTURE_ID", "Pool Fixture Template", K::Lookup, Lookup::fromDataSet(fixtures_, "FIXTUREID", "DISPLAYNAME")}});
    // TEAMSTOPROGRESS here is the competition's column. The same column is edited again in the
    // "Finals System" and "Finals Draw" boxes.
    addBox(TournamentTab, QStringLiteral("Pool Settings"),
           {lockedOnceDrawn({"NUMGROUPS", "Number of Pools", K::Number}),
            lockedOnceDrawn({"TEAMSPERGROUP", "Teams Per Pool", K::Number}),
            {"TEAMSTOPROGRESS", "Total to Progress", K::Number},
            {"INTERMEDIATELEVELS", "Number of Intermediate Levels", K::Lookup, intPairs({{0, "0"}, {1, "1"}})},
            {"ROUNDROBINBYES", "Generate byes in Fixture", K::Check},
            {"POOLFIXTURESTYLE", "Pool Fixture Template Type", K::Lookup,
             tfPairs({{"S", "One Pool at a time"}, {"M", "All Pools together"}})}});
    // Bound to levels_, not comp_: NUMGROUPS and TEAMSTOPROGRESS are the level row's columns,
    // although comp_ has columns of the same names. Code that looks a field up by name has to
    // check which data set it is bound to.
    addBox(TournamentTab, QStringLiteral("Intermediate Pool Options"),
           {{"NUMGROUPS", "Number of Pools", K::Number},
            {"NUMTEAMS", "Teams Per Pool", K::Number},
            {"TEAMSTOPROGRESS", "Progress to Next Level", K::Number}},
           &levels_);
    addBox(TournamentTab, QStringLiteral("Finals Fixture"),
           {{"FINALSCOMPTYPE", "Finals Type", K::Lookup, intPairs({{2, "Knockout"}, {3, "Round Robin"}})}});
    addBox(TournamentTab, QStringLiteral("Seeds"),
           {{"USESEEDS", "Use Seeds ", K::Check},
            {"SEEDID", "Template:", K::Lookup, Lookup::fromDataSet(seedSystems_, "ID", "NAME")}});
    {
        auto *seedButton = new QPushButton(QStringLiteral("Add/Edit Seed Templates"));
        seedButton->setToolTip(seedButton->text());
        boxes_.value(QStringLiteral("Seeds"))->layout()->addWidget(seedButton);
        connect(seedButton, &QPushButton::clicked, this, &TCompsForm::EditSeedTemplatesClick);
    }
    addBox(TournamentTab, QStringLiteral("Game/Set Options"),
           {{"SETSPERMATCH", "Sets/Match 1 - 9:", K::Number}, {"WINNINGSCORE", "Winning Score per Game/Set:", K::Number}});
    tabLayouts_[TournamentTab]->addStretch();

    // Fixture Details.
    addBox(FixtureDetailsTab, QStringLiteral("Fixture Details"),
           {{"START_DATE", "Start Date", K::Date},
            {"DEF_START_TIME", "Default Start Time", K::Time},
            {"UMPIRESREQUIRED", "Match Officials", K::Number},
            {"MATCHDURATION", "Match Duration(Mins)", K::Number},
            {"IGNORECLASHES", "Ignore venue clashes for this competition", K::Check},
            {"VENUELEVEL", "Venue Level", K::Lookup, Lookup::fromDataSet(venueLevels_, "UNIQUEID", "DISPLAYNAME")},
            {"USEROUNDDATES", "Fixture Date Type", K::Lookup, tfPairs({{"T", "Round Dates"}, {"F", "Exception Dates"}})},
            {"REPRESENTATION", "Representation", K::Lookup, intPairs({{1, "Club"}, {0, "Country"}})},
            {"STANDARD", "Standard", K::Lookup, Lookup::fromDataSet(standards_, "STANDARDID", "NAME")}});
    addBox(FixtureDetailsTab, QStringLiteral("Days Played"),
           {{"SUNDAY", "Sunday", K::Check},
            {"MONDAY", "Monday", K::Check},
            {"TUESDAY", "Tuesday", K::Check},
            {"WEDNESDAY", "Wednesday", K::Check},
            {"THURSDAY", "Thursday", K::Check},
            {"FRIDAY", "Friday", K::Check},
            {"SATURDAY", "Saturday", K::Check}});
    tabLayouts_[FixtureDetailsTab]->addStretch();

    // Ladder/Points.
    addBox(LadderPointsTab, QStringLiteral("Ladder Type"),
           {{"LADDER_ID", "Ladder Type:", K::Lookup, Lookup::fromDataSet(ladderTypes_, "LADDER_ID", "DISPLAYNAME")},
            {"STREAKTYPE", "Streak Type", K::Lookup, tfPairs({{"W", "Winning"}, {"N", "Non-Losing"}})}});
    // For style 1, choosing a system makes react fill in the number of finalists from the
    // template; the number can still be typed over afterwards.
    addBox(LadderPointsTab, QStringLiteral("Finals System"),
           {{"FINALS_SYSTEM", "Finals System:", K::Lookup,
             Lookup::fromDataSet(finalsSystems_, "FIXTUREID", "DISPLAYNAME")},
            {"TEAMSTOPROGRESS", "Number of Finalists", K::Number}});
    // BONUS_PTS_INNINGS_SEP is also on the Cricket tab under another caption, both editing one
    // column. ShowSportTabs hides this box whenever it shows the Cricket tab, so the two aren't
    // offered side by side.
    addBox(LadderPointsTab, QStringLiteral("Ladder Points Allocation"),
           {{"WIN_PTS", "Win", K::Number},
            {"LOSS_PTS", "Loss", K::Number},
            {"BYE_PTS", "Bye", K::Number},
            {"DRAW_PTS", "Draw(Score)", K::Number},
            {"DRAW_PTS_NO_SCORE", "Draw(No Score)", K::Number},
            {"FORFEIT_PTS", "Forfeit Win", K::Number},
            {"FORFEIT_PTS_AG", "Forfeit Loss", K::Number},
            {"BONUS_PTS_INNINGS_SEP", "Bonus/Penalty Points", K::Check},
            {"USETEAMLADDERPTS", "Use Team Ladder Points", K::Check}});
    addBox(LadderPointsTab, QStringLiteral("Default Scores"),
           {{"FORFEIT_WIN_FOR", "Forfeit Win Score", K::Number},
            {"FORFEIT_WIN_AGST", "Forfeit Loss Score", K::Number},
            {"SCORE_FOR_BYE", "Bye FOR Score", K::Number},
            {"SCORE_AG_BYE", "Bye AGST Score", K::Number},
            {"BYES_TO_PLAYED", "Add Byes to Games Played", K::Check},
            {"FWINSTOPLAYED", "Add Forfeit Win to Played", K::Check},
            {"FWINSTOWINS", "Add Forfeit Win to Wins", K::Check},
            {"FLOSSESTOPLAYED", "Add Forfeit Loss to Played", K::Check},
            {"FLOSSESTOLOSSES", "Add Forfeit Loss to Losses", K::Check},
            {"WASHOUTS_TO_PLAYED", "Add Washouts to Played", K::Check}});
    // The caption of BONUS2 is only a starting text; setCaptionsFromValues changes it to "Win"
    // while the scoring system is B.
    addBox(LadderPointsTab, QStringLiteral("Scoring System"),
           {{"SCORESTYLE", "Scoring System", K::Lookup,
             tfPairs({{"W", "Win Pts"}, {"B", "Bonus Pts"}, {"R", "Runs/Wickets"}, {"S", "Record Set Scores"}})},
            {"MATCHFIXTUREID", "Game Fixture", K::Lookup, Lookup::fromDataSet(gameFixtures_, "FIXTUREID", "DISPLAYNAME")},
            {"BONUS1", "Rubbers", K::Number},
            {"BONUS2", "Sets/Games", K::Number}});
    addBox(LadderPointsTab, QStringLiteral("Statistics"),
           {{"STATPROFILEID", "Use this profile", K::Lookup,
             Lookup::fromDataSet(statProfiles_, "PROFILEID", "DISPLAYNAME")}});
    addBox(LadderPointsTab, QStringLiteral("Fair Play Options"),
           {{"YELLOWPTS", "Yellow Card", K::Number},
            {"DOUBLEYELLOWPTS", "Double Yellow", K::Number},
            {"REDPTS", "Red Card", K::Number}});
    tabLayouts_[LadderPointsTab]->addStretch();

    // Age.
    addBox(AgeTab, QStringLiteral("Age"),
           {{"MIN_AGE", "Minimum Age", K::Number},
            {"MIN_AGE_DATE", "Minimum Age Date", K::Date},
            {"MIN_AGE_COMPULSORY", "Is Minimum Age Compulsory?", K::Check},
            {"MAX_AGE", "Maximum Age", K::Number},
            {"MAX_AGE_DATE", "Maximum Age Date", K::Date},
            {"MAX_AGE_COMPULSORY", "Is Maximum Age Compulsory?", K::Check},
            {"JUNIOR_AGE", "Junior Qualifying Age", K::Number},
            {"JUNIOR_DATE", "Junior Qualifying Date", K::Date}});
    tabLayouts_[AgeTab]->addStretch();

    // Cricket.
    addBox(CricketTab, QStringLiteral("Cricket"),
           {{"BATTING_BONUS_PTS", "Batting Bonus points:", K::Number},
            {"BATTING_PTS_RUNS", "pts for every run(s)", K::Number},
            {"BOWLING_BONUS_PTS", "Bowling Bonus points:", K::Number},
            {"BOWLING_PTS_WKTS", "per wicket(s)", K::Number},
            {"PENALTY_POINTS", "Bowling Penalty points: per over", K::Number},
            {"BONUS_PTS_SECOND_INNINGS", "Bonus points apply to 2nd Innings", K::Check},
            {"BONUS_PTS_INNINGS_SEP", "Bonus points apply to innings separately", K::Check}});
    tabLayouts_[CricketTab]->addStretch();

    // Fixture Notes.
    addBox(FixtureNotesTab, QStringLiteral("Fixture Notes"),
           {{"FIXTURENOTES", "Fixture Notes (will be uploaded to the Web for display)"}});

    // Advanced.
    addBox(AdvancedTab, QStringLiteral("Results and Uploads"),
           {{"HASRESULTS", "Results Recorded", K::Check},
            {"OFF_SEASON", "Off Season Competition", K::Check},
            {"STARTED", "Competition Fixture drawn up", K::Check},
            {"FINALS_DRAWN_UP", "Finals Drawn Up", K::Check, {}, -1, ui::ReadOnlyRule::ReadOnly},
            {"LAST_ROUND_PLAYED", "Last Round Completed", K::Number}});
    addBox(AdvancedTab, QStringLiteral("Uploaded"),
           {{"IS_LADDER_PRINTED", "Is Ladder Uploaded?", K::Check},
            {"BATCH_RESULTS_PRINTED", "Are results uploaded?", K::Check}});
    {
        // Built by hand because it lists several pool rows in a grid, where addBox edits the
        // fields of one row. It therefore has no entry in bindings_ and must be put into boxes_
        // itself for showBox to find it.
        auto *box = new QGroupBox(QStringLiteral("Competition Pool Data"));
        auto *layout = new QVBoxLayout(box);
        poolGrid_ = new QTableView(box);
        poolGrid_->setModel(new ui::DataSetModel(pools_,
                                                 {{"GROUPNO", "Group"},
                                                  {"GROUPNAME", "Pool Name"},
                                                  {"STARTED", "Fixture Drawn Up", K::Check},
                                                  {"LASTROUNDPLAYED", "Last Round Played"},
                                                  {"NUMROUNDS", "Rounds"}},
                                                 poolGrid_));
        auto *rename = new QPushButton(QStringLiteral("Edit Pool Name"), box);
        layout->addWidget(poolGrid_);
        layout->addWidget(rename);
        connect(rename, &QPushButton::clicked, this, [this] {
            if (pools_.isEmpty())
                return;
            // The present name is offered for editing. A cancelled dialog returns nothing and a
            // blank name is ignored; in both cases nothing is written.
            const auto name = ui::dialogs().inputText(QStringLiteral("Editing Pool Name"),
                                                      QStringLiteral("Please enter the new pool name"),
                                                      pools_.value(QStringLiteral("GROUPNAME")).toString());
            if (name && !name->trimmed().isEmpty()) {
                try {
                    // The name as it was read goes along as the old value, so that a rename by
                    // somebody else in the meantime is noticed instead of overwritten.
                    SetPoolName(conn_, CompID, pools_.value(QStringLiteral("GROUPNO")).toInt(), *name,
                                pools_.value(QStringLiteral("GROUPNAME")));
                } catch (const std::exception &e) {
                    // Another user renamed the pool since it was read: nothing was written.
                    if (!IsRecordChanged(e))
                        throw;
                    // Declining leaves the grid showing what it had. Accepting falls through to
                    // the same refresh that follows a successful rename, and the user can then try
                    // again.
                    if (!AskReloadChangedRecord())
                        return;
                }
                RefreshDataSet(pools_, true);
            }
        });
        tabLayouts_[AdvancedTab]->addWidget(box);
        boxes_.insert(QStringLiteral("Competition Pool Data"), box);
    }
    tabLayouts_[AdvancedTab]->addStretch();

    // Lawn Bowls.
    addBox(LawnBowlsTab, QStringLiteral("Rinks Settings"),
           {{"NUM_RINKS", "Number of Rinks:", K::Number},
            {"RINK_WIN_PTS", "Points for a Rink Win", K::Number},
            {"RINK_LOSS_PTS", "Points for a Rink Loss", K::Number},
            {"RINK_TIE_PTS", "Points for a Rink Tie", K::Number}});
    tabLayouts_[LawnBowlsTab]->addStretch();

    // Basketball.
    addBox(BasketballTab, QStringLiteral("Extra Match Details"),
           {{"PERIODS", "Number of Periods", K::Number},
            {"PERIODTIME", "Period Length(mins)", K::Number},
            {"HTBREAK", "HT Break(mins)", K::Number},
            {"QTBREAK", "QT Break(mins)", K::Number},
            {"WARMUPTIME", "Warm up(mins)", K::Number},
            {"SINBIN", "Use Sin Bin", K::Check},
            {"SINBINTIME", "Sin Bin Time(mins)", K::Number},
            {"USEOVERTIME", "Use Overtime", K::Check},
            {"OTLENGTH", "OT Length(mins)", K::Number},
            {"FOULSBEFOREBONUS", "Fouls b/f bonus", K::Number},
            {"MAXPLAYERFOULS", "Max Player fouls", K::Number},
            {"DUTYTEAMUMPIRES", "Duty Team Umpires", K::Check},
            {"TIMEOUTSTYLE", "Configure Timeouts by", K::Lookup, tfPairs({{"H", "Half"}, {"Q", "Quarter"}})}});
    // This box and "Quarters" are alternatives. SetupForStyle shows at most one of them, by the
    // value of TIMEOUTSTYLE.
    addBox(BasketballTab, QStringLiteral("Halves"),
           {{"TIMEOUTH1", "1st Half", K::Number}, {"TIMEOUTH2", "2nd Half", K::Number}});
    addBox(BasketballTab, QStringLiteral("Quarters"),
           {{"TIMEOUTQ1", "Q1", K::Number},
            {"TIMEOUTQ2", "Q2", K::Number},
            {"TIMEOUTQ3", "Q3", K::Number},
            {"TIMEOUTQ4", "Q4", K::Number},
            {"TIMEOUTOT", "Overtime", K::Number}});
    {
        // The code is both the stored value and the text shown.
        QList<std::pair<QVariant, QString>> currencies;
        for (const char *c : {"AUD", "BRL", "CAD", "CHF", "CLP", "CNY", "DEF", "DOL", "EUR", "GBP", "INR", "JPY", "LBP",
                              "LTL", "LVL", "NOK", "NZD", "PHP", "QAR", "RON", "RSD", "RUB", "SAR", "SEK", "SGD", "TRL",
                              "TWD", "USD", "UYU", "ZAR"})
            currencies.append({QString::fromLatin1(c), QString::fromLatin1(c)});
        addBox(BasketballTab, QStringLiteral("3x3 Settings"),
               {{"PUBLISHDATE", "Publish Date", K::Date},
                {"FEE", "Fee", K::Number},
                {"FEECURRENCY", "Fee Currency", K::Lookup, Lookup::fromPairs(currencies)},
                {"PRIZE", "Prize"},
                {"TEAMLIMIT", "Team Limit", K::Number},
                {"REGISTRATIONTYPE", "Registration Type", K::Lookup,
                 tfPairs({{"Open", "Open"}, {"Closed", "Closed"}, {"Invite", "Invite"}})},
                {"UPLOADTO3X3", "Upload this Competion to Tavrix Fieldhouse", K::Check},
                {"LEVELNAME", "Level", K::Text, {}, -1, ui::ReadOnlyRule::ReadOnly}});
    }
    tabLayouts_[BasketballTab]->addStretch();

    // Teams.
    teams_->Build();

    // Officials.
    {
        tabLayouts_[OfficialsTab]->addStretch();
        // Neither object is kept in a member. They are created on this window, and SetupForStyle
        // and the save find them again with findChild among its direct children.
        new TCompOfficialsTabs(*this, conn_);
        new TCompDrawTabs(*this, conn_);
    }

    // Knockout: the draw, and above it its size and state.
    knockout_->Build();
    {
        auto *layout = tabLayouts_[KnockoutTab];
        // The draw's size and state: the competition's for a knockout, the
        // finals' for the finals of pools (the last level's size when there
        // are levels).
        const auto drawBox = [&](const QString &name, const QList<FieldDef> &fields, db::DataSet *ds = nullptr) {
            // addBox always appends, so the box is taken out and put back at the top, above the
            // draw that Build has already laid out. Each call goes above the one before: "Knockout
            // Draw" ends up first, then "Finals Draw", then "Finals Draw Size".
            QGroupBox *box = addBox(KnockoutTab, name, fields, ds);
            layout->removeWidget(box);
            layout->insertWidget(0, box);
        };
        auto readOnly = [](FieldDef f) {
            f.readOnly = ui::ReadOnlyRule::ReadOnly;
            return f;
        };
        // Edits the level's number to progress, which sets the size of the finals when there are
        // intermediate levels.
        drawBox(QStringLiteral("Finals Draw Size"), {{"TEAMSTOPROGRESS", "Required:", K::Number}}, &levels_);
        // Edits the competition's own number. SetupForStyle hides that field when there are
        // intermediate levels, leaving the level's number above as the one to fill in.
        drawBox(QStringLiteral("Finals Draw"), {{"TEAMSTOPROGRESS", "Required:", K::Number},
                                                readOnly({"FINALS_DRAWN_UP", "Finals Drawn Up", K::Check})});
        // The same columns as on the Tournament tab, so a value typed in either place goes to one
        // row and one reaction.
        drawBox(QStringLiteral("Knockout Draw"),
                {lockedOnceDrawn({"NUM_TEAMS", "Required:", K::Number}), readOnly({"STARTED", "Fixture drawn", K::Check}),
                 {"USESEEDS", "Use Seeds ", K::Check},
                 {"SEEDID", "Template:", K::Lookup, Lookup::fromDataSet(seedSystems_, "ID", "NAME")}});
    }
}

// Loads the competition named by CompID, which must be set beforehand. A CompStyle set by the
// caller is replaced by the one in the row. A refused window returns with opened_ still false and
// nothing read.
void TCompsForm::FormShow()
{
    // Opening reads and prepares the competition's rows: nothing for a user the window refuses.
    if (!ui::windowMayOpen(this))
        return;
    // Set before the work starts, so that showing the window later doesn't load it a second time.
    // loading_ stays set until the layout is done, because filling the editors would otherwise
    // look like typing and start reactions.
    opened_ = true;
    loading_ = true;
    Pages->setCurrentIndex(GeneralTab);
    ViewLevel = 0;
    comp_.setParam(QStringLiteral("CompID"), CompID);
    OpenDataSet(comp_);
    if (comp_.isEmpty()) {
        // Cleared by hand because the throw skips the normal end of loading. ShowCompsForm catches
        // the exception, shows its text and doesn't open the window.
        loading_ = false;
        throw EPYCException(QStringLiteral("The competition %1 does not exist.").arg(CompID));
    }
    setWindowTitle(QStringLiteral("Competition Details - ") + comp_.value(QStringLiteral("NAME")).toString());
    CompStyle = compInt(QStringLiteral("COMPSTYLE"));
    // This and the duration below are what later changes are measured against: the first goes to
    // the check before each post, the second decides whether the save offers to update the
    // matches. RoundsAtLoad and TeamsAtLoad serve the save checks in the same way.
    FinalsQualsAtLoad = compInt(QStringLiteral("FINALS_QUALS"));
    matchDurationAtLoad_ = compInt(QStringLiteral("MATCHDURATION"));
    openLookups();
    if (CompStyle == 1 || CompStyle == 3) {
        ViewStage = CompStyle == 1 ? QLatin1Char('N') : QLatin1Char('I');
        // The pool rows are brought into line when there are none yet or when intermediate levels
        // are in use. Otherwise the existing rows are left as they are.
        const int groupRows = CompGroupCount(conn_, CompID);
        if (groupRows == 0 || compInt(QStringLiteral("INTERMEDIATELEVELS")) > 0)
            SyncCompGroups(conn_, CompID, CompStyle);
    } else {
        ViewStage = QLatin1Char('N');
    }
    // All rounds played moves the view on from the pools. Started, with 14 rounds and 14 as the
    // last round played, and no intermediate level, gives stage F; with 13 played the stage stays
    // as set above. The test for more than 0 rounds keeps 0 of 0 from counting as finished.
    if ((CompStyle == 1 || CompStyle == 3) && isTrue(comp_.value(QStringLiteral("STARTED"))) &&
        compInt(QStringLiteral("NUM_ROUNDS")) > 0 &&
        compInt(QStringLiteral("LAST_ROUND_PLAYED")) == compInt(QStringLiteral("NUM_ROUNDS"))) {
        if (compInt(QStringLiteral("INTERMEDIATELEVELS")) == 0 || fixtures::IsStageComplete(conn_, CompID, 1))
            ViewStage = QLatin1Char('F');
        else {
            // The first rounds are over but the intermediate level isn't, so the view goes to that
            // level instead of the finals.
            ViewStage = QLatin1Char('P');
            ViewLevel = 1;
        }
    }
    RoundsAtLoad = compInt(QStringLiteral("NUM_ROUNDS"));
    TeamsAtLoad = compInt(QStringLiteral("NUM_TEAMS"));
    openLevel();
    pools_.setParam(QStringLiteral("CompID"), CompID);
    OpenDataSet(pools_);
    // Building again would add each box a second time, so a repeated FormShow reuses the tabs.
    // They have to exist before SetupForStyle, which shows, hides and captions them.
    if (bindings_.isEmpty()) {
        buildTabs();
        addQuickButtons();
    }
    editComp();
    SetupForStyle(CompStyle);
    loading_ = false;
    FixtureGenerated = false;
    // Opened in order to draw a fixture, the window goes straight to the tab with the draw. In the
    // finals stage the finals type decides, and for style 2 the type of the chosen template: 2
    // leads to the Knockout tab, anything else to Teams. Other cases go to Teams.
    if (ExpectFixture) {
        if ((CompStyle == 1 || CompStyle == 3) && ViewStage == QLatin1Char('F'))
            Pages->setCurrentIndex(compInt(QStringLiteral("FINALSCOMPTYPE")) == 2 ? KnockoutTab : TeamsTab);
        else if (CompStyle == 2)
            Pages->setCurrentIndex(ReadFixtureFacts(conn_, comp_.value(QStringLiteral("FIXTURE_ID"))).compStyle.toInt() == 2
                                       ? KnockoutTab
                                       : TeamsTab);
        else
            Pages->setCurrentIndex(TeamsTab);
    } else if (QWidget *name = editor(QStringLiteral("NAME"))) {
        name->setFocus();
    }
}

// --- configuration ---------------------------------------------------------------------------

bool TCompsForm::isTabShown(Tab tab) const
{
    return Pages->isTabVisible(tab);
}

// Asks whether the box was hidden on purpose. isVisible would also be false for a box on a page
// that isn't in front.
bool TCompsForm::isBoxShown(const QString &box) const
{
    QGroupBox *b = boxes_.value(box);
    return b && !b->isHidden();
}

// Looks among the competition's boxes first and in other data sets only if that finds nothing.
// TEAMSTOPROGRESS, for one, exists in both comp_ and levels_, and a caller asking by name gets the
// competition's. The result is null when the field is nowhere bound, as before the tabs are built.
QWidget *TCompsForm::editor(const QString &field) const
{
    for (ui::FieldBindings *fb : bindings_)
        if (QWidget *e = fb->editor(field); e && &fb->model()->dataSet() == &comp_)
            return e;
    for (ui::FieldBindings *fb : bindings_)
        if (QWidget *e = fb->editor(field))
            return e;
    return nullptr;
}

void TCompsForm::setTab(Tab tab, bool shown)
{
    Pages->setTabVisible(tab, shown);
}

// An unknown name is passed over silently, so a misspelt title shows up only as a box that doesn't
// react.
void TCompsForm::showBox(const QString &name, bool shown)
{
    if (QGroupBox *b = boxes_.value(name))
        b->setHidden(!shown);
}

// Sets the pages and boxes that depend on the sport. It is called alone when the sport changes and
// at the end of SetupForStyle.
void TCompsForm::ShowSportTabs(int sport, int style)
{
    // Both are shown first and hidden again further down for sport 7. Without this, changing from
    // sport 7 to another would leave them hidden.
    showBox(QStringLiteral("Ladder Points Allocation"), true);
    showBox(QStringLiteral("Default Scores"), true);
    showBox(QStringLiteral("Statistics"), sport < 23);
    setTab(BasketballTab, sport == 5 || sport == 6);
    // One page serves two sports: its title is "Netball" for sport 5 and "Basketball" otherwise,
    // and the line above shows the page for 5 and 6 alone.
    Pages->setTabText(BasketballTab, sport == 5 ? QStringLiteral("Netball") : QStringLiteral("Basketball"));
    if (sport == 3) {
        setTab(AgeTab, false);
        setTab(CricketTab, false);
        setTab(LawnBowlsTab, true);
    } else if (sport == 7) {
        setTab(AgeTab, true);
        setTab(CricketTab, true);
        setTab(LawnBowlsTab, false);
        showBox(QStringLiteral("Ladder Points Allocation"), false);
        showBox(QStringLiteral("Default Scores"), false);
    } else {
        setTab(AgeTab, true);
        setTab(CricketTab, false);
        setTab(LawnBowlsTab, false);
    }
    showBox(QStringLiteral("Scoring Template"), sport == 7);
    showBox(QStringLiteral("Uploaded"), style == 1 || style == 3);
    showBox(QStringLiteral("Auto Add Registered Players"), compInt(QStringLiteral("COMPETITORTYPE")) != 2);
    // Style 2 has the draw from the start. Style 3 gets it when its finals are in view, so
    // ViewStage must be set before this runs.
    setTab(KnockoutTab, style == 2 || (style == 3 && ViewStage == QLatin1Char('F')));
    setTab(TeamsTab, true);
    setTab(TournamentTab, style != 1);
}

// Lays out the whole window for the row as it stands. It sets boxes to shown as well as to hidden,
// so it can be repeated after any change, whatever was shown before. ViewStage and the level row
// must be up to date first.
void TCompsForm::SetupForStyle(int style)
{
    const int sport = compInt(QStringLiteral("SPORT_ID"));
    const bool racquet = sport == 13 || (sport >= 15 && sport <= 17);
    // The federation's edition shows the basketball details for every sport;
    // a configuration without players hides the competitor type.
    const bool federation = Globals().ClientID == QLatin1String("0003");
    // Hides a field together with its label in each box of comp_ where it is bound. Boxes on other
    // data sets are skipped, since a column of the same name there is a different value.
    auto showField = [this](const QString &field, bool shown) {
        for (ui::FieldBindings *fb : bindings_) {
            if (&fb->model()->dataSet() != &comp_)
                continue;
            if (QWidget *e = fb->editor(field))
                e->setHidden(!shown);
            if (QLabel *l = fb->label(field))
                l->setHidden(!shown);
        }
    };
    showBox(QStringLiteral("Extra Match Details"), sport == 5 || sport == 6 || federation);
    showField(QStringLiteral("TIMEOUTSTYLE"), sport == 6 || federation);
    showField(QStringLiteral("SINBIN"), sport == 6 || federation);
    showField(QStringLiteral("COMPETITORTYPE"), Globals().ClientUsePlayers);
    // Any value but H, an empty one included, shows the quarters.
    const bool halves = compValue(QStringLiteral("TIMEOUTSTYLE")) == QLatin1String("H");
    showBox(QStringLiteral("Halves"), (sport == 5 || sport == 6) && halves);
    showBox(QStringLiteral("Quarters"), (sport == 5 || sport == 6) && !halves);
    showBox(QStringLiteral("3x3 Settings"), ThreeByThreeEnabled(conn_));
    showBox(QStringLiteral("Super Goals"), sport == 1);
    showBox(QStringLiteral("Competition Pool Data"), true);
    // The rows may just have been changed in the database by SyncCompGroups, which doesn't go
    // through this data set, so they are read again.
    if (pools_.isOpen())
        RefreshDataSet(pools_, true);
    showBox(QStringLiteral("Finals System"), style == 1);
    showBox(QStringLiteral("Game/Set Options"), racquet || sport == 11 || sport == 21);
    showBox(QStringLiteral("Fair Play Options"), sport == 10);
    showBox(QStringLiteral("Scoring System"), racquet || sport == 7 || sport == 3);
    showBox(QStringLiteral("Pool Settings"), style == 3);
    showBox(QStringLiteral("Finals Fixture"), style == 3);
    showBox(QStringLiteral("Seeds"), style == 2);
    showBox(QStringLiteral("Knockout Draw"), style == 2);
    showBox(QStringLiteral("Finals Draw"), style != 2);
    showBox(QStringLiteral("Finals Draw Size"), style != 2 && compInt(QStringLiteral("INTERMEDIATELEVELS")) > 0);
    // Finds the binding of this one box through the parent of its panel. showField would hide
    // TEAMSTOPROGRESS in the Tournament and Ladder/Points boxes too. The field shows only without
    // intermediate levels, so the user sees one "Required:" and not two.
    if (QGroupBox *finals = boxes_.value(QStringLiteral("Finals Draw")))
        for (ui::FieldBindings *fb : bindings_)
            if (fb->panel()->parentWidget() == finals) {
                const bool own = compInt(QStringLiteral("INTERMEDIATELEVELS")) == 0;
                if (QWidget *e = fb->editor(QStringLiteral("TEAMSTOPROGRESS")))
                    e->setHidden(!own);
                if (QLabel *l = fb->label(QStringLiteral("TEAMSTOPROGRESS")))
                    l->setHidden(!own);
            }
    showBox(QStringLiteral("Intermediate Pool Options"), style == 3 && compInt(QStringLiteral("INTERMEDIATELEVELS")) > 0);
    // For sport 3 the rinks count only with scoring system R. For other sports the box stays
    // shown, which has no effect because ShowSportTabs hides its whole page.
    showBox(QStringLiteral("Rinks Settings"), sport != 3 || compValue(QStringLiteral("SCORESTYLE")) == QLatin1String("R"));
    setCaptionsFromValues();
    ShowSportTabs(sport, style);
    // The teams tab decides whether the competitors are single players, and the captions below
    // follow it. NUMTEAMS is looked for only in boxes outside comp_, because it belongs to the
    // level row.
    const bool players = teams_->singlePlayers();
    for (ui::FieldBindings *fb : bindings_) {
        if (&fb->model()->dataSet() == &comp_) {
            if (QLabel *l = fb->label(QStringLiteral("TEAMSPERGROUP")))
                l->setText(ApplyTerminology(players ? QStringLiteral("Players per Pool") : QStringLiteral("Teams Per Pool")));
            if (QLabel *l = fb->label(QStringLiteral("NUM_TEAMS")))
                l->setText(ApplyTerminology(players ? QStringLiteral("Players Required")
                                                    : QStringLiteral("No. of Teams Required")));
        } else if (QLabel *l = fb->label(QStringLiteral("NUMTEAMS"))) {
            l->setText(ApplyTerminology(players ? QStringLiteral("Players per pool") : QStringLiteral("Teams Per Pool")));
        }
    }
    // The tabs refresh themselves last, once stage, boxes and captions are settled.
    knockout_->Refresh(style);
    teams_->Refresh(style);
    fillStatus();
    if (auto *draw = findChild<TCompDrawTabs *>(QString(), Qt::FindDirectChildrenOnly))
        draw->Refresh();
    if (auto *officials = findChild<TCompOfficialsTabs *>(QString(), Qt::FindDirectChildrenOnly))
        officials->Refresh();
}

QString TCompsForm::statusText() const
{
    return status_->text();
}

// Updates the texts that depend on typed values, without touching the layout, so it's cheap enough
// to run on each change of age or scoring system.
void TCompsForm::setCaptionsFromValues()
{
    for (ui::FieldBindings *fb : bindings_) {
        if (QLabel *bonus = fb->label(QStringLiteral("BONUS2")))
            bonus->setText(ApplyTerminology(compValue(QStringLiteral("SCORESTYLE")) == QLatin1String("B")
                                                ? QStringLiteral("Win")
                                                : QStringLiteral("Sets/Games")));
        // The hint has three forms: age and date, date alone, or neither. An age of 17 without a
        // valid date gets the last, general one, since an age limit says nothing without the day
        // it applies to.
        if (QWidget *age = fb->editor(QStringLiteral("MAX_AGE"))) {
            const QString years = compValue(QStringLiteral("MAX_AGE"));
            const QDate date = comp_.value(QStringLiteral("MAX_AGE_DATE")).toDate();
            const QString when = date.toString(QStringLiteral("dd/MM/yyyy"));
            age->setToolTip(!years.isEmpty() && date.isValid()
                                ? QStringLiteral("Competitors must be less than or equal to %1 at %2").arg(years, when)
                                : date.isValid()
                                ? QStringLiteral("Competitors must be less than or equal to this age at %1").arg(when)
                                : QStringLiteral("Competitors must be less than or equal to this age at the maximum age "
                                                 "date."));
        }
    }
}

void TCompsForm::fillStatus()
{
    bool started = isTrue(comp_.value(QStringLiteral("STARTED")));
    int last = compInt(QStringLiteral("LAST_ROUND_PLAYED"));
    int rounds = compInt(QStringLiteral("NUM_ROUNDS"));
    if (ViewStage == QLatin1Char('F') || ViewStage == QLatin1Char('P')) {
        const int group = ViewStage == QLatin1Char('F') ? 1001 : 101;
        started = fixtures::IsGroupStarted(conn_, CompID, group);
        const TGroupRounds groupRounds = ReadGroupRounds(conn_, CompID, group);
        last = groupRounds.lastRoundPlayed;
        rounds = groupRounds.numRounds;
    }
    status_->setText(ApplyTerminology(QStringLiteral("Competition Status :")) + QLatin1Char(' ') +
                     (started ? QStringLiteral("Started") : QStringLiteral("Not Started")) + QLatin1Char('\n') +
                     ApplyTerminology(QStringLiteral("%1 of %2 rounds played.")).arg(last).arg(rounds));
}

// --- the record ---------------------------------------------------------------------------

void TCompsForm::editComp()
{
    // Acts only from browse. After a failed save, where the row may still be in edit with the
    // typed values, the call changes nothing, so it can follow any save whatever its result.
    if (comp_.isOpen() && !comp_.isEmpty() && comp_.state() == db::DataSetState::Browse)
        comp_.edit();
}

// Saves the row in the middle of editing, for reactions that need the database up to date before
// they go on. It returns false when an editor refuses its text or the save fails, and after an
// attempted save it puts the row back in edit.
bool TCompsForm::commitComp(const QString &phrase)
{
    if (!submitEditors())
        return false;
    // Only a save that worked moves the eligibility value that later posts are compared with.
    // After a failure the old one still matches what is stored.
    const bool ok = SaveDataSet(comp_, phrase, true);
    if (ok)
        FinalsQualsAtLoad = compInt(QStringLiteral("FINALS_QUALS"));
    editComp();
    return ok;
}

// Throws away what was typed and reads the row again. loading_ is put back to what it was instead
// of being cleared, so a call made during a load or a save doesn't switch reactions on too early.
void TCompsForm::reopenComp()
{
    const bool was = loading_;
    loading_ = true;
    if (comp_.state() != db::DataSetState::Browse && comp_.isOpen())
        comp_.cancel();
    RefreshDataSet(comp_, true);
    editComp();
    loading_ = was;
}

// Moves typed text from the editors into the rows and stops at the first text that doesn't fit,
// after showing why. Editors handed over before that point keep their new values in the row.
bool TCompsForm::submitEditors()
{
    for (ui::FieldBindings *fb : bindings_) {
        // A set that isn't being edited can't take values. That is the case for levels_ when the
        // competition has no level row.
        const db::DataSet &ds = fb->model()->dataSet();
        if (ds.state() != db::DataSetState::Edit && ds.state() != db::DataSetState::Insert)
            continue;
        if (const QString problem = fb->submit(); !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Warning);
            return false;
        }
    }
    return true;
}

// The reaction is queued, not called, because the change is announced from inside comp_'s own
// write, and react may save or reopen that very set. It therefore sees the values as they are when
// it runs. Fields outside the list need no follow-up.
void TCompsForm::fieldChanged(const QString &field)
{
    static const QStringList reacting{QStringLiteral("COMPSTYLE"),          QStringLiteral("SPORT_ID"),
                                      QStringLiteral("COMP_TYPE_ID"),       QStringLiteral("FINALS_SYSTEM"),
                                      QStringLiteral("INTERMEDIATELEVELS"), QStringLiteral("REPRESENTATION"),
                                      QStringLiteral("STARTED"),            QStringLiteral("COMPETITORTYPE"),
                                      QStringLiteral("TIMEOUTSTYLE"),       QStringLiteral("NUM_TEAMS"),
                                      QStringLiteral("FIXTURE_ID"),         QStringLiteral("USESEEDS"),
                                      QStringLiteral("SEEDID"),             QStringLiteral("SCORESTYLE"),
                                      QStringLiteral("MAX_AGE"),            QStringLiteral("MAX_AGE_DATE")};
    if (reacting.contains(field))
        QMetaObject::invokeMethod(this, [this, field] { react(field); }, Qt::QueuedConnection);
}

void TCompsForm::react(const QString &field)
{
    // Tested again, since a load or a save may have begun between the change and this call.
    if (loading_ || !comp_.isOpen() || comp_.isEmpty())
        return;
    RunCommand(CompFormFailures(), [&] {
        if (field == QLatin1String("COMPSTYLE")) {
            // Only the two styles the choice offers are acted on. The view then goes back to the
            // first stage of the new style, and the layout comes last because it depends on both.
            const int style = compInt(field);
            if (style != 2 && style != 3)
                return;
            CompStyle = style;
            commitComp(QStringLiteral("updating competition information"));
            ViewStage = style == 3 ? QLatin1Char('I') : QLatin1Char('N');
            ViewLevel = 0;
            SetupForStyle(CompStyle);
        } else if (field == QLatin1String("SPORT_ID")) {
            // The new sport must be saved before anything follows it. If the save is refused, the
            // lists and statistics stay those of the old sport.
            if (!commitComp(QStringLiteral("updating competition data")))
                return;
            openLadderLists();
            // Runs in a transaction of its own on the connection, separate from saveTr_.
            db::inAction(conn_, [&](db::Transaction &tr) {
                InitActiveStats(tr, CompID, compInt(field), InterfaceLanguageCode());
            });
            ShowSportTabs(compInt(field), CompStyle);
        } else if (field == QLatin1String("COMP_TYPE_ID")) {
            // The code of the chosen type is the number of players in a side. A type without one
            // leaves the number alone.
            const QVariant players = CodeOfUniqueId(conn_, comp_.value(field));
            if (players.isValid() && comp_.state() == db::DataSetState::Edit)
                comp_.setValue(QStringLiteral("PLAYERS_IN_A_SIDE"), players);
        } else if (field == QLatin1String("FINALS_SYSTEM")) {
            if (CompStyle != 1)
                return;
            // For style 1 the finals template decides how many teams go on and what kind of finals
            // they play. Neither field is in the list of fieldChanged, so setting them starts no
            // further reaction.
            const TFixtureFacts finals = ReadFixtureFacts(conn_, comp_.value(field));
            comp_.setValue(QStringLiteral("TEAMSTOPROGRESS"), finals.competitorNumber);
            comp_.setValue(QStringLiteral("FINALSCOMPTYPE"), finals.compStyle);
        } else if (field == QLatin1String("INTERMEDIATELEVELS")) {
            // The order is needed: first the new number is saved, then the pool and level rows are
            // adjusted to it, then level 1 is read, and only then is the layout done, which shows
            // the boxes bound to that level.
            if (!commitComp(QStringLiteral("updating competition information")))
                return;
            SyncCompGroups(conn_, CompID, CompStyle);
            EnsureLevels(conn_, CompID, compInt(field));
            openLevel();
            SetupForStyle(CompStyle);
        } else if (field == QLatin1String("REPRESENTATION")) {
            openStandards();
        } else if (field == QLatin1String("STARTED")) {
            // Asks only when the flag is being cleared, a round has been played and matches exist.
            // Saying no writes T back. That is a change too and comes here again, but the flag is
            // then true and the question isn't repeated.
            if (!isTrue(comp_.value(field)) && compInt(QStringLiteral("LAST_ROUND_PLAYED")) > 0 &&
                fixtures::CompHasMatches(conn_, CompID) &&
                !ui::dialogs().confirm(QStringLiteral("This competition has a fixture and games have been played. Are "
                                                      "you sure you wish to change its started state?"),
                                       ui::Icon::Warning))
                comp_.setValue(field, QStringLiteral("T"));
        } else if (field == QLatin1String("NUM_TEAMS")) {
            // The seed templates depend on the count, so they are read before the knockout is
            // redrawn from it.
            openSeedSystems();
            if (CompStyle == 2)
                knockout_->RefreshKnockout();
        } else if (field == QLatin1String("FIXTURE_ID")) {
            // A knockout takes its size and rounds from the template chosen.
            if (CompStyle != 2)
                return;
            const TFixtureFacts fixture = ReadFixtureFacts(conn_, comp_.value(field));
            const QVariant rounds = fixture.roundInc;
            const QVariant size = fixture.competitorNumber;
            // Only what the template really gives is written; a missing value leaves the number
            // already entered. A changed NUM_TEAMS is a reacting field itself and brings the
            // redraw of the knockout with it.
            if (rounds.isValid())
                comp_.setValue(QStringLiteral("NUM_ROUNDS"), rounds);
            if (size.isValid())
                comp_.setValue(QStringLiteral("NUM_TEAMS"), size);
            openSeedSystems();
        } else if (field == QLatin1String("MAX_AGE") || field == QLatin1String("MAX_AGE_DATE")) {
            setCaptionsFromValues();
        } else if (field == QLatin1String("SCORESTYLE")) {
            setCaptionsFromValues();
            // The same rule as in SetupForStyle, repeated so that the rest of the window needn't
            // be laid out again. The two must be kept alike.
            showBox(QStringLiteral("Rinks Settings"),
                    compInt(QStringLiteral("SPORT_ID")) != 3 || compValue(field) == QLatin1String("R"));
        } else if (field == QLatin1String("USESEEDS") || field == QLatin1String("SEEDID")) {
            if (field == QLatin1String("USESEEDS"))
                openSeedSystems();
            knockout_->RefreshKnockout();
        } else {
            // What is left of the list is COMPETITORTYPE and TIMEOUTSTYLE, which change only which
            // boxes and captions are shown.
            SetupForStyle(CompStyle);
        }
        });
}

// Saves everything and closes. Typed text, questions and checks come first, and the database is
// written only after they have passed. It returns false when the window stays open.
bool TCompsForm::SaveCloseButtonClick()
{
    // The checks and the save write into comp_ themselves, and those writes mustn't start
    // reactions.
    loading_ = true;
    // Clears the flag on each way out of the method, early returns and exceptions included. A flag
    // left set would stop the window from reacting for good.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{loading_};
    if (!submitEditors())
        return false;
    // Asked before the transaction begins, so that no transaction stays open while the user
    // thinks. It comes up only for a drawn fixture whose duration differs from the one loaded, as
    // with 60 changed to 70.
    bool updateEndTimes = false;
    if (compInt(QStringLiteral("MATCHDURATION")) != matchDurationAtLoad_ && isTrue(comp_.value(QStringLiteral("STARTED"))))
        updateEndTimes = ui::dialogs().confirm(
            ApplyTerminology(QStringLiteral("You have changed the match duration, do you wish to\nupdate all matches in "
                                            "the fixture with the new duration?")));
    // Gives the checks the counts as they were on opening, next to the present ones in the row.
    TCompSaveContext context;
    context.roundsAtLoad = RoundsAtLoad;
    context.teamsAtLoad = TeamsAtLoad;
    context.roundDatesOpen = true;
    context.firstRoundDate = FirstRoundDate(conn_, CompID);
    // There are two ways to stop here: a refusal, which brings its own message and icon, and an
    // exception, which makes RunCommand return false. Neither has written anything yet.
    bool refused = false;
    if (!RunCommand(CompFormFailures(), [&] {
            if (const auto refusal = PrepareCompForSave(comp_, context)) {
                ui::dialogs().message(refusal->message, refusal->errorBox ? ui::Icon::Error : ui::Icon::Warning);
                refused = true;
            }
        }) ||
        refused)
        return false;
    // Hand-built: the window's own transaction, which its data sets share.
    // Every step writes in it and the action commits once at the end; any
    // failure rolls it all back and the window stays open.
    db::TransactionGuard action(saveTr_);
    // The competition goes first. When it fails, the row is put back into edit so the user can
    // correct it and press OK again.
    if (!SaveDataSet(comp_, QStringLiteral("updating competition data"), true)) {
        editComp();
        return false;
    }
    // This row belongs to the teams tab and is written only if it is being edited; a pool nobody
    // opened is passed over.
    if (db::DataSet &poolRow = teams_->poolRow(); poolRow.isOpen() && poolRow.state() == db::DataSetState::Edit &&
        !SaveDataSet(poolRow, QStringLiteral("updating group information"), true)) {
        editComp();
        return false;
    }
    // A database failure names the step it stopped in.
    CommandFailures failures = CompFormFailures();
    // Tells a step that gave up by returning false from one that threw, which RunCommand reports
    // as ran being false. Either way the window stays open.
    bool kept = true;
    const bool ran = RunCommand(failures, [&] {
        if (CompStyle == 2 || CompStyle == 3) {
            if (levels_.isOpen() && !SaveDataSet(levels_, QStringLiteral("updating group levels"), true)) {
                kept = false;
                return;
            }
            // Works in saveTr_, not on the connection, so it sees the rows just written above
            // although they aren't committed yet, and is undone with them.
            SyncCompGroups(saveTr_, CompID, CompStyle);
        }
        if (updateEndTimes) {
            failures.where = QStringLiteral("updating match data");
            fixtures::UpdateCompMatchEndTimes(saveTr_, CompID, compInt(QStringLiteral("MATCHDURATION")));
        }
        if (auto *officials = findChild<TCompOfficialsTabs *>(QString(), Qt::FindDirectChildrenOnly);
            officials && !officials->SaveCricketTemplate()) {
            kept = false;
            return;
        }
        failures.where = QStringLiteral("updating competition data");
        // Comes after the last step that can fail. A return above this line leaves nothing stored.
        action.commit();
    });
    if (!ran || !kept) {
        // After an exception the transaction may already have ended, for instance in a failed
        // commit, so it is asked first. When a step gave up without throwing, the guard undoes the
        // work on return.
        if (!ran && saveTr_.isActive())
            saveTr_.rollback();
        editComp();
        return false;
    }
    // Told only now, because until the commit the new end times could still have been lost.
    if (updateEndTimes)
        ui::dialogs().message(QStringLiteral("All matches in this competition have been updated."));
    accept();
    return true;
}

void TCompsForm::CloseButtonClick()
{
    // Opened to draw a fixture: leaving without one is confirmed.
    if (ExpectFixture && !FixtureGenerated &&
        !ui::dialogs().confirm(QStringLiteral("Are you sure that you wish to cancel without generating a fixture?"),
                               ui::Icon::Warning))
        return;
    reject();
}

void TCompsForm::reject()
{
    // Only what was typed and not saved goes; the tab commands committed their work.
    for (ui::FieldBindings *fb : bindings_)
        fb->revert();
    // The edit is cancelled before its transaction is rolled back. comp_ and levels_ share
    // saveTr_, so the second of them usually finds it already ended, which is why each asks first.
    for (db::DataSet *ds : {&comp_, &levels_, &teams_->poolRow()}) {
        if (ds->isOpen() && ds->state() != db::DataSetState::Browse)
            ds->cancel();
        if (ds->transaction().isActive())
            ds->transaction().rollback();
    }
    Form::reject();
}

// --- the club championship ---------------------------------------------------------------

void TCompsForm::ApplyChampionshipClick()
{
    // Points typed a moment ago are still in the editors. Without this the update would use the
    // earlier values.
    if (!submitEditors())
        return;
    const QStringList fields{QStringLiteral("POINTSPERWIN"), QStringLiteral("POINTSPERDRAW"), QStringLiteral("POINTSPERLOSS"),
                             QStringLiteral("POINTSPERBYE")};
    // A missing value is refused but 0 is accepted, since no points for a loss is a normal
    // setting.
    for (const QString &f : fields)
        if (comp_.value(f).isNull()) {
            ui::dialogs().message(QStringLiteral("You must define values for win, draw, loss and bye points before "
                                                 "appplying this option."),
                                  ui::Icon::Warning);
            return;
        }
    // Read by position, so the order of the list above has to stay win, draw, loss, bye.
    const double win = comp_.value(fields[0]).toDouble(), draw = comp_.value(fields[1]).toDouble(),
                 loss = comp_.value(fields[2]).toDouble(), bye = comp_.value(fields[3]).toDouble();
    if (!ui::dialogs().confirm(ApplyTerminology(QStringLiteral("Update all teams in this competition to have %1 win points, "
                                                               "%2 draw points, %3 loss points and %4 bye points?"))
                                   .arg(win)
                                   .arg(draw)
                                   .arg(loss)
                                   .arg(bye)))
        return;
    RunCommand(CompFormFailures(), [&] {
        // Writes to the teams through the connection, apart from saveTr_. It doesn't wait for OK,
        // and Cancel doesn't take it back.
        SetCompetitorPointSettings(conn_, CompID, isTrue(comp_.value(QStringLiteral("INCLUDEINCHAMP"))) ? 'T' : 'F', win,
                                   draw, loss, bye);
        });
    // The points were written past the open team lists, so they are opened again to show them.
    teams_->OpenTeamLists();
}

// --- seed templates --------------------------------------------------------------------------

void TCompsForm::EditSeedTemplatesClick()
{
    // Templates may have been added or changed in that window, so the choice is read again first
    // and the draw is redone from it afterwards.
    OpenCommandWindow(MainCommand::EditSeedTemplates1Click, conn_, this);
    openSeedSystems();
    knockout_->RefreshKnockout();
}

// Opens the window for one competition and returns true only when it was closed by a successful
// save. The fields must be set before FormShow, which reads CompID and ExpectFixture.
bool ShowCompsForm(db::Connection &conn, int compId, int compStyle, bool expectFixture, QWidget *parent)
{
    TCompsForm form(conn, parent);
    form.CompID = compId;
    form.FormMode = 2;
    form.CompStyle = compStyle;
    form.ExpectFixture = expectFixture;
    try {
        // Called directly, not left to showEvent, so that a missing competition or a database
        // error is caught here and reported, and the window never appears half loaded.
        form.FormShow();
    } catch (const std::exception &e) {
        ui::dialogs().message(QString::fromUtf8(e.what()), ui::Icon::Error);
        return false;
    }
    return form.exec() == QDialog::Accepted;
}

} // namespace pennant::competitions
