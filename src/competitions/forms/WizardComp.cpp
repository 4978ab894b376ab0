/*
 * Drives the wizard that completes one competition row, page by page or as a copy of another
 * competition. The page editors write into one open data set; each changed field runs
 * fieldChanged, which fills dependent fields, refilters template lists and shows or hides boxes,
 * while a counter stops those writes from reacting in turn. Each page brings a condition for being
 * shown and a check to pass. The row and its intermediate level share one transaction: finishing
 * commits it, cancelling rolls it back and deletes the competition. Applying a statistics profile
 * commits midway and starts the transaction again.
 */
#include "competitions/forms/WizardComp.h"

#include "core/CommandWindowRights.h"
#include "core/Rights.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/GlobalState.h>
#include <core/Language.h>
#include <core/KeyAllocation.h>
#include <core/DataSetActions.h>
#include <core/SqlHelpers.h>
#include <shell/forms/DataSetSaving.h>
#include <core/Terminology.h>
#include <core/UserRights.h>
#include <competitions/CompFormQueries.h>
#include <competitions/CompetitionOuterWindows.h>
#include <competitions/WizardCompQueries.h>
#include <competitions/forms/CommandWindows.h>
#include <fixtures/forms/EditFixturesForm.h>
#include <members/MemberServices.h>
#include <organisation/forms/CodesForms.h>
#include <ladders/StatValues.h>
#include <ladders/StatsModule.h>
#include <ladders/forms/ViewStatsForm.h>
#include <organisation/forms/LeaguesForms.h>
#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/FieldBindings.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::competitions {

using ui::dialogs;
using ui::FieldDef;
using ui::FieldKind;
using ui::Icon;
using ui::Lookup;

namespace {

// Lays what a page holds out in two columns side by side, the first taking
// the page's boxes in order until it holds about half their height, so that
// a long page fits a low screen without scrolling.
void layOutInTwoColumns(QWidget *page)
{
    // The cast is unchecked: the page must have a QVBoxLayout, as the page() helper of buildPages
    // gives it. Call this once all boxes are in, since only items already in the layout are moved.
    auto *rows = static_cast<QVBoxLayout *>(page->layout());
    QList<QLayoutItem *> items;
    int total = 0;
    // The items are all taken out and measured before any is placed, because the split needs the
    // total height. Taking an item out leaves its widget a child of the page, so nothing is
    // destroyed in between.
    while (rows->count() > 0) {
        QLayoutItem *item = rows->takeAt(0);
        total += item->widget() ? item->widget()->sizeHint().height() : item->sizeHint().height();
        items << item;
    }
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    int height = 0;
    for (QLayoutItem *item : items) {
        const int h = item->widget() ? item->widget()->sizeHint().height() : item->sizeHint().height();
        // A box goes left when its middle lies in the upper half of the total. With heights 100,
        // 80, 60 and 40 the total is 280 and the half 140: the first goes left as height is 0, the
        // second has its middle at 140 and still goes left, the third at 210 and the fourth at 260
        // go right. The columns become 180 and 100.
        QVBoxLayout *column = height == 0 || height + h / 2 <= total / 2 ? left : right;
        height += h;
        if (QWidget *w = item->widget()) {
            column->addWidget(w);
            // addWidget makes a new item for the widget, so the old one, owned here since takeAt,
            // is deleted. A layout is its own item and must have no parent before it is added
            // elsewhere; a spacer is simply handed on.
            delete item;
        } else if (QLayout *l = item->layout()) {
            l->setParent(nullptr);
            column->addLayout(l);
        } else {
            column->addItem(item);
        }
    }
    // The stretch at the foot of each column keeps the boxes at their own height at the top when
    // the columns differ in length.
    left->addStretch(1);
    right->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    rows->addLayout(columns, 1);
}

// One help text. teamsOnlyBody alone decides whether a separate wording exists: null means the
// normal text serves both cases, anything else makes HelpText use teamsOnlyHeading too, so the two
// are given together or not at all.
struct HelpEntry
{
    int topic;
    const char *heading;   // empty: the body alone
    const char *body;      // paragraphs separated by "\n\n"
    const char *teamsOnlyHeading = nullptr;   // when player competitions are not used
    const char *teamsOnlyBody = nullptr;
};

// The help panel's texts by topic.
const HelpEntry HelpTable[] = {
    {0, "", "Move the cursor over a control to get help"},
    {1, "Duplicate Existing Competition",
     "Do you want to make this competition the same as previously created competition. You can change it (including "
     "players and teams) once the new competition is created."},
    {2, "Duplicate Teams", "Do you want the new competition to use the same teams as the old one?"},
    {3, "Team Duplication",
     "Choose the  first option if duplicating competitions where team names are the same throughout various "
     "competitions. eg A Grade, B Grade , C Grade.\n\nChoose the second option if you are moving a competition from "
     "one season to another where the same teams are competing, you also have the option of duplicating registered "
     "players for these teams."},
    {4, "Duplicate Registered Players",
     "Do you want the players from the old competition to be entered into the new competition?"},
    {5, "Select Competition", "Select a competition to duplicate."},
    {6, "Competition Type", "Select the style of the new competition"},
    {7, "Competitor Type",
     "Are the competitors teams or players. Player competitions are not available for normal competitions.",
     "Competitor Type", ""},
    {8, "Name", "Please enter the name of the competition."},
    {9, "Abbreviation", "Please enter an abbreviation for the competition to a maximum of 10 characters."},
    {10, "Ladder Name", "This is the name of the competition that will appear on the website and reports."},
    {11, "Age Group", "Which age group will this competition apply to?"},
    {12, "Start Date", "When will this competition start?"},
    {13, "Competition Level", "This is used when calculating and displaying player career stats."},
    {14, "Competition Gender", "Which gender(s) will this competition apply to?"},
    {15, "Days Played On",
     "Select which days the competition will be played on.\n\nIf you are unsure or it doesn't matter, leave all blank "
     "and it will appear as 'any day' on the website."},
    {16, "League",
     "If your data includes multiple leagues, please select which league this competition belongs to."},
    {17, "Sport", "Select the sport from the available list for this competition?"},
    {18, "Ladder Type",
     "The ladder structure for this competition. Click the button to edit, create and see which fields each template "
     "includes."},
    {19, "Finals System", "What will the structure of the finals be?\n\nClick the button to edit or add new structures."},
    {20, "Ladder Points Allocation", "How many ladder points are awarded for each result?"},
    {21, "Ladder Points Preferences",
     "Preferences for how ladder points are allocated.\n\nIf 'Bonus/Penalty Points' is checked, ladder points can be "
     "awarded or taken away with match results."},
    {22, "Player Game Stats",
     "Select the individual statistics you would like to appear at game time in this competition."},
    {23, "Player Season Stats", "Determine which player season statistics will be displayed and calculated."},
    {24, "Team Statistics", "Select the team statistics you would like to store for this competition."},
    {27, "Activate All", "Activates all game, season, round and team statistics for this competition."},
    {28, "Notes",
     "Any general information comments about this competition. Will be displayed on the Kestrelby website."},
    {29, "Number of Groups", "The number of initial groups in the Round Robin Tournament"},
    {30, "Teams/Players per Group",
     "The maximum number of Teams/Players in each group. If you are going to have less in some groups, set this "
     "number to reflect the highest number in one group.",
     "Teams per Group",
     "The maximum number of Teams in each group. If you are going to have less in some groups, set this number to "
     "reflect the highest number in one group."},
    {31, "Rounds per Group", "The number of rounds to play in each group."},
    {32, "Teams/Players to Progress",
     "Total number of Competitors from the initial groups who proceed to the next round (not the number from each "
     "group).",
     "Teams to Progress",
     "Total number of teams from the initial groups who proceed to the next round (not the number from each group)."},
    {33, "Number of Intermediate Levels",
     "If you want the Round Robin Tournament to have a second series of round robins before the finals, select '1'."},
    {34, "Intermediate Level",
     "This specifies which intermediate level is being changed (Currently there is only functionality for one)."},
    {36, "Voting System",
     "Select or create a new voting system which will be used to decide how votes are allocated"},
    {37, "Activate Stats Profile",
     "All stats within the selected profile at left will be applied to this competition"},
    {38, "Generate Byes in Fixture", "Check this box to generate byes as part of the Round Robin fixture."},
    {39, "Finals Type", "Determines the structure of the finals system."},
    {40, "Match Type", "Will matches in this competition be singles or doubles?"},
    {41, "Number of Teams Required",
     "The number of teams required in this competition. If you select a fixture template before you enter the number "
     "of teams, this value will be taken from the template."},
    {42, "Number of Rounds to Play", "How many rounds will this competition consist of before the finals."},
    {43, "Winning Score",
     "The score which is required to win a game/set. It may be 6 for a 6-game set, 21 for a first to 21 game etc..."},
    {44, "Games per Match",
     "The number of Sets/Games which comprise one match, eg. 3 for a best of 3 sets competition. It may be between 1 "
     "and 5."},
    {45, "",
     "Determines the structure of the competition, which teams play which in each round. You can edit, view and "
     "create your own fixtures by clicking the button above.\n\nYou may enter the number of teams first or select the "
     "template first to determine the number of teams."},
    {46, "",
     "Use this feature if you are duplicating a competition from the same season which will use the same round "
     "dates."},
    {47, "Player Round Stats",
     "Determine which round stats (eg top 10 scorers) will be available for this competition."},
    {48, "", "The number of minutes a game goes for"},
};

// Indexed by the Page constants, as are the pages themselves. A new page needs its title at the
// matching place here, its constant, and its addPage call in the same order.
const char *const PageTitles[TWizardComp::PageTotal] = {
    "Duplicate Existing Competition", "Select Competition Type", "Competition Details", "Fixture Details",
    "Tournament Options",             "Competition Details",     "Ladder Preferences",  "Statistics",
    "Notes",
};

// The sports of the sport-dependent controls.
bool oneOf(int sport, std::initializer_list<int> sports)
{
    return std::find(sports.begin(), sports.end(), sport) != sports.end();
}

// Goes by the text of the value, so the number 12 and the text " 12 " both give 12, while null, an
// empty text and "12.5" give false. On failure *out is left as it was; callers therefore set it to
// 0 beforehand.
bool isWholeNumber(const QVariant &v, int *out)
{
    if (v.isNull() || !v.isValid())
        return false;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    if (ok && out)
        *out = n;
    return ok;
}

// The keys keep the type they are written with, numbers for COMPSTYLE and letters for
// COMPAGELEVEL, so each list must use the kind of value its column holds.
QList<std::pair<QVariant, QString>> pairs(std::initializer_list<std::pair<QVariant, const char *>> items)
{
    QList<std::pair<QVariant, QString>> out;
    for (const auto &[k, v] : items)
        out.append({k, QString::fromUtf8(v)});
    return out;
}

} // namespace

// Returns the heading, a blank line and the body, or the body alone when there is no heading. A
// topic that is not in the table falls back to topic 0; that entry must stay in HelpTable, or the
// fallback would call itself without end.
QString TWizardComp::HelpText(int topic, bool clientUsePlayers)
{
    for (const HelpEntry &e : HelpTable) {
        if (e.topic != topic)
            continue;
        const bool teamsOnly = !clientUsePlayers && e.teamsOnlyBody;
        const QString heading = QString::fromUtf8(teamsOnly ? e.teamsOnlyHeading : e.heading);
        const QString body = QString::fromUtf8(teamsOnly ? e.teamsOnlyBody : e.body);
        return heading.isEmpty() ? body : heading + QStringLiteral("\n\n") + body;
    }
    return HelpText(0, clientUsePlayers);
}

// Remembers the topic as well as showing it. The client's wording is applied to the finished text,
// after the teams-only variant has been chosen.
void TWizardComp::setHelpTopic(int topic)
{
    HelpTopic = topic;
    lblHelp->setText(ApplyTerminology(HelpText(topic, Globals().ClientUsePlayers)));
}

// comp_ and levels_ are built on the wizard's own transaction tr_, so they are written or rolled
// back together. The other lists hang on the connection and are not touched when tr_ is rolled
// back. Members that the body relies on, such as tr_, must be ready before the data sets built
// from them.
TWizardComp::TWizardComp(db::Connection &conn, int compId, QWidget *parent)
    : WizardBase(parent), CompID(compId), conn_(conn), tr_(conn), comp_(tr_), levels_(tr_),
      others_(conn, db::TransactionOptions::readOnlyCommitted()), sports_(conn), leagues_(conn), ladderTypes_(conn),
      compTypes_(conn), compLevels_(conn), venueLevels_(conn), seasons_(conn), votingSystems_(conn),
      statProfiles_(conn), fixtures_(conn), finalsSystems_(conn), finalsFixtures_(conn), matchFixtures_(conn),
      knockoutSizes_(conn)
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::Details1Click));
    setObjectName(QStringLiteral("WizardComp"));
    setWindowTitle(QStringLiteral("Competition Wizard"));
    lblTitle->setText(QStringLiteral("Competition Setup"));
    lang_ = InterfaceLanguageCode();

    comp_.setName(QStringLiteral("FIBCompQuery"));
    comp_.setSelectSql(WizardCompStatement());
    comp_.setUpdateTable(QStringLiteral("COMP"), {QStringLiteral("COMP_ID")});
    comp_.setUpdateMode(db::UpdateMode::Edit);
    comp_.setParam(QStringLiteral("ParamCompID"), CompID);
    registerDataSet(QStringLiteral("FIBCompQuery"), comp_);
    levels_.setName(QStringLiteral("FIBLevelsQuery"));
    levels_.setSelectSql(CompLevelStatement());
    levels_.setUpdateTable(QStringLiteral("COMPGROUPLEVELS"), {QStringLiteral("COMPID"), QStringLiteral("LEVELNO")});
    // Written with the competition row (same transaction); kept to be written
    // again when that action fails.
    levels_.setCachedUpdates(true);

    // Activation: the row, the lookups, the other competitions.
    tr_.start();
    // The row is put into edit mode at once, because the rules and the default league below write
    // into it before the user has typed anything. An empty result is tolerated here; intValue and
    // textValue then answer 0 and an empty text.
    comp_.open();
    if (!comp_.isEmpty())
        comp_.edit();
    // Needs the open row, since the ladder types, competition types and profiles are read for its
    // sport. It also comes before buildPages, which hands these lists to the lookups.
    openLookups();
    others_.setName(QStringLiteral("FIBOtherCompsQuery"));
    others_.setSelectSql(OtherCompetitionsStatement());
    others_.setUpdateMode(db::UpdateMode::ReadOnly);
    others_.setParam(QStringLiteral("CurrentComp"), CompID);
    // The statement takes the record status in two parameters and both get the status of this
    // competition, or 1 when there is no row.
    const QVariant rec = comp_.isEmpty() ? QVariant(1) : comp_.value(QStringLiteral("RECSTATUS"));
    others_.setParam(QStringLiteral("r1"), rec);
    others_.setParam(QStringLiteral("r2"), rec);
    readList(others_);
    // A ladder name already in the row counts as typed by the user, so changing the competition's
    // name later does not overwrite it.
    LadderNameTyped = !textValue(QStringLiteral("LADDER_NAME")).isEmpty();
    otherCount_ = OtherCompetitionCount(conn_, CompID);

    buildPages();
    // A template chosen in its list gives the rounds (and teams) at once, not
    // when the focus leaves the list.
    for (const auto &fields : bindings_)
        if (auto *templates = qobject_cast<QComboBox *>(fields->editor(QStringLiteral("FIXTURE_ID"))))
            connect(templates, &QComboBox::activated, fields.get(), [panel = fields.get()] { (void)panel->submit(); });
    // The help beside the pages keeps a readable width however narrow the pages are.
    lblHelp->setMinimumWidth(240);
    // Attached only now, after buildPages: the rules reach for boxes and selectors that do not
    // exist earlier, and the defaults set while the lists were read should not set them off. The
    // index check comes first because the name is looked up by it. duplicate() takes this handler
    // off and puts an identical one back after a failure.
    comp_.changed = [this](const db::DataSetChange &c) {
        if (c.kind == db::DataSetChange::FieldChanged && c.field >= 0 && c.field < comp_.fieldCount())
            fieldChanged(comp_.field(c.field).name.toUpper());
    };
    // No change was signalled for the values that came with the row, so the visibility that
    // depends on sport and competition type is set once by hand.
    applySportRules();
    applyCompetitionTypeRule();
}

// The change handler goes first, so that nothing done while closing runs the rules on a
// half-destroyed wizard. Then the bindings are dropped, before the data sets they refer to are
// closed. What is still uncommitted in tr_ is rolled back; after a successful save nothing is left
// to undo.
TWizardComp::~TWizardComp()
{
    comp_.changed = nullptr;
    levelBindings_.clear();
    bindings_.clear();
    try {
        comp_.close();
        levels_.close();
        if (tr_.isActive())
            tr_.rollback();
    } catch (...) {
    }
}

// A list that cannot be read is logged and nothing is shown to the user, so one failing lookup
// does not stop the wizard from opening. Only database errors are taken this way; other exceptions
// pass through to the caller.
void TWizardComp::readList(db::DataSet &ds)
{
    try {
        RefreshDataSet(ds, false);
    } catch (const db::DbError &e) {
        qWarning("A list of the competition wizard could not be read: %s", qPrintable(e.message()));
    }
}

// Gives each list its statement and reads it. The small lambda serves the lists without
// parameters; those that depend on the sport are set up by hand because SportID has to be in place
// before the read.
void TWizardComp::openLookups()
{
    auto lookup = [this](db::DataSet &ds, const QString &sql) {
        ds.setSelectSql(sql);
        ds.setUpdateMode(db::UpdateMode::ReadOnly);
        readList(ds);
    };
    const TWizardLookups l = WizardLookupStatements(lang_);
    lookup(sports_, l.sports);
    lookup(leagues_, l.leagues);
    ladderTypes_.setSelectSql(l.ladderTypes);
    ladderTypes_.setUpdateMode(db::UpdateMode::ReadOnly);
    // applySportRules later compares this parameter with the current sport and reads the list
    // again only when they differ, so the value set here also records what the list was read for.
    ladderTypes_.setParam(QStringLiteral("SportID"), comp_.isEmpty() ? QVariant() : comp_.value(QStringLiteral("SPORT_ID")));
    readList(ladderTypes_);
    lookup(finalsSystems_, l.finalsSystems);
    // Competition types are kept per sport: the chosen sport's types only.
    compTypes_.setSelectSql(l.compTypes);
    compTypes_.setUpdateMode(db::UpdateMode::ReadOnly);
    compTypes_.setParam(QStringLiteral("SportID"), comp_.isEmpty() ? QVariant() : comp_.value(QStringLiteral("SPORT_ID")));
    readList(compTypes_);
    lookup(compLevels_, l.compLevels);
    lookup(venueLevels_, l.venueLevels);
    lookup(votingSystems_, l.votingSystems);
    lookup(matchFixtures_, l.matchFixtures);
    lookup(seasons_, l.seasons);
    lookup(knockoutSizes_, l.knockoutSizes);
    // Only the mode is set for these three. Their statements depend on the competition's style,
    // number of teams or sport and come from FilterFixtureTemplates, FilterFinalsFixtures and
    // LoadStatProfiles.
    fixtures_.setUpdateMode(db::UpdateMode::ReadOnly);
    finalsFixtures_.setUpdateMode(db::UpdateMode::ReadOnly);
    statProfiles_.setUpdateMode(db::UpdateMode::ReadOnly);
    // Called while bindings_ is still empty, so its final showBindingsAgain has nothing to do yet.
    // For a style other than 2 and 3 it also reads the finals systems again with its own
    // statement, replacing the one set above.
    FilterFixtureTemplates(intValue(QStringLiteral("NUM_TEAMS")));
    LoadStatProfiles();
    // A new row without a league takes the first one.
    if (!comp_.isEmpty() && comp_.isNull(QStringLiteral("LEAGUE_ID")) && !leagues_.isEmpty()) {
        // Only a null league is filled in; a league already chosen stays, and with no leagues at
        // all the field stays null.
        leagues_.first();
        comp_.setValue(QStringLiteral("LEAGUE_ID"), leagues_.value(QStringLiteral("ID")));
    }
}

// Editors of the level row are kept apart from those of the competition row. Both rows have
// columns such as NUMGROUPS and TEAMSTOPROGRESS, and editor() and showBindingsAgain() look at
// bindings_ alone. The returned pointer stays valid as more bindings are added, because the list
// holds owning pointers to them.
ui::FieldBindings *TWizardComp::bind(db::DataSet &ds, QList<FieldDef> fields, QWidget *into)
{
    auto &list = &ds == &levels_ ? levelBindings_ : bindings_;
    list.push_back(std::make_unique<ui::FieldBindings>(ds, std::move(fields), into));
    return list.back().get();
}

// Directly after a call with comp_, bindings_.back() is the binding of this box. buildPages relies
// on that to reach the editors of a column that other boxes show too.
QGroupBox *TWizardComp::box(const QString &title, db::DataSet &ds, QList<FieldDef> fields, QWidget *page)
{
    auto *g = new QGroupBox(title, page);
    auto *l = new QVBoxLayout(g);
    l->addWidget(bind(ds, std::move(fields), g)->panel());
    page->layout()->addWidget(g);
    return g;
}

// Searches the competition's bindings only, never those of the level. Several pages hold an editor
// for the same column, such as NUM_TEAMS, so where one particular box is meant its own binding is
// asked instead.
QWidget *TWizardComp::editor(const QString &field) const
{
    return ui::EditorOf(bindings_, field);
}

// Creates all pages, whatever the competition's type; the condition passed to addPage decides at
// run time which of them are shown. The addPage calls must follow the order of the Page constants,
// because addQuickButtons fetches a page by that number.
void TWizardComp::buildPages()
{
    using K = FieldKind;
    auto page = [] {
        auto *w = new QWidget;
        new QVBoxLayout(w);
        return w;
    };
    auto help = [this](QWidget *control, int topic) {
        // Accepts a null control, so a field without an editor needs no test at the places that
        // assign help.
        if (control)
            setControlHelp(control, HelpText(topic, Globals().ClientUsePlayers));
    };
    auto helpFields = [&](std::initializer_list<std::pair<const char *, int>> items) {
        for (const auto &[field, topic] : items)
            help(editor(QString::fromLatin1(field)), topic);
    };

    // The duplication.
    QWidget *dup = page();
    auto *question = new QGroupBox(QStringLiteral("Duplicate an existing competition?"), dup);
    auto *ql = new QHBoxLayout(question);
    rbDuplicateYes = new QRadioButton(QStringLiteral("Yes"), question);
    rbDuplicateNo = new QRadioButton(QStringLiteral("No"), question);
    rbDuplicateNo->setChecked(true);
    ql->addWidget(rbDuplicateYes);
    ql->addWidget(rbDuplicateNo);
    // The question keeps its own height; the duplication options take the rest.
    question->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    dup->layout()->addWidget(question);
    gbDuplication = new QGroupBox(QStringLiteral("Competition Duplication Options"), dup);
    auto *dl = new QVBoxLayout(gbDuplication);
    cbDuplicateTeams = new QCheckBox(QStringLiteral("Duplicate Teams"), gbDuplication);
    cbTeamDuplication = new QComboBox(gbDuplication);
    cbTeamDuplication->addItems({QStringLiteral("New Competition with the same team names"),
                                 QStringLiteral("New Competition with the same teams(Season Rollover)")});
    // Stays disabled until "Duplicate Teams" is ticked. The players option appears only with the
    // second entry, the season rollover.
    cbTeamDuplication->setEnabled(false);
    cbDuplicatePlayers = new QCheckBox(QStringLiteral("Duplicate Registered Players"), gbDuplication);
    cbDuplicatePlayers->setVisible(false);
    cbDuplicateRoundDates = new QCheckBox(QStringLiteral("Duplicate Round Dates"), gbDuplication);
    gridOthers = new QTableView(gbDuplication);
    gridOthers->setObjectName(QStringLiteral("gridOthers"));
    gridOthers->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridOthers->setSelectionMode(QAbstractItemView::SingleSelection);
    gridOthers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    othersModel_ = new ui::DataSetModel(others_,
                                        {{"NAME", "Competition"},
                                         {"START_DATE", "Start Date", K::Date},
                                         {"NUM_ROUNDS", "Rounds", K::Number},
                                         {"LAST_ROUND_PLAYED", "Last Round", K::Number},
                                         {"NUM_TEAMS", "Number of Teams", K::Number},
                                         {"STARTED", "Started", K::Check}},
                                        this);
    gridOthers->setModel(othersModel_);
    for (QWidget *w : std::initializer_list<QWidget *>{cbDuplicateTeams, cbTeamDuplication, cbDuplicatePlayers,
                                                       cbDuplicateRoundDates, gridOthers})
        dl->addWidget(w);
    gbDuplication->setVisible(false);
    // Shown, the options take the room; hidden, the question stays at the top.
    static_cast<QVBoxLayout *>(dup->layout())->addWidget(gbDuplication, 1);
    static_cast<QVBoxLayout *>(dup->layout())->addStretch(0);
    connect(rbDuplicateYes, &QRadioButton::toggled, this, [this] { showDuplicationPanel(); });
    // Going back to the first entry on every change of the tick also hides the players option
    // again, through the handler below.
    connect(cbDuplicateTeams, &QCheckBox::toggled, this, [this](bool on) {
        cbTeamDuplication->setEnabled(on);
        cbTeamDuplication->setCurrentIndex(0);
    });
    connect(cbTeamDuplication, &QComboBox::currentIndexChanged, this,
            [this](int i) { cbDuplicatePlayers->setVisible(i == 1); });
    help(cbDuplicateTeams, 2);
    help(cbTeamDuplication, 3);
    help(cbDuplicatePlayers, 4);
    help(cbDuplicateRoundDates, 46);
    // Without other competitions this page is skipped and duplicating() is false as well. The
    // other pages all test !duplicating(), so choosing "Yes" leaves this page as the only one.
    addPage({QString::fromUtf8(PageTitles[DuplicatePage]), dup, [this] { return hasOtherCompetitions(); },
             [this] { return checkPage(DuplicatePage); }});

    // The type.
    QWidget *type = page();
    help(box(QStringLiteral("Competition Type"), comp_,
             {{"COMPSTYLE", "Competition Type", K::Lookup,
               Lookup::fromPairs(pairs({{1, "Normal Competition"},
                                        {2, "Knockout (Elimination) Competition"},
                                        {3, "Round Robin Competition"}}))}},
             type),
         6);
    gbCompetitorType = box(QStringLiteral("Competitor Type"), comp_,
                           {{"COMPETITORTYPE", "Competitor Type", K::Lookup,
                             Lookup::fromPairs(pairs({{1, "Team"}, {2, "Player"}}))}},
                           type);
    help(gbCompetitorType, 7);
    // The boxes keep their own height; the room left stays below them.
    static_cast<QVBoxLayout *>(type->layout())->addStretch(1);
    addPage({QString::fromUtf8(PageTitles[TypePage]), type, [this] { return !duplicating(); },
             [this] { return checkPage(TypePage); }});

    // The details.
    QWidget *details = page();
    box(QStringLiteral("Competition Details"), comp_,
        {{"SPORT_ID", "Sport", K::Lookup, Lookup::fromDataSet(sports_, "ID", "SPORTNAME")},
         {"NAME", "Name"},
         {"LADDER_NAME", "Ladder Name"},
         {"ABBREVIATION", "Abbreviation"},
         {"START_DATE", "Start Date", K::Date},
         {"MATCHDURATION", "Match Duration(Mins)", K::Number},
         {"COMPLEVEL", "Competition Level", K::Lookup, Lookup::fromDataSet(compLevels_, "UNIQUEID", "DISPLAYNAME")},
         {"SEASON_ID_NEW", "Season", K::Lookup, Lookup::fromDataSet(seasons_, "SEASON_ID", "SEASONNAME")},
         {"COMP_TYPE_ID", "Competition Type", K::Lookup, Lookup::fromDataSet(compTypes_, "UNIQUEID", "DISPLAYNAME")},
         {"VENUELEVEL", "Venue Level", K::Lookup, Lookup::fromDataSet(venueLevels_, "UNIQUEID", "DISPLAYNAME")},
         {"SEX", "Competition Gender", K::Lookup,
          Lookup::fromPairs(pairs({{"Men", "Men"}, {"Women", "Women"}, {"Mixed", "Mixed"}}))},
         {"COMPAGELEVEL", "Age Level", K::Lookup,
          Lookup::fromPairs(pairs({{"J", "Junior"}, {"S", "Senior"}, {"V", "Veterans"}}))}},
        details);
    gbStartTime = box(QStringLiteral("Default Start Time"), comp_, {{"DEF_START_TIME", "Default Start Time", K::Time}},
                      details);
    gbSuperGoals = box(QStringLiteral("Super Goals"), comp_,
                       {{"USESUPERGOALS", "Use Super Goals", K::Check}, {"SUPERGOALPTS", "Super Goals Pts:", K::Number}},
                       details);
    gbBowls = box(QStringLiteral("Scoring Style - Lawn Bowls"), comp_,
                  {{"SCORESTYLE", "Scoring Style - Lawn Bowls", K::Lookup,
                    Lookup::fromPairs(pairs({{"R", "Rink Scores"}, {"S", "Set Scores"}}))},
                   {"NUM_RINKS", "Number of Rinks/Sets:", K::Lookup,
                    Lookup::fromPairs(pairs({{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}}))}},
                  details);
    helpFields({{"NAME", 8},
                {"ABBREVIATION", 9},
                {"LADDER_NAME", 10},
                {"COMPAGELEVEL", 11},
                {"START_DATE", 12},
                {"COMPLEVEL", 13},
                {"SEX", 14},
                {"SPORT_ID", 17},
                {"MATCHDURATION", 48}});
    // The filter notices the first key pressed in this editor, which ends the copying of the name
    // into the ladder name.
    if (QWidget *ladderName = editor(QStringLiteral("LADDER_NAME")))
        ladderName->installEventFilter(this);
    // Runs after the last box of the page has been added. The page keeps its outer vertical
    // layout, now holding the two columns, so the quick buttons added later end up in a row
    // beneath them.
    layOutInTwoColumns(details);
    addPage({QString::fromUtf8(PageTitles[DetailsPage]), details, [this] { return !duplicating(); },
             [this] { return checkPage(DetailsPage); }});

    // The fixture of a normal competition.
    QWidget *fixture = page();
    box(QStringLiteral("Fixture Details"), comp_,
        {{"FIXTURE_ID", "Fixture Template", K::Lookup, Lookup::fromDataSet(fixtures_, "FIXTUREID", "FIXTURENAME")},
         {"NUM_ROUNDS", "Number of Rounds to Play", K::Number},
         {"NUM_TEAMS", "Number of Teams Required", K::Number}},
        fixture);
    help(box(QStringLiteral("Days played on"), comp_,
             {{"SUNDAY", "Sunday", K::Check},
              {"MONDAY", "Monday", K::Check},
              {"TUESDAY", "Tuesday", K::Check},
              {"WEDNESDAY", "Wednesday", K::Check},
              {"THURSDAY", "Thursday", K::Check},
              {"FRIDAY", "Friday", K::Check},
              {"SATURDAY", "Saturday", K::Check}},
             fixture),
         15);
    gbScoring = box(QStringLiteral("Scoring System"), comp_,
                    {{"SETSPERMATCH", "Games/Match", K::Number}, {"WINNINGSCORE", "Winning Score", K::Number}}, fixture);
    help(gbScoring, 45);
    gbGameFixture = box(QStringLiteral("Game Fixture"), comp_,
                        {{"MATCHFIXTUREID", "Game Fixture", K::Lookup,
                          Lookup::fromDataSet(matchFixtures_, "FIXTUREID", "FIXTURENAME")}},
                        fixture);
    gbPeriods = box(QStringLiteral("Period Details"), comp_,
                    {{"PERIODS", "Number of Periods", K::Number},
                     {"PERIODTIME", "Period Length(mins)", K::Number},
                     {"HTBREAK", "HT Break(mins)", K::Number},
                     {"WARMUPTIME", "Warm up(mins)", K::Number},
                     {"SINBIN", "Use Sin Bin", K::Check},
                     {"SINBINTIME", "Sin Bin Time(mins)", K::Number},
                     {"QTBREAK", "QT Break(mins)", K::Number},
                     {"USEOVERTIME", "Use Overtime", K::Check},
                     {"OTLENGTH", "OT Length(mins)", K::Number},
                     {"FOULSBEFOREBONUS", "Fouls b/f bonus", K::Number}},
                    fixture);
    helpFields({{"FIXTURE_ID", 45}, {"NUM_ROUNDS", 42}, {"NUM_TEAMS", 41}, {"SETSPERMATCH", 44}, {"WINNINGSCORE", 43}});
    // Basketball's period details under the days would not fit a low screen.
    layOutInTwoColumns(fixture);
    // This page and the tournament page exclude each other, style 1 here and styles 2 and 3 there.
    // Both have editors for FIXTURE_ID, NUM_TEAMS and NUM_ROUNDS, and for this reason fieldChanged
    // asks for the current page before it reacts to a template or a number of teams.
    addPage({QString::fromUtf8(PageTitles[FixturePage]), fixture, [this] { return !duplicating() && compStyle() == 1; },
             [this] { return checkPage(FixturePage); }});

    // The tournament options of knockout and round robin competitions.
    QWidget *tournament = page();
    gbGroupSettings = box(QStringLiteral("Group Settings"), comp_,
                          {{"NUMGROUPS", "Number of Pools", K::Number},
                           {"TEAMSPERGROUP", "Teams / Pool", K::Number},
                           {"NUM_ROUNDS", "Rounds / Pool", K::Number},
                           {"TEAMSTOPROGRESS", "Total to Progress", K::Number},
                           {"ROUNDROBINBYES", "Generate byes in Fixture", K::Check},
                           {"INTERMEDIATELEVELS", "Intermediate Levels", K::Lookup,
                            Lookup::fromPairs(pairs({{0, "None"}, {1, "One"}}))},
                           {"FINALSCOMPTYPE", "Finals Type", K::Lookup,
                            Lookup::fromPairs(pairs({{2, "Knockout"}, {1, "Round Robin"}}))},
                           {"FINALS_SYSTEM", "Finals Fixture", K::Lookup,
                            Lookup::fromDataSet(finalsFixtures_, "FIXTUREID", "FIXTURENAME")}},
                          tournament);
    {
        // Uses the binding made just above instead of editor(), since NUM_ROUNDS also has an
        // editor on the fixture page and would not clearly mean this box.
        const auto &b = bindings_.back();
        help(b->editor(QStringLiteral("NUMGROUPS")), 29);
        help(b->editor(QStringLiteral("TEAMSPERGROUP")), 30);
        help(b->editor(QStringLiteral("NUM_ROUNDS")), 31);
        help(b->editor(QStringLiteral("TEAMSTOPROGRESS")), 32);
        help(b->editor(QStringLiteral("ROUNDROBINBYES")), 38);
        help(b->editor(QStringLiteral("INTERMEDIATELEVELS")), 33);
        help(b->editor(QStringLiteral("FINALSCOMPTYPE")), 39);
    }
    gbIntermediate = new QGroupBox(QStringLiteral("Intermediate Level Options"), tournament);
    auto *il = new QVBoxLayout(gbIntermediate);
    cbLevelSelector = new QComboBox(gbIntermediate);
    cbLevelSelector->setObjectName(QStringLiteral("cbLevelSelector"));
    il->addWidget(new QLabel(QStringLiteral("Intermediate Level"), gbIntermediate));
    il->addWidget(cbLevelSelector);
    help(cbLevelSelector, 34);
    // Bound to levels_, so these fields go to levelBindings_. They have a row to edit only after
    // OpenLevel has run for the chosen level.
    il->addWidget(bind(levels_,
                       {{"NUMGROUPS", "Number of Pools", K::Number},
                        {"TEAMSTOPROGRESS", "Teams to Progress\nto Next Level", K::Number},
                        {"NUMTEAMS", "Teams Per Pool", K::Number}},
                       gbIntermediate)
                      ->panel());
    gbIntermediate->setVisible(false);
    tournament->layout()->addWidget(gbIntermediate);
    // Qt sends activated only when the user picks an entry, so clearing and filling the selector
    // in code opens no level. The entries count from 0 and the levels from 1: the first entry
    // opens level 1.
    connect(cbLevelSelector, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            OpenLevel(i + 1);
    });
    gbRoundRobinTeams = box(QStringLiteral("Teams"), comp_,
                            {{"NUM_TEAMS", "Teams Required", K::Number}, {"NUM_ROUNDS", "Rounds to Play", K::Number}},
                            tournament);
    // Kept so that applyCompetitionTypeRule can switch the caption between teams and players.
    lblTeamsRequired = bindings_.back()->label(QStringLiteral("NUM_TEAMS"));
    help(bindings_.back()->editor(QStringLiteral("NUM_TEAMS")), 41);
    help(bindings_.back()->editor(QStringLiteral("NUM_ROUNDS")), 42);
    {
        // In a knockout the rounds follow from the fixture template: fieldChanged copies them when
        // one is chosen, so the user sees the number but cannot type it. The teams are picked from
        // a list of sizes for the same reason of fitting a template.
        FieldDef rounds("NUM_ROUNDS", "Rounds to Play", K::Number);
        rounds.readOnly = ui::ReadOnlyRule::ReadOnly;
        gbKnockoutTeams = box(QStringLiteral("Knockout"), comp_,
                              {{"NUM_TEAMS", "Teams Required", K::Lookup,
                                Lookup::fromDataSet(knockoutSizes_, "COMPETITORNUMBER", "DESCRIPTION")},
                               rounds},
                              tournament);
    }
    help(box(QStringLiteral("Pool Fixturing Options"), comp_,
             {{"FIXTURE_ID", "Fixture Template", K::Lookup, Lookup::fromDataSet(fixtures_, "FIXTUREID", "FIXTURENAME")}},
             tournament),
         45);
    gbPoolStyle = box(QStringLiteral("Pool Style"), comp_,
                      {{"POOLFIXTURESTYLE", "Pool Style", K::Lookup,
                        Lookup::fromPairs(pairs({{"S", "One Pool at a time"}, {"M", "All Pools together"}}))}},
                      tournament);
    gbTournamentScoring = box(QStringLiteral("Game/Set Options"), comp_,
                              {{"SETSPERMATCH", "Games/Match", K::Number}, {"WINNINGSCORE", "Winning Score", K::Number}},
                              tournament);
    gbSingles = box(QStringLiteral("Match Type"), comp_,
                    {{"SINGLESORDOUBLES", "Match Type", K::Lookup,
                      Lookup::fromPairs(pairs({{"S", "Singles"}, {"D", "Doubles"}, {"T", "Triples"}}))}},
                    tournament);
    help(gbSingles, 40);
    layOutInTwoColumns(tournament);
    addPage({QString::fromUtf8(PageTitles[TournamentPage]), tournament,
             [this] { return !duplicating() && (compStyle() == 2 || compStyle() == 3); },
             [this] { return checkPage(TournamentPage); }});

    // League, ladder type and finals.
    QWidget *league = page();
    help(box(QStringLiteral("League/Association"), comp_,
             {{"LEAGUE_ID", "League/Association", K::Lookup, Lookup::fromDataSet(leagues_, "ID", "NAME")}}, league),
         16);
    gbLadderType = box(QStringLiteral("Ladder Type"), comp_,
                       {{"LADDER_ID", "Ladder Type", K::Lookup,
                         Lookup::fromDataSet(ladderTypes_, "LADDER_ID", "DESCRIPTION")}},
                       league);
    help(gbLadderType, 18);
    gbFinals = box(QStringLiteral("Finals System"), comp_,
                   {{"FINALS_SYSTEM", "Finals System", K::Lookup,
                     Lookup::fromDataSet(finalsSystems_, "FIXTUREID", "FIXTURENAME")}},
                   league);
    help(gbFinals, 19);
    // The boxes keep their own height; the room left stays below them.
    static_cast<QVBoxLayout *>(league->layout())->addStretch(1);
    addPage({QString::fromUtf8(PageTitles[LeaguePage]), league, [this] { return !duplicating(); },
             [this] { return checkPage(LeaguePage); }});

    // Ladder points and preferences.
    QWidget *ladder = page();
    help(box(QStringLiteral("Ladder Points/Score Allocation"), comp_,
             {{"WIN_PTS", "Win", K::Number},
              {"LOSS_PTS", "Loss", K::Number},
              {"DRAW_PTS", "Draw(Score)", K::Number},
              {"DRAW_PTS_NO_SCORE", "Draw(No Score)", K::Number},
              {"BYE_PTS", "Bye", K::Number},
              {"FORFEIT_PTS", "Forfeit Win Pts", K::Number},
              {"FORFEIT_PTS_AG", "Forfeit Loss Pts", K::Number},
              {"FORFEIT_WIN_FOR", "Forfeit Win Score", K::Number},
              {"FORFEIT_WIN_AGST", "Forfeit Loss Score", K::Number}},
             ladder),
         20);
    help(box(QStringLiteral("Preferences"), comp_,
             {{"BYES_TO_PLAYED", "Add Byes to Games Played", K::Check},
              {"BONUS_PTS_INNINGS_SEP", "Bonus/Penalty Points", K::Check},
              {"FWINSTOPLAYED", "Add Forfeit Win to Played", K::Check},
              {"FLOSSESTOPLAYED", "Add Forfeit Loss to Played", K::Check},
              {"FWINSTOWINS", "Add Forfeit Win to Wins", K::Check},
              {"FLOSSESTOLOSSES", "Add Forfeit Loss to Losses", K::Check},
              {"WASHOUTS_TO_PLAYED", "Add Washouts to Played", K::Check},
              {"USETEAMLADDERPTS", "Use Team Ladder Points", K::Check}},
             ladder),
         21);
    layOutInTwoColumns(ladder);
    // A knockout competition, style 2, has no ladder, so its points and preferences are not asked
    // for; the ladder type box on the league page is hidden for it too.
    addPage({QString::fromUtf8(PageTitles[LadderPage]), ladder, [this] { return !duplicating() && compStyle() != 2; },
             [this] { return checkPage(LadderPage); }});

    // Statistics.
    QWidget *stats = page();
    auto *sb = new QHBoxLayout;
    const std::pair<const char *, int> statButtons[] = {
        {"Player Game Stats", -4}, {"Team Statistics", -5}, {"Player Season Stats", -7},
        {"Player Round Stats", -6}, {"Team Season Statistics", -8}};
    // Matched to statButtons by position: the fourth button, "Player Round Stats", gets topic 47.
    // A button added above needs its topic here and a higher bound in the loop.
    const int statTopics[] = {22, 24, 23, 47, 24};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(statButtons[i].first), stats);
        const int kind = statButtons[i].second;
        // The editors are submitted first because the sport and the name are read from the row at
        // the moment of the click. The kind is captured by value, as the array it comes from is
        // gone by then.
        connect(b, &QPushButton::clicked, this, [this, kind] {
            if (!submitEditors())
                return;
            EditActiveStatsShown(StatsModule(), CompID, intValue(QStringLiteral("SPORT_ID")), kind,
                                 textValue(QStringLiteral("NAME")), this);
        });
        help(b, statTopics[i]);
        statsButtons << b;
        sb->addWidget(b);
    }
    static_cast<QVBoxLayout *>(stats->layout())->addLayout(sb);
    help(box(QStringLiteral("Voting System"), comp_,
             {{"VOTING_SYSTEM_ID", "Voting System", K::Lookup, Lookup::fromDataSet(votingSystems_, "ID", "NAME")}},
             stats),
         36);
    // Not bound to a column of the competition. Its choice is read when all statistics are
    // activated, where the first entry means that the vote statistics are taken out again.
    cbVoteStyle = new QComboBox(stats);
    cbVoteStyle->setObjectName(QStringLiteral("cbVoteStyle"));
    cbVoteStyle->addItems({QStringLiteral("Use Secure Votes (not uploaded)"),
                           QStringLiteral("Use Votes as Statistics (votes upload to web)"),
                           QStringLiteral("Make both systems available")});
    stats->layout()->addWidget(cbVoteStyle);
    box(QStringLiteral("Statistics Profile"), comp_,
        {{"STATPROFILEID", "Use this profile", K::Lookup,
          Lookup::fromDataSet(statProfiles_, "PROFILEID", "PROFILENAME")}},
        stats);
    btnActivateProfile = new QPushButton(QStringLiteral("Activate this Stats Profile"), stats);
    btnActivateAll = new QPushButton(QStringLiteral("Activate All Stats"), stats);
    stats->layout()->addWidget(btnActivateProfile);
    stats->layout()->addWidget(btnActivateAll);
    help(btnActivateProfile, 37);
    help(btnActivateAll, 27);
    connect(btnActivateProfile, &QPushButton::clicked, this, [this] { ActivateStatsProfile(true); });
    connect(btnActivateAll, &QPushButton::clicked, this, [this] { ActivateAllStats(); });
    gbFairPlay = box(QStringLiteral("Fair Play Options"), comp_,
                     {{"YELLOWPTS", "Yellow Card Pts:", K::Number},
                      {"DOUBLEYELLOWPTS", "Double Yellow Pts:", K::Number},
                      {"REDPTS", "Red Pts:", K::Number}},
                     stats);
    // The boxes keep their own height; the room left stays below them.
    static_cast<QVBoxLayout *>(stats->layout())->addStretch(1);
    addPage({QString::fromUtf8(PageTitles[StatisticsPage]), stats, [this] { return !duplicating(); },
             [this] { return checkPage(StatisticsPage); }});

    // Notes.
    QWidget *notes = page();
    box(QStringLiteral("Fixture Notes"), comp_, {{"FIXTURENOTES", "Fixture Notes"}}, notes);
    if (QWidget *n = editor(QStringLiteral("FIXTURENOTES"))) {
        help(n, 28);
        // Watched so that Enter in the notes can finish the wizard.
        n->installEventFilter(this);
    }
    addPage({QString::fromUtf8(PageTitles[NotesPage]), notes, [this] { return !duplicating(); },
             [this] { return checkPage(NotesPage); }});
    // Comes last, since it looks up pages of different kinds by number and adds a row to the
    // layouts they already have.
    addQuickButtons();
}

// Describes the buttons in one table and then builds them in one loop, so that the submit step and
// the error handling are the same for each. A new button needs only a new entry.
void TWizardComp::addQuickButtons()
{
    // The quick-add buttons by page: hint, the control they serve, the action.
    struct Quick
    {
        Page page;
        const char *hint;
        std::function<void()> action;
    };
    // The fixture template administration on one view of the templates (0
    // all, 1 draw templates, 3 game fixtures, 4 finals systems), on the template of Field; the
    // template lists are read again when it closes.
    const auto templates = [this](int view, const char *field) {
        TEditFixturesForm::Execute(conn_, view, intValue(QString::fromLatin1(field)), this);
        // A list that is not open is passed over: the finals fixtures have no statement until
        // FilterFinalsFixtures has run. The others may have gained or lost templates in the window
        // that has just closed, so they are read again before the editors are refreshed.
        for (db::DataSet *list : {&fixtures_, &finalsFixtures_, &finalsSystems_, &matchFixtures_})
            if (list->isOpen())
                readList(*list);
        showBindingsAgain();
    };
    // Returns a function instead of opening the window itself, so the entries below call the
    // result at once. The follow-up step runs when OpenCommandWindow returns, which is when a
    // changed list is worth reading again.
    const auto command = [this](MainCommand id, std::function<void()> after) {
        return [this, id, after] {
            OpenCommandWindow(id, conn_, this);
            after();
        };
    };
    const QList<Quick> quick = {
        {DetailsPage, "Add/Edit Competition Levels",
         [this] {
             CheckWrite(NoArea, wkAdd);
             const int chosen = organisation::ShowCodesWindow(conn_, -21, true, false);
             readList(compLevels_);
             // Set after the list has been read again, so that a level added in the window is
             // already among the lookup's entries when it is shown. A result below 1 leaves the
             // competition's level alone.
             if (chosen >= 1)
                 comp_.setValue(QStringLiteral("COMPLEVEL"), chosen);
             showBindingsAgain();
         }},
        {DetailsPage, "Add/Edit Seasons",
         [this, command] {
             CheckWrite(NoArea, wkAdd);
             command(MainCommand::SeasonsClick, [this] { readList(seasons_); showBindingsAgain(); })();
         }},
        {DetailsPage, "Add/Edit Competition Types",
         [this, command] {
             CheckWrite(NoArea, wkAdd);
             command(MainCommand::CompetitionTypes1Click, [this] { readList(compTypes_); showBindingsAgain(); })();
         }},
        {DetailsPage, "Add/Edit Venue Levels",
         [this] {
             organisation::ShowCodesWindow(conn_, -37, false, false);
             readList(venueLevels_);
             showBindingsAgain();
         }},
        {FixturePage, "Add/Edit Fixture templates",
         [templates] {
             CheckWrite(NoArea, wkAdd);
             templates(1, "FIXTURE_ID");
         }},
        {FixturePage, "Add/Edit Match Fixture Templates",
         [templates] {
             CheckWrite(NoArea, wkAdd);
             templates(3, "MATCHFIXTUREID");
         }},
        {TournamentPage, "Add/Edit Finals Systems",
         [templates] {
             CheckWrite(NoArea, wkAdd);
             templates(0, "FINALS_SYSTEM");
         }},
        {TournamentPage, "Add/Edit Fixture Templates",
         [templates] {
             CheckWrite(NoArea, wkAdd);
             templates(1, "FIXTURE_ID");
         }},
        {LeaguePage, "Add/Edit Leagues",
         [this] {
             // Asked before a key is taken; the league window asks again.
             CheckCommandWrite(MainCommand::Leagues1Click, wkAdd);
             const QVariant id = NextTableID(QStringLiteral("Leagues"), true);
             bool added = false;
             {
                 organisation::TLeaguesForm league(conn_, this);
                 league.OpenFormWith(id.toInt(), QStringLiteral("League"));
                 added = league.exec() == QDialog::Accepted;
             }
             readList(leagues_);
             // The new league is taken over only when its window was accepted and the reread list
             // contains it. Otherwise the competition would point to a key that the lookup cannot
             // show.
             if (added && leagues_.locate(QStringLiteral("ID"), id.toInt()))
                 comp_.setValue(QStringLiteral("LEAGUE_ID"), id.toInt());
             showBindingsAgain();
         }},
        {LeaguePage, "Add/Edit Ladder Types",
         [this] {
             const int chosen =
                 OpenLadderTemplatesCommand(conn_, comp_.value(QStringLiteral("LADDER_ID")).toInt(), this);
             readList(ladderTypes_);
             // The template chosen there, when it is offered for the competition's sport.
             if (chosen > 0 && ladderTypes_.locate(QStringLiteral("LADDER_ID"), chosen))
                 comp_.setValue(QStringLiteral("LADDER_ID"), chosen);
             showBindingsAgain();
         }},
        {LeaguePage, "Add/Edit Fixture Templates",
         [templates] {
             CheckWrite(raFinalsSystems);
             templates(4, "FINALS_SYSTEM");
         }},
        {StatisticsPage, "Add/Edit Voting Systems",
         [this, command] {
             CheckWrite(NoArea, wkAdd);
             command(MainCommand::VotingSystems1Click, [this] { readList(votingSystems_); showBindingsAgain(); })();
         }},
        {StatisticsPage, "Add/Edit Stats Profiles",
         [this, command] { command(MainCommand::ConfigureStatsProfiles1Click, [this] { LoadStatProfiles(); showBindingsAgain(); })(); }},
    };
    QHash<int, QHBoxLayout *> rows;
    for (const Quick &q : quick) {
        QWidget *page = pages->widget(q.page);
        // The hash creates a null entry for a page seen for the first time, and the reference lets
        // the new row be stored straight into it. Each page so gets one row, made by its first
        // button.
        QHBoxLayout *&row = rows[q.page];
        if (!row) {
            row = new QHBoxLayout;
            row->addStretch(1);
            static_cast<QVBoxLayout *>(page->layout())->addLayout(row);
        }
        // The button says what it does ("Add/Edit Seasons"), the hint as well.
        auto *b = new QPushButton(QString::fromUtf8(q.hint), page);
        b->setToolTip(QString::fromUtf8(q.hint));
        b->setAccessibleName(QString::fromUtf8(q.hint));
        b->setAutoDefault(false);
        // The row ends with a stretch, and each button goes in just before it. With only the
        // stretch in the row count() is 1 and the first button goes to place 0; the next finds 2
        // and goes to place 1. The buttons stand at the left in the order of the table.
        row->insertWidget(row->count() - 1, b);
        // The page number is part of the key because the same hint occurs on two pages: "Add/Edit
        // Fixture Templates" is on the tournament page and on the league page.
        quickButtons.insert(QString::fromUtf8(q.hint) + QLatin1Char('@') + QString::number(q.page), b);
        // Copied out of the entry, since the table is local and gone when the button is clicked.
        const std::function<void()> action = q.action;
        connect(b, &QPushButton::clicked, this, [this, action] {
            // Moves the typed values into the row before the action runs. The actions end with
            // showBindingsAgain, which puts the row's values back into the editors, so text not
            // yet submitted would be lost.
            if (!submitEditors())
                return;
            RunCommand(action);
        });
    }
}

// --- values -----------------------------------------------------------------------------

int TWizardComp::intValue(const QString &field) const
{
    // The answer 0 covers a closed or empty data set, a null, text that is no whole number and a
    // real zero. Where these must be told apart, textValue, isNull or isWholeNumber is used.
    if (!comp_.isOpen() || comp_.isEmpty())
        return 0;
    int n = 0;
    return isWholeNumber(comp_.value(field), &n) ? n : 0;
}

QString TWizardComp::textValue(const QString &field) const
{
    // Trimmed, so a field holding only spaces counts as blank in the page checks.
    return comp_.isOpen() && !comp_.isEmpty() ? comp_.value(field).toString().trimmed() : QString();
}

int TWizardComp::compStyle() const { return intValue(QStringLiteral("COMPSTYLE")); }

// The button is tested for null because the answer depends on a control that exists only once its
// page has been built.
bool TWizardComp::duplicating() const { return hasOtherCompetitions() && rbDuplicateYes && rbDuplicateYes->isChecked(); }

bool TWizardComp::playersComp() const { return intValue(QStringLiteral("COMPETITORTYPE")) == 2; }

// Writes the contents of all editors, on hidden pages too, into their rows. It stops at the first
// problem and shows it; the bindings before that one have been submitted by then. Each value that
// changes runs fieldChanged, so dependent fields are up to date when this returns true. Callers
// must stop on false.
bool TWizardComp::submitEditors()
{
    for (const auto &list : {&bindings_, &levelBindings_})
        for (const auto &b : *list) {
            // While the level row is merely being read there is no edit to receive the values, so
            // its editors are passed over.
            if (&b->model()->dataSet() == &levels_ && levels_.state() == db::DataSetState::Browse)
                continue;
            if (const QString problem = b->submit(); !problem.isEmpty()) {
                dialogs().message(problem, Icon::Error);
                return false;
            }
        }
    return true;
}

// Makes the competition's editors show the row again after a rule or a reread list changed what
// lies beneath them. The level's editors are left alone.
void TWizardComp::showBindingsAgain()
{
    for (const auto &b : bindings_)
        b->revert();
}

// --- template lists ----------------------------------------------------------------------

void TWizardComp::FilterFixtureTemplates(int n)
{
    // Every form of the statement bounds the number of competitors by :Low
    // and :High (the parameters stay with the data set from one form to the
    // next); "no bound" is the whole range.
    constexpr int Lowest = -1000000, Highest = 1000000;
    const QString sql = WizardFixtureTemplatesStatement(compStyle(), lang_);
    // The range starts out open, so a case below needs to set only the bounds it wants. The
    // statement differs by style, but both parameters are always set.
    int low = Lowest, high = Highest;
    switch (compStyle()) {
    case 2:
        // A knockout template must fit exactly: 8 competitors give 8 to 8. With no number yet the
        // range stays open and the templates of all sizes are offered.
        if (n > 0)
            low = high = n;
        break;
    case 3:
        if (textValue(QStringLiteral("POOLFIXTURESTYLE")) == QLatin1String("M")) {
            // All pools fixtured together: n is the total number of teams and the range reaches to
            // both sides of it. 16 teams give 12 to 18.
            low = n - 4;
            high = n - 4 + 6;
        } else {
            // One pool at a time: n is the number of teams per pool, and slightly larger templates
            // are offered too. 5 teams give 5 to 8. Round robin uses its bounds for n = 0 as well,
            // giving 0 to 3.
            low = n;
            high = n + 3;
        }
        break;
    default: {
        // Finals systems of the number of teams first.
        finalsSystems_.setSelectSql(WizardFinalsSystemsStatement(lang_));
        // The number of teams is the upper limit for a finals system, as no more teams can reach
        // the finals than take part. For 10 teams High is 10, while the fixture templates below
        // get 10 to 13.
        finalsSystems_.setParam(QStringLiteral("High"), n > 0 ? n : Highest);
        readList(finalsSystems_);
        if (n > 0) {
            low = n;
            high = n + 3;
        }
        break;
    }
    }
    fixtures_.setSelectSql(sql);
    fixtures_.setParam(QStringLiteral("Low"), low);
    fixtures_.setParam(QStringLiteral("High"), high);
    readList(fixtures_);
    showBindingsAgain();
}

void TWizardComp::FilterFinalsFixtures(int style, int n)
{
    constexpr int Lowest = -1000000, Highest = 1000000;
    const QString sql = WizardFinalsFixturesStatement(style, lang_);
    int low = Lowest, high = Highest;
    // For knockout finals the number to progress is only the lower bound, so 4 offers templates
    // from 4 upwards. Round robin finals need the exact number, 4 to 4. With n = 0 both stay open.
    if (style == 2) {
        if (n > 0)
            low = n;
    } else if (style == 3) {
        if (n > 0)
            low = high = n;
    } else {
        // Any other style has no finals fixtures here, so the list is closed and does not go on
        // offering entries from an earlier choice.
        finalsFixtures_.close();
        showBindingsAgain();
        return;
    }
    finalsFixtures_.setSelectSql(sql);
    finalsFixtures_.setParam(QStringLiteral("Low"), low);
    finalsFixtures_.setParam(QStringLiteral("High"), high);
    readList(finalsFixtures_);
    showBindingsAgain();
}

// Reads the profiles of the competition's sport and makes sure that the row names one of them.
// Without a row or without profiles the chosen profile is left as it is.
void TWizardComp::LoadStatProfiles()
{
    statProfiles_.setSelectSql(WizardLookupStatements(lang_).statProfiles);
    statProfiles_.setParam(QStringLiteral("SportID"), intValue(QStringLiteral("SPORT_ID")));
    readList(statProfiles_);
    if (comp_.isEmpty() || statProfiles_.isEmpty())
        return;
    const int wanted = intValue(QStringLiteral("STATPROFILEID"));
    // Besides testing the value, this moves the list to the competition's profile. A profile of
    // the previous sport, or none at all, is not found, and the first one offered takes its place.
    if (!statProfiles_.locate({QStringLiteral("PROFILEID")}, {wanted})) {
        statProfiles_.first();
        // The replacement is no entry of the user, so reactions are held off while it is written.
        // The counter may already be above 0 when this is called from a rule.
        ++reacting_;
        comp_.setValue(QStringLiteral("STATPROFILEID"), statProfiles_.value(QStringLiteral("PROFILEID")));
        --reacting_;
    }
}

void TWizardComp::refilterFromTeams()
{
    // The number of teams of a competition without pools or when all pools
    // are fixtured together, else the teams per pool.
    const QString field = compStyle() != 3 || textValue(QStringLiteral("POOLFIXTURESTYLE")) == QLatin1String("M")
                              ? QStringLiteral("NUM_TEAMS")
                              : QStringLiteral("TEAMSPERGROUP");
    int n = 0;
    // A value that is blank or no whole number leaves the present list standing. With 4 pools of 5
    // teams, one pool at a time filters for 5 and all pools together for 20.
    if (isWholeNumber(comp_.value(field), &n))
        FilterFixtureTemplates(n);
}

void TWizardComp::refilterFinals()
{
    if (comp_.isNull(QStringLiteral("FINALSCOMPTYPE")))
        return;
    // The finals type has its own codes: 2 is knockout, as in COMPSTYLE, but round robin is 1
    // there and 3 as a style. Every value other than 2 is therefore passed on as style 3.
    const int style = intValue(QStringLiteral("FINALSCOMPTYPE")) == 2 ? 2 : 3;
    int n = 0;
    // With an intermediate level the finals are filled from that level and not from the first
    // pools. If the pools send on 8 and the level 4, the templates are filtered for 4. A level
    // value that is no number leaves n at 0, which means no bound.
    if (intValue(QStringLiteral("INTERMEDIATELEVELS")) != 0 && levels_.isOpen() && !levels_.isEmpty())
        isWholeNumber(levels_.value(QStringLiteral("TEAMSTOPROGRESS")), &n);
    else
        n = intValue(QStringLiteral("TEAMSTOPROGRESS"));
    FilterFinalsFixtures(style, n);
}

// --- rules between fields ----------------------------------------------------------------

void TWizardComp::fieldChanged(const QString &field)
{
    // The branches below write fields themselves, and each write comes back here. Only the change
    // that started it is handled; what follows from it must be done in the same branch.
    if (reacting_ > 0)
        return;
    ++reacting_;
    // Restores the counter on each way out, the early returns and an exception from a write
    // included. Left above 0, it would switch off the rules for the rest of the wizard. It is a
    // counter and not a flag because the rules called from here raise it again themselves.
    const auto done = qScopeGuard([this] { --reacting_; });
    if (field == QLatin1String("NAME")) {
        // The ladder name follows the name until the user has pressed a key in its own editor.
        if (!LadderNameTyped)
            comp_.setValue(QStringLiteral("LADDER_NAME"), comp_.value(QStringLiteral("NAME")));
    } else if (field == QLatin1String("NUMGROUPS") || field == QLatin1String("TEAMSPERGROUP")) {
        // The total is derived, so 4 pools of 5 teams give 20. Since reactions are held off, this
        // write does not run the NUM_TEAMS branch, and a change of the teams per pool asks for its
        // refilter directly.
        comp_.setValue(QStringLiteral("NUM_TEAMS"), intValue(QStringLiteral("NUMGROUPS")) * intValue(QStringLiteral("TEAMSPERGROUP")));
        if (field == QLatin1String("TEAMSPERGROUP"))
            refilterFromTeams();
    } else if (field == QLatin1String("FINALS_SYSTEM")) {
        const QVariant id = comp_.value(field);
        // In a normal competition the finals system fixes how many teams progress and in which
        // style, so choosing one for 4 teams sets TEAMSTOPROGRESS to 4. In a round robin the
        // dependence runs the other way: the user enters those two and the list of finals fixtures
        // is filtered by them.
        if (compStyle() == 1 && !id.isNull()) {
            const TFixtureFacts facts = ReadFixtureFacts(conn_, id);
            comp_.setValue(QStringLiteral("TEAMSTOPROGRESS"), facts.competitorNumber);
            comp_.setValue(QStringLiteral("FINALSCOMPTYPE"), facts.compStyle);
        }
    } else if (field == QLatin1String("COMP_TYPE_ID")) {
        // The size of a side comes from the code of the chosen type. A value that is not in the
        // list leaves the old size in place.
        if (compTypes_.locate({QStringLiteral("UNIQUEID")}, {comp_.value(field)}))
            comp_.setValue(QStringLiteral("PLAYERS_IN_A_SIDE"), compTypes_.value(QStringLiteral("CODEID")));
    } else if (field == QLatin1String("FIXTURE_ID")) {
        const QVariant id = comp_.value(field);
        if (id.isNull())
            return;
        // A blank number (a new competition holds 0) is taken from the
        // template: the rounds also when the teams were typed first.
        if (currentPage() == FixturePage) {
            // Remembered before the number is filled in, because it is needed again below. With
            // teams and rounds at 0, a template for 8 teams and 7 rounds gives 8 and 7, and the
            // list narrows to 8 to 11. With 6 teams typed and rounds at 0 only the rounds are
            // taken; a number of rounds already typed is kept.
            const bool teamsBlank = intValue(QStringLiteral("NUM_TEAMS")) == 0;
            const TFixtureFacts facts = ReadFixtureFacts(conn_, id);
            if (teamsBlank)
                comp_.setValue(QStringLiteral("NUM_TEAMS"), facts.competitorNumber);
            if (intValue(QStringLiteral("NUM_ROUNDS")) == 0)
                comp_.setValue(QStringLiteral("NUM_ROUNDS"), facts.roundInc);
            if (teamsBlank)
                FilterFixtureTemplates(intValue(QStringLiteral("NUM_TEAMS")));
        } else if (currentPage() == TournamentPage && compStyle() == 2) {
            // Overwritten on each choice, unlike the fixture page, because the user cannot enter
            // the rounds of a knockout.
            comp_.setValue(QStringLiteral("NUM_ROUNDS"), ReadFixtureFacts(conn_, id).roundInc);
        }
    } else if (field == QLatin1String("NUM_TEAMS")) {
        // Switched off while the competition is being saved, when there is no use in reading the
        // template lists again.
        if (!teamsReaction_)
            return;
        // Three boxes edit this column, so the page and the style decide which filter applies. A
        // change made from another page refilters nothing, as pageShown does it when the fixture
        // or tournament page is opened.
        if (currentPage() == TournamentPage && compStyle() == 2)
            FilterFixtureTemplates(intValue(QStringLiteral("NUM_TEAMS")));
        else if (currentPage() == FixturePage || (currentPage() == TournamentPage && compStyle() == 3))
            refilterFromTeams();
    } else if (field == QLatin1String("TEAMSTOPROGRESS") || field == QLatin1String("FINALSCOMPTYPE")) {
        refilterFinals();
    } else if (field == QLatin1String("COMPSTYLE") || field == QLatin1String("COMPETITORTYPE")) {
        applyCompetitionTypeRule();
    } else if (field == QLatin1String("SPORT_ID")) {
        applySportRules();
    } else if (field == QLatin1String("POOLFIXTURESTYLE")) {
        applyPoolStyleRule();
    } else if (field == QLatin1String("INTERMEDIATELEVELS")) {
        const bool on = intValue(field) == 1;
        gbIntermediate->setVisible(on && compStyle() == 3);
        cbLevelSelector->clear();
        if (on) {
            for (int i = 1; i <= intValue(field); ++i)
                cbLevelSelector->addItem(QString::number(i));
            // Qt selects the first entry added to an empty selector; taking the selection back
            // makes the user pick a level, which opens it. checkPage also takes an index of 0 or
            // more to mean that a level is open.
            cbLevelSelector->setCurrentIndex(-1);
        }
    }
}

// Reads the lists that depend on the sport and shows only the boxes meant for it. It runs at the
// start, on a change of sport and when the statistics page is shown, so it must be able to run
// repeatedly without side effects on what was entered.
void TWizardComp::applySportRules()
{
    const int sport = intValue(QStringLiteral("SPORT_ID"));
    // Compared with the sport the list was last read for, so that repeated calls with the same
    // sport cost no further read.
    if (ladderTypes_.param(QStringLiteral("SportID")) != QVariant(sport)) {
        ladderTypes_.setParam(QStringLiteral("SportID"), sport);
        readList(ladderTypes_);
    }
    if (compTypes_.param(QStringLiteral("SportID")) != QVariant(sport)) {
        compTypes_.setParam(QStringLiteral("SportID"), sport);
        readList(compTypes_);
    }
    LoadStatProfiles();
    gbSuperGoals->setVisible(sport == 1);
    gbBowls->setVisible(sport == 3);
    gbScoring->setVisible(oneOf(sport, {11, 13, 15, 16, 17, 21}));
    // SETSPERMATCH has an editor on the tournament page as well. Comparing the panel's parent
    // picks out the label in the scoring box: sports 11 and 21 get "Sets/Match", the others
    // "Games/Match".
    for (const auto &b : bindings_)
        if (QLabel *sets = b->label(QStringLiteral("SETSPERMATCH")); sets && b->panel()->parentWidget() == gbScoring)
            sets->setText(oneOf(sport, {11, 21}) ? QStringLiteral("Sets/\nMatch") : QStringLiteral("Games/Match"));
    gbGameFixture->setVisible(oneOf(sport, {13, 15, 16, 17}));
    gbPeriods->setVisible(sport == 6);
    gbTournamentScoring->setVisible(oneOf(sport, {13, 15, 16, 17}));
    gbFairPlay->setVisible(sport == 10);
    // ActivateAllStats tests for the same four sports, so the two lists have to be changed
    // together.
    cbVoteStyle->setVisible(oneOf(sport, {1, 5, 6, 20}));
    showBindingsAgain();
}

// Brings the competitor type, the pool style and their boxes in line with the chosen style. It is
// called at the start and when the type page is shown, so it cannot count on fieldChanged holding
// off reactions and raises the counter itself.
void TWizardComp::applyCompetitionTypeRule()
{
    const int style = compStyle();
    // Values can be written only while the row is being edited; the visibility further down is set
    // in any case.
    if (!comp_.isEmpty() && comp_.state() != db::DataSetState::Browse) {
        ++reacting_;
        // A normal competition is always played by teams, so a "Player" left from another style is
        // set back to 1.
        if (style == 1 && intValue(QStringLiteral("COMPETITORTYPE")) != 1)
            comp_.setValue(QStringLiteral("COMPETITORTYPE"), 1);
        // Round robin is set to one pool at a time here, which also gives a new row a definite
        // pool style before the tournament page filters its templates by it.
        if (style == 3 && textValue(QStringLiteral("POOLFIXTURESTYLE")) != QLatin1String("S"))
            comp_.setValue(QStringLiteral("POOLFIXTURESTYLE"), QStringLiteral("S"));
        --reacting_;
    }
    gbCompetitorType->setVisible(Globals().ClientUsePlayers);
    // Even for clients who use player competitions the choice is open only in knockout and round
    // robin; in a normal one the box shows the fixed value.
    gbCompetitorType->setEnabled(style == 2 || style == 3);
    gbPoolStyle->setVisible(style == 3);
    if (lblTeamsRequired)
        lblTeamsRequired->setText(playersComp() ? QStringLiteral("Players Required") : QStringLiteral("Teams Required"));
}

// Filters the templates by all teams or by the teams of one pool, according to the pool style.
// Unlike refilterFromTeams it takes a blank number as 0 and reads the list in any case.
void TWizardComp::applyPoolStyleRule()
{
    if (compStyle() != 3)
        return;
    if (textValue(QStringLiteral("POOLFIXTURESTYLE")) == QLatin1String("M"))
        FilterFixtureTemplates(intValue(QStringLiteral("NUM_TEAMS")));
    else
        FilterFixtureTemplates(intValue(QStringLiteral("TEAMSPERGROUP")));
}

void TWizardComp::showDuplicationPanel()
{
    // The options stay hidden until "Yes" is chosen, which is also what makes duplicating() true.
    gbDuplication->setVisible(rbDuplicateYes->isChecked());
    // The following pages come or go with the answer: the buttons follow.
    goToPage(DuplicatePage);
}

// --- pages -----------------------------------------------------------------------------------

void TWizardComp::pageShown(int index)
{
    // Prepares a page just before the user works on it. Values from earlier pages may have changed
    // since the last visit, so lists and visibility are worked out again each time and not only on
    // the first visit.
    const int style = compStyle();
    switch (index) {
    case DuplicatePage: setHelpTopic(1); break;
    case TypePage:
        setHelpTopic(6);
        applyCompetitionTypeRule();
        break;
    case DetailsPage: {
        gbBowls->setVisible(intValue(QStringLiteral("SPORT_ID")) == 3);
        // The default start time is offered only when the home ground flag is set, which is looked
        // up in the database on each visit.
        gbStartTime->setVisible(HomeGroundFlagSet(conn_));
        if (QWidget *name = editor(QStringLiteral("NAME")))
            name->setFocus();
        break;
    }
    case FixturePage: {
        static const char *const days[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
        bool all = true;
        for (const char *d : days)
            all = all && ui::isTrueValue(comp_.value(QString::fromLatin1(d)));
        const QDate start = comp_.value(QStringLiteral("START_DATE")).toDate();
        // Ticks the weekday of the start date on each visit, in addition to days already ticked,
        // unless all seven are. A missing date or a year up to 1900 ticks nothing.
        if (!all && start.isValid() && start.year() > 1900) {
            ++reacting_;
            // Qt numbers the days from 1 for Monday to 7 for Sunday, while the table starts with
            // Sunday. The remainder by 7 turns Sunday into 0 and leaves the rest alone: a
            // Wednesday is 3 and days[3] is "WEDNESDAY".
            comp_.setValue(QString::fromLatin1(days[start.dayOfWeek() % 7]), QStringLiteral("T"));
            --reacting_;
        }
        FilterFixtureTemplates(intValue(QStringLiteral("NUM_TEAMS")));
        break;
    }
    case TournamentPage: {
        gbGroupSettings->setVisible(style == 3);
        gbRoundRobinTeams->setVisible(style == 3);
        // The knockout box and the round robin boxes edit the same columns, so only the one for
        // the current style may be visible.
        gbKnockoutTeams->setVisible(style == 2);
        if (style == 2) {
            readList(knockoutSizes_);
            FilterFixtureTemplates(intValue(QStringLiteral("NUM_TEAMS")));
        }
        const bool levels = style == 3 && textValue(QStringLiteral("INTERMEDIATELEVELS")) == QLatin1String("1");
        gbIntermediate->setVisible(levels);
        if (levels && playersComp()) {
            cbLevelSelector->clear();
            for (int i = 1; i <= intValue(QStringLiteral("INTERMEDIATELEVELS")); ++i)
                cbLevelSelector->addItem(QString::number(i));
            cbLevelSelector->setCurrentIndex(-1);
        }
        gbSingles->setVisible(playersComp());
        break;
    }
    case LeaguePage:
        gbFinals->setVisible(style == 1);
        gbLadderType->setVisible(style != 2);
        break;
    case StatisticsPage: {
        // Has to come before the profile is looked at: it loads the profiles of the sport and, if
        // the row names none of them, enters the first. A competition without a choice of its own
        // is therefore offered that one.
        applySportRules();
        const QVariant profile = comp_.value(QStringLiteral("STATPROFILEID"));
        // Asked only while the competition has no active statistics, so the question does not
        // return on later visits once a profile was applied. The user has agreed here, which is
        // why ActivateStatsProfile is told not to ask again.
        if (!profile.isNull() && statProfiles_.locate({QStringLiteral("PROFILEID")}, {profile})
            && ActiveStatCount(conn_, CompID) == 0) {
            const QString name = statProfiles_.value(QStringLiteral("PROFILENAME")).toString();
            if (dialogs().confirm(ApplyTerminology(QStringLiteral("Would you like to activate the default Statistics "
                                                                  "profile \"%1\" for this competition?"))
                                      .arg(name)))
                ActivateStatsProfile(false);
        }
        break;
    }
    default: break;
    }
    // Follows the switch because the branches may have changed the values it filters by. For style
    // 2 it returns at once.
    if (style == 2 || style == 3)
        applyPoolStyleRule();
}

// Shows the message, moves the focus to the field and switches the help text. A field without an
// editor moves no focus, and a negative topic keeps the help as it is.
QString TWizardComp::refuse(const QString &field, const QString &message, int icon, int topic)
{
    dialogs().message(message, static_cast<Icon>(icon));
    if (QWidget *w = editor(field))
        w->setFocus();
    if (topic >= 0)
        setHelpTopic(topic);
    return QStringLiteral(" ");   // refused; the message was shown
}

// Returns an empty text when the page may be left and a single space when it was refused. The
// checks run in order and stop at the first failure, so the user gets one message at a time.
QString TWizardComp::checkPage(int page)
{
    // Comes before the checks, which read the row and not the editors. A problem found here has
    // already been shown.
    if (!submitEditors())
        return QStringLiteral(" ");
    // A 0 is not blank: this test refuses only a missing entry, while the next one refuses missing
    // and 0 alike. The choice between them decides whether 0 is an acceptable answer for a field.
    const auto blank = [this](const char *field) { return textValue(QString::fromLatin1(field)).isEmpty(); };
    const auto noneOrZero = [this](const char *field) { return intValue(QString::fromLatin1(field)) == 0; };
    // A number of rounds is at least one: none, zero and a negative number are refused alike.
    const auto noRounds = [this] { return intValue(QStringLiteral("NUM_ROUNDS")) < 1; };
    // So is a number of teams or pools; above its limit each is refused saying the limit.
    const auto below1 = [this](const char *field) { return intValue(QString::fromLatin1(field)) < 1; };
    // An empty text means that the number is within its limit. It is asked after the lower bound,
    // so that a missing number gets the simpler message.
    const auto tooMany = [this](const char *field, CompSize size) {
        return ApplyTerminology(CompSizeRefusal(size, intValue(QString::fromLatin1(field))));
    };
    const int warning = int(Icon::Warning), error = int(Icon::Error);
    const QString templateMessage = ApplyTerminology(
        QStringLiteral("You must enter a fixture template. Only templates with competitors equal to and slightly above "
                       "the number of competitors required will appear."));
    switch (page) {
    case DuplicatePage:
        // Tests the same current row that duplicate() later takes as the source.
        if (rbDuplicateYes->isChecked() && !gridOthers->selectionModel()->currentIndex().isValid())
            return refuse({}, QStringLiteral("Please select a competition to duplicate."), warning, 5);
        break;
    case TypePage:
        if (blank("COMPSTYLE"))
            return refuse(QStringLiteral("COMPSTYLE"), QStringLiteral("Please select a competition type."), warning, 6);
        if (blank("COMPETITORTYPE"))
            return refuse(QStringLiteral("COMPETITORTYPE"), QStringLiteral("Please select a competitor type."), warning, 7);
        break;
    case DetailsPage:
        if (blank("NAME"))
            return refuse(QStringLiteral("NAME"), QStringLiteral("Please enter a name for the competition."), warning, 8);
        if (comp_.isNull(QStringLiteral("START_DATE")))
            return refuse(QStringLiteral("START_DATE"), QStringLiteral("Please enter a start date for this competition."),
                          warning, 12);
        if (blank("LADDER_NAME"))
            return refuse(QStringLiteral("LADDER_NAME"), QStringLiteral("Please enter a ladder name for this competition."),
                          error, 10);
        if (noneOrZero("COMPLEVEL"))
            return refuse(QStringLiteral("COMPLEVEL"), QStringLiteral("Please select a level for this competition."),
                          error, 13);
        break;
    case FixturePage:
        if (below1("NUM_TEAMS"))
            return refuse(QStringLiteral("NUM_TEAMS"), QStringLiteral("Please enter the number of teams required."), error,
                          41);
        if (const QString limit = tooMany("NUM_TEAMS", CompSize::Teams); !limit.isEmpty())
            return refuse(QStringLiteral("NUM_TEAMS"), limit, error, 41);
        if (noRounds())
            return refuse(QStringLiteral("NUM_ROUNDS"), QStringLiteral("Please enter the number of rounds to play."),
                          error, 42);
        if (const QString limit = tooMany("NUM_ROUNDS", CompSize::Rounds); !limit.isEmpty())
            return refuse(QStringLiteral("NUM_ROUNDS"), limit, error, 42);
        if (noneOrZero("FIXTURE_ID"))
            return refuse(QStringLiteral("FIXTURE_ID"), templateMessage, error, 45);
        break;
    case TournamentPage: {
        const bool roundRobin = compStyle() == 3;
        // Round robin: the teams are pools times teams per pool, each refused below one on its own.
        if (blank("NUM_TEAMS") || (!roundRobin && below1("NUM_TEAMS")))
            return refuse(QStringLiteral("NUM_TEAMS"), QStringLiteral("Please enter the number of teams required."), error,
                          -1);
        if (const QString limit = tooMany("NUM_TEAMS", CompSize::Teams); !limit.isEmpty())
            return refuse(QStringLiteral("NUM_TEAMS"), limit, error, -1);
        if (roundRobin && noRounds())
            return refuse(QStringLiteral("NUM_ROUNDS"), QStringLiteral("Please enter the number of rounds to play."),
                          error, -1);
        // Applied to round robin only, because the rounds of a knockout come from its template and
        // cannot be typed.
        if (const QString limit = tooMany("NUM_ROUNDS", CompSize::Rounds); roundRobin && !limit.isEmpty())
            return refuse(QStringLiteral("NUM_ROUNDS"), limit, error, -1);
        if (noneOrZero("FIXTURE_ID"))
            return refuse(QStringLiteral("FIXTURE_ID"), templateMessage, error, -1);
        if (roundRobin) {
            if (below1("NUMGROUPS"))
                return refuse(QStringLiteral("NUMGROUPS"),
                              QStringLiteral("Please enter the number of pools for this competition."), error, -1);
            if (const QString limit = tooMany("NUMGROUPS", CompSize::Pools); !limit.isEmpty())
                return refuse(QStringLiteral("NUMGROUPS"), limit, error, -1);
            if (blank("TEAMSPERGROUP") || below1("TEAMSPERGROUP"))
                return refuse(QStringLiteral("TEAMSPERGROUP"),
                              QStringLiteral("Please enter the number of  teams per pool in this competition."), error,
                              -1);
            if (noRounds())
                return refuse(QStringLiteral("NUM_ROUNDS"),
                              QStringLiteral("You must enter the rounds per pool for this competition."), error, -1);
            // Only a missing number is refused; a 0 passes here and leads to the question below if
            // there are pools.
            if (blank("TEAMSTOPROGRESS"))
                return refuse(QStringLiteral("TEAMSTOPROGRESS"),
                              QStringLiteral("Please enter the teams to progress for this competition."), error, -1);
            const int progress = intValue(QStringLiteral("TEAMSTOPROGRESS"));
            const int pools = intValue(QStringLiteral("NUMGROUPS"));
            // Catches a number entered per pool where the total is wanted: 2 from 4 pools asks for
            // confirmation, 8 from 4 does not. It may be intended, so the user can confirm it.
            if (progress < pools
                && !dialogs().confirm(ApplyTerminology(QStringLiteral("The number to progress should be the total "
                                                                      "number. You have %1 to progress from %2 "
                                                                      "group(s). Is this correct?"))
                                          .arg(progress)
                                          .arg(pools),
                                      Icon::Warning))
                return QStringLiteral(" ");
        }
        // Opening the selected level once more saves the level row that is still being edited,
        // because OpenLevel does that before it reads.
        if (cbLevelSelector->currentIndex() >= 0 && gbIntermediate->isVisible())
            OpenLevel(cbLevelSelector->currentIndex() + 1);
        break;
    }
    default: break;
    }
    return {};
}

// Makes the given level the one being edited, creating its row when there is none. The level left
// behind is saved first.
void TWizardComp::OpenLevel(int levelNo)
{
    RunCommand(QStringLiteral("updating competition level data"), [&] {
        // Must come before the parameters change, as the pending edits belong to the old level. If
        // saving fails, the old level stays open with what was typed.
        if (levels_.isOpen() && levels_.state() != db::DataSetState::Browse)
            if (!SaveDataSet(levels_, QStringLiteral("updating competition level data"), true))
                return;
        levels_.setParam(QStringLiteral("CompID"), CompID);
        levels_.setParam(QStringLiteral("LevelNo"), levelNo);
        OpenDataSet(levels_);
        // A level opened for the first time gets a row of zeros, which is saved and read back, so
        // that new and existing levels go on in the same way from here.
        if (levels_.isEmpty()) {
            levels_.append();
            levels_.setValue(QStringLiteral("COMPID"), CompID);
            levels_.setValue(QStringLiteral("LEVELNO"), levelNo);
            levels_.setValue(QStringLiteral("NUMGROUPS"), 0);
            levels_.setValue(QStringLiteral("TEAMSTOPROGRESS"), 0);
            levels_.setValue(QStringLiteral("NUMTEAMS"), 0);
            if (!SaveDataSet(levels_, QStringLiteral("updating competition level data"), true))
                return;
            OpenDataSet(levels_);
        }
        // Without edit mode submitEditors would pass over the level's editors and their values
        // would be lost.
        if (!levels_.isEmpty())
            levels_.edit();
    });
}

// --- statistics ------------------------------------------------------------------------------

void TWizardComp::ActivateAllStats()
{
    if (!submitEditors())
        return;
    const int sport = intValue(QStringLiteral("SPORT_ID"));
    // Counts only while the vote selector is visible, with its first entry chosen. Being hidden,
    // it would still report an index.
    const bool secureVotes = cbVoteStyle->isVisible() && cbVoteStyle->currentIndex() == 0 && oneOf(sport, {1, 5, 6, 20});
    // Runs in the transaction that RunAction supplies and not in tr_, so rolling back the wizard's
    // own edits does not undo it. The vote statistics are removed after all have been set up; in
    // the reverse order they would come back.
    if (!RunAction(QStringLiteral("activating statistics"), conn_, [&](db::Transaction &tr) {
            InitActiveStats(tr, CompID, sport, lang_);
            if (secureVotes)
                RemoveVoteStats(tr, CompID, sport);
        }))
        return;
    dialogs().message(ApplyTerminology(secureVotes
                                           ? QStringLiteral("All stats for this competition except for votes are now active.")
                                           : QStringLiteral("All stats for this competition are now active.")));
}

// Saves the competition as it stands and applies the chosen profile to it. The row is then
// committed before the wizard is finished, which is one reason why cancelling has to delete the
// competition and cannot rely on a rollback alone.
void TWizardComp::ActivateStatsProfile(bool ask)
{
    if (comp_.isNull(QStringLiteral("STATPROFILEID")))
        return;
    if (ask && !dialogs().confirm(ApplyTerminology(QStringLiteral("This will activate all statistics in this profile "
                                                                  "for the competition,do you wish to proceed?"))))
        return;
    if (!submitEditors())
        return;
    const int profile = intValue(QStringLiteral("STATPROFILEID"));
    // The row and the profile's statistics are saved as one action, then the
    // row is read again for the rest of the wizard.
    QString step = QStringLiteral("updating competition data");
    const bool applied = RunCommand(step, [&] {
        // Hand-built: the wizard's own transaction, which its data sets share.
        db::TransactionGuard action(tr_);
        NamingFailures(step, [&] { comp_.post(); });
        // Updated as the work goes on, so that a failure is reported under the step in which it
        // happened and readAgainKeepingEntries gets the same wording.
        step = QStringLiteral("applying the statistics profile");
        NamingFailures(step, [&] {
            ApplyStatProfileToComp(tr_, profile, CompID, Globals().ClientID);
            action.commit();
        });
    });
    if (!applied) {
        // Rolled back by the guard; the wizard keeps what was entered.
        readAgainKeepingEntries(step);
        return;
    }
    // The commit ended the transaction that the data sets work in. It is started again and the row
    // reopened for editing, or the remaining pages would have nothing to write to.
    tr_.start();
    comp_.open();
    if (!comp_.isEmpty())
        comp_.edit();
    dialogs().message(ApplyTerminology(QStringLiteral("Stats Profile has been applied to this competition. Use the stats "
                                                      "icons to make any modifications to each of the 5 stats areas.")));
}

// --- Finish and Cancel ----------------------------------------------------------------------

bool TWizardComp::finishWizard()
{
    // Yes and No both create the competition and differ only in whether it is opened for editing
    // afterwards. Cancel returns to the wizard with nothing saved.
    const ui::Button answer = dialogs().askYesNoCancel(
        ApplyTerminology(QStringLiteral("The competition is about to be created. Do you wish to edit it when created?")),
        Icon::Question);
    if (answer == ui::Button::Cancel)
        return false;
    EditAfterCreate = answer == ui::Button::Yes;
    // Taken before saving, while the row is certain to be open. For a copy, duplicate() replaces
    // it with the style of the competition that was copied.
    ResultCompStyle = compStyle();
    const bool done = duplicating() ? duplicate() : saveNewCompetition();
    if (!done) {
        EditAfterCreate = false;
        return false;
    }
    // From here on the competition is complete; left set, the flag would make reject() offer to
    // delete it.
    Unfinished = false;
    return true;
}

bool TWizardComp::saveNewCompetition()
{
    // The row, its level and its groups: one transaction.
    teamsReaction_ = false;
    bool created = false;
    // Two results are kept. A level that cannot be saved has shown its own message and returns
    // normally, so failed stays false and only created tells that nothing was committed. failed is
    // for errors that ended the command.
    const bool failed = !RunCommand(QStringLiteral("updating competition data"), [&] {
        // Hand-built: the wizard's own transaction, which its data sets share.
        // The level is written in the same action as the row.
        db::TransactionGuard action(tr_);
        if (levels_.isOpen() && levels_.state() != db::DataSetState::Browse &&
            !SaveDataSet(levels_, QStringLiteral("updating competition level data"), true))
            return;  // shown
        comp_.post();
        // The groups belong to the competition, so they are created after its row has been posted
        // and before the commit, which makes all of it permanent at once.
        CreateCompGroups(tr_, CompID, ApplyTerminology(QStringLiteral("Normal Season")),
                         ApplyTerminology(QStringLiteral("Pool")));
        action.commit();
        created = true;
    });
    // Put back after a failure too, since the wizard then stays open and the template lists must
    // follow the number of teams again.
    teamsReaction_ = true;
    // Rolled back by the guard: the wizard stays open with what was entered.
    if (failed)
        readAgainKeepingEntries(QStringLiteral("updating competition data"));
    return created;
}

void TWizardComp::readAgainKeepingEntries(const QString &step)
{
    // The entries are written back field by field into the reread row. Reactions are held off
    // meanwhile, or the rules would recalculate fields such as NUM_TEAMS over what the user had
    // entered.
    ++reacting_;
    RunCommand(EveryFailureIn(step), [&] { ReadAgainKeepingValues(comp_); });
    --reacting_;
}

bool TWizardComp::duplicate()
{
    const QModelIndex current = gridOthers->selectionModel()->currentIndex();
    if (!current.isValid())
        return false;
    // The grid's model shows others_ row by row, so the row number of the selection serves
    // directly to read the key there.
    const int source = others_.value(current.row(), others_.fieldIndex(QStringLiteral("COMP_ID"))).toInt();
    TDuplicateOptions options;
    options.duplicateTeams = cbDuplicateTeams->isChecked();
    options.duplicateRoundDates = cbDuplicateRoundDates->isChecked();
    // The selector counts from 0, the modes from 1: "same team names" is mode 1 and the season
    // rollover is mode 2.
    options.teamMode = cbTeamDuplication->currentIndex() == 1 ? 2 : 1;
    options.duplicateRegisteredPlayers = cbDuplicatePlayers->isChecked();
    // The wizard's own edits are dropped: the copy overwrites the row.
    comp_.changed = nullptr;
    // DuplicateComp works on the connection and writes to this same competition, so the wizard's
    // transaction lets go of the row first.
    comp_.close();
    if (tr_.isActive())
        tr_.rollback();
    if (!RunCommand(EveryFailureIn(QStringLiteral("duplicating competition")), [&] {
            DuplicateComp(conn_, source, options, CompID, ApplyTerminology(QStringLiteral("Copy of %s")));
        })) {
        // The wizard stays open after a failed copy and needs its row again: read, put into edit
        // mode, and only then given back the change handler, so that reading does not set off the
        // rules.
        RefreshDataSet(comp_, true);
        if (!comp_.isEmpty())
            comp_.edit();
        comp_.changed = [this](const db::DataSetChange &c) {
            if (c.kind == db::DataSetChange::FieldChanged && c.field >= 0 && c.field < comp_.fieldCount())
                fieldChanged(comp_.field(c.field).name.toUpper());
        };
        return false;
    }
    // Read from the database because comp_ is closed at this point and compStyle() would answer 0.
    ResultCompStyle = CompStyleOf(conn_, CompID);
    dialogs().message(ApplyTerminology(DuplicationMessage(options)), Icon::Information);
    return true;
}

// The competition's row exists before the wizard opens, so giving up has to remove it and not just
// drop the edits. Answering no keeps the wizard open.
void TWizardComp::reject()
{
    if (Unfinished) {
        if (!dialogs().confirm(ApplyTerminology(QStringLiteral("This competition will not be saved, continue?")),
                               Icon::Question))
            return;
        RunCommand(QStringLiteral("deleting competition data"), [&] {
            // The handler is taken off and the transaction ended before the deletion, which runs
            // on the connection and touches the same row.
            comp_.changed = nullptr;
            comp_.close();
            levels_.close();
            if (tr_.isActive())
                tr_.rollback();
            DeleteCompetition(conn_, CompID, false);
        });
        // Cleared so that a second call closes the window without asking or deleting again.
        Unfinished = false;
    }
    WizardBase::reject();
}

bool TWizardComp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The key itself is not looked at. It goes on to the editor, since the event is not marked
        // as handled.
        if (watched == editor(QStringLiteral("LADDER_NAME")))
            LadderNameTyped = true;
        // Enter in the notes acts like the Finish button, provided that button is enabled.
        // Returning true swallows the key, so no line break gets into the notes.
        if (watched == editor(QStringLiteral("FIXTURENOTES"))
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && btnFinish->isEnabled()) {
            finish();
            return true;
        }
    }
    return WizardBase::eventFilter(watched, event);
}

// Runs the wizard and hands back the style and the wish to edit, read before the wizard is
// destroyed. An empty result means that it was cancelled; reject() has then tried to delete the
// competition, so the caller should not go on using compId.
std::optional<TWizardResult> ShowCompetitionWizard(db::Connection &conn, int compId, QWidget *parent)
{
    TWizardComp wizard(conn, compId, parent);
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    return TWizardResult{wizard.ResultCompStyle, wizard.EditAfterCreate};
}

} // namespace pennant::competitions
