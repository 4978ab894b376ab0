/*
 * Runs the full result entry window of one match, from reading the match to the single commit that
 * stores it. OpenMatchEntryForm picks the window by sport, OpenGeneralResultsForm sets the match
 * id and kind, and FormShow then loads the data sets and builds the sport's editors. While the
 * user types, data set subscriptions carry score changes to scoreFieldChanged and
 * matchFieldChanged, which keep the totals and the chosen winner in step. Save submits the
 * editors, asks its questions, and writes everything through the shared transaction tr_;
 * discardAll drops it instead. The Loading and EntryInProgress flags tell the handlers when a
 * change comes from the code and not from the user.
 */
#include "results/forms/GeneralResultsForm.h"
#include "core/MainCommand.h"
#include "results/forms/MatchEntryPages.h"

#include "results/GeneralResultsQueries.h"
#include "results/MatchCommands.h"
#include "results/MatchSave.h"
#include "results/PeriodStats.h"
#include "results/ResultBookkeeping.h"
#include "ladders/StatsModule.h"
#include "results/forms/CricketResultsForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "competitions/forms/VenueListForms.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/RegistrationMoves.h"
#include "fixtures/forms/EditFixturesForm.h"
#include "organisation/forms/TribunalForm.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/EntryTableView.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace pennant::results {

namespace {

// Reads a stored flag by its first letter after trimming, so "T", "true" and "yes" count as set.
// Null and empty text give false, and so does "1", because digits are not looked at.
bool IsTrue(const QVariant &v)
{
    const QString t = v.toString().trimmed().toUpper();
    return t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('Y'));
}

// These sports get a player number column in the line-up and the page of individual matches, and
// their score boxes show matches won beside the finer counts.
bool IsRacquet(int sport)
{
    return sport == 13 || sport == 15 || sport == 16 || sport == 17;
}

// The abbreviations of a line-up player's game roles, comma separated.
QString RolesText(const db::DataSet &roles, const QVariant &player, const QVariant &team)
{
    // A role belongs to a player within a team, so both ids must agree. When the roles query is
    // closed the list stays empty and the cell is blank.
    QStringList abbrevs;
    if (roles.isOpen()) {
        const int pf = roles.fieldIndex(QStringLiteral("PLAYERID"));
        const int tf = roles.fieldIndex(QStringLiteral("TEAMID"));
        const int af = roles.fieldIndex(QStringLiteral("ROLE_ABBREV"));
        for (int i = 0; i < roles.recordCount(); ++i)
            if (roles.value(i, pf) == player && roles.value(i, tf) == team)
                abbrevs << roles.value(i, af).toString().trimmed();
    }
    // The limit equals the width of the calculated ROLES field in openLineup. A long list is
    // simply cut at 30 characters, possibly in the middle of an abbreviation.
    return abbrevs.join(QLatin1Char(',')).left(30);
}

// The line-up grid's model: basketball's made-versus-attempted check,
// minutes shown as "m:ss", and the roles as they are now.
class LineupModel : public ui::DataSetModel
{
public:
    LineupModel(db::DataSet &dataSet, QList<ui::FieldDef> columns, int sportId, QString stat1Hint,
                std::function<QString(int row)> roles, QObject *parent)
        : DataSetModel(dataSet, std::move(columns), parent), sport_(sportId), stat1Hint_(std::move(stat1Hint)),
          roles_(std::move(roles))
    {
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The roles come from the callback and not from the calculated field of the line, so a
        // change in the roles query shows at the next repaint without the line being posted again.
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && roles_ && index.isValid() &&
            def(index.column()).field.toUpper() == QLatin1String("ROLES"))
            return roles_(index.row());
        // The first statistic's cells name the statistic in full.
        if (role == Qt::ToolTipRole && !stat1Hint_.isEmpty() &&
            def(index.column()).field.toUpper() == QLatin1String("STAT1"))
            return stat1Hint_;
        // Only the displayed text is turned into minutes and seconds. The edit role still falls
        // through to the base model below and hands out the stored number.
        if (sport_ == 6 && role == Qt::DisplayRole && def(index.column()).field.toUpper() == QLatin1String("STAT20"))
            return MinutesText(DataSetModel::data(index, Qt::EditRole));
        return DataSetModel::data(index, role);
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The pair check and the minutes text belong to sport 6 alone; other sports and other
        // roles are written without further tests.
        if (sport_ != 6 || role != Qt::EditRole)
            return DataSetModel::setData(index, value, role);
        const QString field = def(index.column()).field.toUpper();
        if (field == QLatin1String("STAT20")) {
            // The user types text but the field stores a number, so the text is parsed first. Text
            // that cannot be read gives an empty optional and the cell is refused.
            const std::optional<double> minutes = ParseMinutesText(value.toString());
            if (!minutes) {
                ui::dialogs().message(MinutesRefusedMessage(value.toString()), ui::Icon::Error);
                return false;  // the value stays
            }
            return DataSetModel::setData(index, *minutes, role);
        }
        // AttemptPairField names the partner of a made or attempted statistic, and gives an empty
        // name for a field that has none. The new value is compared with the partner as stored in
        // the same row.
        const QString other = AttemptPairField(field);
        if (!other.isEmpty()) {
            db::DataSet &ds = dataSet();
            const int f = ds.fieldIndex(other);
            // A partner column that is absent from the data set is passed on as an invalid value,
            // so the rule function decides and no bad index is read.
            const QVariant otherValue = f < 0 ? QVariant() : ds.value(index.row(), f);
            if (MadeExceedsAttempted(field, value, otherValue)) {
                ui::dialogs().message(MadeAboveAttemptedMessage(), ui::Icon::Error);
                return false;
            }
        }
        return DataSetModel::setData(index, value, role);
    }

private:
    int sport_;
    QString stat1Hint_;
    std::function<QString(int)> roles_;
};

// A line whose tick column holds anything but a tick is refused before it is
// written, naming the player and the column (the database would refuse the
// value in its own words).
void RefuseLineWithoutTick(const db::DataSet &d, const ui::DataSetModel &model)
{
    // The index may be -1 when the statement has no such column; the message then speaks of "a
    // player".
    const int playerField = d.fieldIndex(QStringLiteral("PLAYER"));
    for (int c = 0; c < model.columnCount(); ++c) {
        const ui::FieldDef &def = model.def(c);
        const int field = d.fieldIndex(def.field);
        // Text and number columns are skipped, as are model columns without a field in the data
        // set, so only real tick fields are tested.
        if (def.kind != ui::FieldKind::Check || field < 0)
            continue;
        for (int r = 0; r < d.recordCount(); ++r) {
            const QVariant v = d.value(r, field);
            // Null passes, as do T, F, Y and N in either case with blanks around them: " y " is
            // accepted. Anything else stops here, for example "1", "X" or text that is empty but
            // not null.
            const QString t = v.toString().trimmed().toUpper();
            if (v.isNull() || !v.isValid() || t == QLatin1String("T") || t == QLatin1String("F") ||
                t == QLatin1String("Y") || t == QLatin1String("N"))
                continue;
            const QString player = playerField < 0 ? QString() : d.value(r, playerField).toString().trimmed();
            // The first bad cell ends the check, searching column by column and then down the
            // rows. The message uses the column caption, or the field name when the caption is
            // empty.
            throw EPYCException(QStringLiteral("The line of %1 cannot be saved: \"%2\" holds \"%3\", which is no "
                                               "tick. Tick the box or clear it, then save again.")
                                    .arg(player.isEmpty() ? QStringLiteral("a player") : player,
                                         def.caption.isEmpty() ? def.field : def.caption, v.toString()));
        }
    }
}

} // namespace

// The data sets in this list are built on the window's transaction tr_, so what they apply is
// committed or rolled back together. Nothing is read from the database yet: the caller must set
// MatchID and CompetitorKind and then call FormShow.
TGeneralResultsForm::TGeneralResultsForm(db::Connection &connection, QWidget *parent)
    : Form(parent), conn_(connection), tr_(connection, db::TransactionOptions{}),
      FIBMatchesQuery(tr_), FIBTeam1StatsQuery(tr_), FIBTeam2StatsQuery(tr_), FIBGameLineup1Query(tr_),
      FIBGameLineup2Query(tr_), FIBPlayerRolesQuery(tr_), FIBGroundQuery(tr_), FIBFinalsTypeQuery(tr_)
{
    setObjectName(QStringLiteral("GeneralResultsForm"));
    setWindowTitle(QStringLiteral("Full Match Entry"));
    // These hooks let the entry pages open windows of other program parts without knowing them.
    // They capture this window, so they must not be called once it is gone.
    OpenTribunalCase = [this](const TTribunalCase &c) {
        organisation::OpenMatchTribunalCase(conn_, c.tribunalId, c.playerId, c.teamId, c.compId, c.chargeDate,
                                            c.hearingDate, c.result, c.matchId, c.reportedOffence);
    };
    EditTribunalCase = [this](int tribunalId) { organisation::EditSendOffCase(conn_, tribunalId); };
    OpenVenueAdministration = [this] {
        OpenAsMainCommand(MainCommand::VenueAdministrationClick,
                          [this] { competitions::OpenVenueAdministration(conn_, this); });
    };
    OpenFixtureTemplates = [this] { TEditFixturesForm::Execute(conn_, 3, 0, this); };
    EntryInProgress = true;
    // Every data set of the window, in this one place: each is named for
    // support, and what was typed is looked for in all of them (the form
    // foundation's typed-work question at Cancel, Escape and the close box).
    const auto side = [this](int s) {
        // The name is looked up when the wording is needed and not when it is registered, because
        // no match is open during construction. Until then it is empty.
        return FIBMatchesQuery.isOpen() ? FIBMatchesQuery.value(s == 1 ? "TEAM1NAME" : "TEAM2NAME").toString()
                                        : QString();
    };
    const auto words = [](const char *text) { return [text] { return QString::fromLatin1(text); }; };
    // Builds a phrase whose %1 becomes the side's team name at the moment of asking, for example
    // "the team statistics of" followed by the name held in TEAM1NAME.
    const auto ofSide = [side](const char *text, int s) {
        return [text, s, side] { return QString::fromLatin1(text).arg(side(s)); };
    };
    registerTypedData(QStringLiteral("FIBMatchesQuery"), FIBMatchesQuery, words("the match's scores and details"));
    registerTypedData(QStringLiteral("FIBTeam1StatsQuery"), FIBTeam1StatsQuery, ofSide("the team statistics of %1", 1));
    registerTypedData(QStringLiteral("FIBTeam2StatsQuery"), FIBTeam2StatsQuery, ofSide("the team statistics of %1", 2));
    registerTypedData(QStringLiteral("FIBGameLineup1Query"), FIBGameLineup1Query,
        ofSide("the line-up and player statistics of %1", 1));
    registerTypedData(QStringLiteral("FIBGameLineup2Query"), FIBGameLineup2Query,
        ofSide("the line-up and player statistics of %1", 2));
    registerTypedData(QStringLiteral("FIBPlayerRolesQuery"), FIBPlayerRolesQuery, words("the players' roles"));
    registerTypedData(QStringLiteral("FIBBowls1Query"), FIBBowls1Query, ofSide("the rink scores of %1", 1));
    registerTypedData(QStringLiteral("FIBBowls2Query"), FIBBowls2Query, ofSide("the rink scores of %1", 2));
    registerTypedData(QStringLiteral("FIBPlayerMatchQuery"), FIBPlayerMatchQuery, words("the individual games"));
    registerTypedData(QStringLiteral("FIBCompQuery"), FIBCompQuery, words("the competition's game template and match duration"));
    registerTypedData(QStringLiteral("FIBPlayerQuery"), FIBPlayerQuery, ofSide("the registered players of %1", 1));
    registerTypedData(QStringLiteral("FIBPlayerQuery2"), FIBPlayerQuery2, ofSide("the registered players of %1", 2));
    registerTypedData(QStringLiteral("FIBMatchFixtureQuery"), FIBMatchFixtureQuery, words("the game templates"));
    registerTypedData(QStringLiteral("FIBGroundQuery"), FIBGroundQuery, words("the venues"));
    registerTypedData(QStringLiteral("FIBFinalsTypeQuery"), FIBFinalsTypeQuery, words("the match types"));
    // The question's Yes is OK (a save that completes closes the window).
    setTypedWorkSave([this] { return Save() && !isVisible(); });
    // With cached updates a posted row stays in memory until applyUpdates. Save depends on this to
    // write all sets in a fixed order, and discardAll to drop posted rows that were never applied.
    for (db::DataSet *d : {&FIBMatchesQuery, &FIBTeam1StatsQuery, &FIBTeam2StatsQuery, &FIBGameLineup1Query,
                           &FIBGameLineup2Query})
        d->setCachedUpdates(true);
    // Only the statements are set here. FormShow refreshes the venues at each opening, while the
    // match types are opened once and then kept.
    FIBGroundQuery.setSelectSql(MatchGroundsStatement());
    FIBFinalsTypeQuery.setSelectSql(FinalsTypesStatement());
    // buildPages creates the tab widget and its pages, so it has to run before the calls that put
    // further content on them.
    buildPages();
    buildPlayerPages();
    buildRinkPages();
}

TGeneralResultsForm::~TGeneralResultsForm()
{
    // The header hint filters call back into this window: they go before the
    // grids, whose own destruction still sends events to their viewports.
    for (QTableView *grid : {teamGrid_[0], teamGrid_[1], lineupGrid_[0], lineupGrid_[1]}) {
        if (grid)
            qDeleteAll(grid->findChildren<QObject *>(QStringLiteral("headerHintFilter"), Qt::FindDirectChildrenOnly));
    }
    // The subscription callbacks use this window and its data sets. They are released in the
    // destructor body, while the members still exist, so that closing the data sets afterwards
    // cannot call back into a half-destroyed window.
    for (auto &s : subs_)
        s.reset();
}

// Walks from the focused widget up to the window and swallows Enter as soon as it meets an item
// view. Starting at the focus widget also covers a cell editor inside a grid. Other keys, and
// Enter outside grids, take the normal path to the default button.
void TGeneralResultsForm::keyPressEvent(QKeyEvent *event)
{
    // An Enter a grid left over (the grid had nothing to do with it) is not
    // the OK button's: the save and its questions start only from OK itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget())
            if (qobject_cast<QAbstractItemView *>(w)) {
                event->accept();
                return;
            }
    Form::keyPressEvent(event);
}

void TGeneralResultsForm::buildPages()
{
    // This layout holds two things from top to bottom: the tabs and the row of buttons, which is
    // added at the very end of this method.
    auto *layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    // Every tab stays in sight and can be clicked: long captions (the sides'
    // names) are shortened to fit rather than scrolled out of the bar, whose
    // scrolling loses its way past hidden tabs.
    pages_->setUsesScrollButtons(false);
    pages_->setElideMode(Qt::ElideRight);
    layout->addWidget(pages_);
    // The position in this array is the page number used with page_ and the page constants, so a
    // new caption must go in together with its constant. Two captions read "Match" because lawn
    // bowls has a page of its own; FormShow shows one or the other, not both.
    const char *captions[12] = {"Match", "Match", "Teams", "Players1", "Players2", "Individual Matches",
                                "Team Match Reports", "Match Details", "Votes", "Match Officials", "Team Officials",
                                "Game Log"};
    for (int i = 0; i < 12; ++i) {
        page_[i] = new QWidget;
        page_[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i));
        pages_->addTab(page_[i], QString::fromLatin1(captions[i]));
    }
    // The pages other parts of the program fill stay hidden until they are built.
    for (int i : {IndividualPage, VotesPage, OfficialsPage, TeamOfficialsPage, GameLogPage})
        pages_->setTabVisible(i, false);

    // Teams: each side's team statistics grid; the highlight editors follow at the opening.
    auto *teams = new QVBoxLayout(page_[TeamsPage]);
    // Arrays count the sides from 0, while object names and most methods count them from 1, hence
    // the s + 1 here and the side - 1 elsewhere.
    for (int s = 0; s < 2; ++s) {
        // Each grid under the name of its team (set at the opening).
        teamLabel_[s] = new QLabel(page_[TeamsPage]);
        teamLabel_[s]->setObjectName(QStringLiteral("lblTeam%1Stats").arg(s + 1));
        QFont bold = teamLabel_[s]->font();
        bold.setBold(true);
        teamLabel_[s]->setFont(bold);
        teams->addWidget(teamLabel_[s]);
        teamGrid_[s] = new ui::EntryTableView(page_[TeamsPage]);
        teamGrid_[s]->setObjectName(QStringLiteral("cxTeam%1StatsGrid").arg(s + 1));
        teamLabel_[s]->setBuddy(teamGrid_[s]);
        teams->addWidget(teamGrid_[s], 1);  // each side half the page
    }
    // Players1 / Players2: the side's line-up with the players' statistics.
    for (int s = 0; s < 2; ++s) {
        // Adding s to the first page number works only as long as the two player pages stand next
        // to each other in the page order.
        auto *l = new QVBoxLayout(page_[Players1Page + s]);
        playersLabel_[s] = new QLabel(page_[Players1Page + s]);
        lineupGrid_[s] = new ui::EntryTableView(page_[Players1Page + s]);
        lineupGrid_[s]->setObjectName(QStringLiteral("cxTeamPlayerGrid%1").arg(s + 1));
        l->addWidget(playersLabel_[s]);
        l->addWidget(lineupGrid_[s]);
    }
    // Lawn bowls: set scores or rinks of each side, the result and the washout.
    auto *bowls = new QVBoxLayout(page_[BowlsPage]);
    auto *bowlsSides = new QHBoxLayout;
    for (int s = 0; s < 2; ++s) {
        // Both groups are built for each side because the score style is not known before a match
        // is read. FormShow later shows either the sets or the rinks.
        bowlsSets_[s] = new QGroupBox(QStringLiteral("Sets"), page_[BowlsPage]);
        // The layout installs itself on the group box. buildBowlsSets adds its panel through
        // layout(), which would be null without this line.
        new QHBoxLayout(bowlsSets_[s]);
        bowlsRinks_[s] = new QGroupBox(QStringLiteral("Rinks"), page_[BowlsPage]);
        auto *rl = new QVBoxLayout(bowlsRinks_[s]);
        rl->addWidget(new QLabel(QStringLiteral("Agg:"), bowlsRinks_[s]));
        bowlsSides->addWidget(bowlsSets_[s]);
        bowlsSides->addWidget(bowlsRinks_[s]);
    }
    bowls->addLayout(bowlsSides);
    auto *bowlsResult = new QGroupBox(QStringLiteral("Match Result"), page_[BowlsPage]);
    auto *brl = new QHBoxLayout(bowlsResult);
    // The button ids 0, 1 and 2 stand for first team, second team and draw. resultChoice and
    // setResultChoice count on the same numbers in both groups.
    bowlsChoice_ = new QButtonGroup(bowlsResult);
    const char *bowlsItems[3] = {"Home Team Winner", "Away Team Winner", "Match Drawn"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(bowlsItems[i]), bowlsResult);
        bowlsChoice_->addButton(b, i);
        brl->addWidget(b);
    }
    // Starting on the draw means one button is checked from the outset. FormShow moves the mark
    // only for a match already flagged as played.
    bowlsChoice_->button(2)->setChecked(true);
    bowls->addWidget(bowlsResult);
    bowlsWashout_ = new QCheckBox(QStringLiteral("Washout"), page_[BowlsPage]);
    bowls->addWidget(bowlsWashout_);
    // The clicked signal comes from the user, not from setChecked, so restoring a stored washout
    // in FormShow does not overwrite the scores with the washout settings.
    connect(bowlsWashout_, &QCheckBox::clicked, this, [this](bool on) { washoutClicked(on); });

    // Match: the result choice, washout, bonus and penalty points below the score groups.
    auto *l0 = new QVBoxLayout(page_[MatchPage]);
    compLabel_ = new QLabel(page_[MatchPage]);
    seasonLabel_ = new QLabel(page_[MatchPage]);
    matchTypeLabel_ = new QLabel(page_[MatchPage]);
    // This row is item 0 of the page. The later panels are inserted at position 1 and thus land
    // directly beneath it.
    auto *top = new QHBoxLayout;
    top->addWidget(compLabel_);
    top->addWidget(seasonLabel_);
    top->addWidget(matchTypeLabel_);
    l0->addLayout(top);
    auto *result = new QGroupBox(QStringLiteral("Match Result"), page_[MatchPage]);
    auto *rl0 = new QHBoxLayout(result);
    choice_ = new QButtonGroup(result);
    const char *items[3] = {"Team 1 is the winner", "Team 2 is the winner", "Match Drawn"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(items[i]), result);
        choice_->addButton(b, i);
        rl0->addWidget(b);
    }
    choice_->button(2)->setChecked(true);
    // idClicked is not sent when code checks a button, so setResultChoice cannot start this
    // handler. The user's click matters only for a forfeit, whose scores depend on the chosen
    // winner.
    connect(choice_, &QButtonGroup::idClicked, this, [this](int) {
        if (!Loading && SportID != 3)
            ApplyForfeitScores();
    });
    l0->addWidget(result);
    washout_ = new QCheckBox(QStringLiteral("Washout"), page_[MatchPage]);
    l0->addWidget(washout_);
    connect(washout_, &QCheckBox::clicked, this, [this](bool on) { washoutClicked(on); });
    bonusGroup_ = new QGroupBox(QStringLiteral("Bonus Points"), page_[MatchPage]);
    // An empty layout is enough for now; buildMatchControls fetches it with layout() and adds the
    // editors. The same holds for the penalty group and for the report and detail pages.
    new QHBoxLayout(bonusGroup_);
    penaltyGroup_ = new QGroupBox(QStringLiteral("Penalty Points"), page_[MatchPage]);
    new QHBoxLayout(penaltyGroup_);
    l0->addWidget(bonusGroup_);
    l0->addWidget(penaltyGroup_);
    new QVBoxLayout(page_[ReportsPage]);
    new QVBoxLayout(page_[DetailsPage]);

    auto *buttons = new QHBoxLayout;
    undo_ = new QPushButton(QStringLiteral("Undo"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    help_ = new QPushButton(QStringLiteral("Help"), this);
    // As the default button OK is pressed by Enter, which is why keyPressEvent holds back an Enter
    // that comes from a grid.
    ok_->setDefault(true);
    buttons->addWidget(undo_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelEntry(); });
    connect(undo_, &QPushButton::clicked, this, [this] { Undo(false); });
    connect(help_, &QPushButton::clicked, this, [this] { showHelp(); });
}

// Tab visibility also serves as state: Save writes the individual games only while their tab is
// shown.
bool TGeneralResultsForm::pageVisible(int page) const
{
    return pages_->isTabVisible(page);
}

// Both teams' statistics use the same field names, so the data set tells the sides apart. The
// match row holds fields of both sides, and there the "side" property set by the builders decides.
// The result is null when the sport has no such editor, which callers must test.
QWidget *TGeneralResultsForm::scoreEditor(int side, const QString &field) const
{
    for (const auto &f : scoreFields_)
        if (&f->model()->dataSet() == (side == 1 ? &FIBTeam1StatsQuery : &FIBTeam2StatsQuery) ||
            &f->model()->dataSet() == &FIBMatchesQuery)
            if (QWidget *w = f->editor(field); w && w->property("side").toInt() == side)
                return w;
    return nullptr;
}

// Finds the label through its editor's "side" property, so an editor that was not tagged when it
// was built has no label here either.
QLabel *TGeneralResultsForm::scoreLabel(int side, const QString &field) const
{
    for (const auto &f : scoreFields_)
        if (QWidget *w = f->editor(field); w && w->property("side").toInt() == side)
            return f->label(field);
    return nullptr;
}

// Lawn bowls has its own group of buttons. Whatever is neither 0 nor 1 counts as a draw, including
// -1 for no checked button and a group that does not exist.
MatchChoice TGeneralResultsForm::resultChoice() const
{
    QButtonGroup *g = SportID == 3 ? bowlsChoice_ : choice_;
    const int id = g ? g->checkedId() : 2;
    return id == 0 ? MatchChoice::Team1 : id == 1 ? MatchChoice::Team2 : MatchChoice::Draw;
}

// Sets both groups, so the caller need not know which page is in use. The enum value is used as
// the button id, so its numbering must stay the same as the ids given in buildPages.
void TGeneralResultsForm::setResultChoice(MatchChoice choice)
{
    for (QButtonGroup *g : {choice_, bowlsChoice_})
        if (g && g->button(int(choice)))
            g->button(int(choice))->setChecked(true);
}

// ------------------------------------------------------------------ opening

void TGeneralResultsForm::openMatch()
{
    // FormShow can run a second time on the same window, so the old rows are closed before the
    // statement and parameter change.
    FIBMatchesQuery.close();
    FIBMatchesQuery.setSelectSql(MatchEntryStatement(CompetitorKind, Globals().InterfaceLanguage));
    // The key tells the data set which MATCHES row an update belongs to. The statement also
    // returns competition settings such as COMPSTYLE, and FormShow reads these from the same
    // record.
    FIBMatchesQuery.setUpdateTable(QStringLiteral("MATCHES"), {QStringLiteral("MATCH_ID")});
    FIBMatchesQuery.setUpdateMode(db::UpdateMode::Edit);
    FIBMatchesQuery.setParam(QStringLiteral("MatchID"), MatchID);
    FIBMatchesQuery.open();
    // Everything after this reads the current record, so a missing match must end the opening
    // here. The exception travels through FormShow to the command that opened the window.
    if (FIBMatchesQuery.isEmpty())
        throw EPYCException(QStringLiteral("Match %1 does not exist.").arg(MatchID));
}

void TGeneralResultsForm::openTeamStats(int side)
{
    // Needs MatchID and the team ids, which FormShow takes from the match row beforehand.
    db::DataSet &d = teamStats(side);
    const int team = side == 1 ? Team1ID : Team2ID;
    d.close();
    d.setSelectSql(TeamStatPeriodSql());
    // A team has one row for each period, so the period number is part of the key. Period 0 is the
    // row of totals that the score editors work on.
    d.setUpdateTable(QStringLiteral("TEAMSTAT"), {QStringLiteral("MATCHID"), QStringLiteral("TEAMID"),
                                                  QStringLiteral("PERIODNO")});
    d.setParam(QStringLiteral("MatchID"), MatchID);
    d.setParam(QStringLiteral("TeamID"), team);
    // Formulas are worked out again on each post and may use the other side's figures, which is
    // why the opposite data set is passed along.
    d.beforePost = [this, side](db::DataSet &row) {
        ApplyStatFormulas(row, teamColumns_, TeamFormulaVariables(SportID, useSuperGoals_, superGoalPts_),
                          &teamStats(side == 1 ? 2 : 1));
    };
    d.open();
    // The score code reads and writes the current record. On return the set must therefore stand
    // on period 0, both when the row is found and when it has just been added.
    if (!d.locate(QStringLiteral("PERIODNO"), 0)) {
        // The total row of a match without team statistics; stored with the save.
        d.append();
        // The three key fields are filled by hand, because an appended row is not tied to the
        // query's parameters.
        d.setValue(QStringLiteral("MATCHID"), MatchID);
        d.setValue(QStringLiteral("TEAMID"), team);
        d.setValue(QStringLiteral("PERIODNO"), 0);
        d.post();
        d.locate(QStringLiteral("PERIODNO"), 0);
    }
}

void TGeneralResultsForm::SetupTeamStatColumns(int side)
{
    // The period description takes column 0, so statistic i stands in column i + 1. The header
    // hints below use that shift.
    QList<ui::FieldDef> defs{ui::FieldDef(QStringLiteral("PERIODDESC"), QStringLiteral("Period"),
                                          ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly)};
    for (const TStatColumn &c : teamColumns_) {
        // A calculated field would be overwritten by its formula at the next post, so typing into
        // it is not allowed. In sport 6 STAT20 is closed here as well, although it can be typed in
        // the line-up.
        const bool readOnly = c.calculated || (SportID == 6 && c.field == QLatin1String("STAT20"));
        defs << ui::FieldDef(c.field, c.caption, ui::FieldKind::Number, {}, -1,
                             readOnly ? ui::ReadOnlyRule::ReadOnly : ui::ReadOnlyRule::Editable);
    }
    teamModel_[side - 1] = std::make_unique<ui::DataSetModel>(teamStats(side), defs);
    teamGrid_[side - 1]->setModel(teamModel_[side - 1].get());
    // With a single row there is just the total and no period to tell apart, so the column is
    // hidden. This reads the record count and therefore needs the data set to be open already.
    teamGrid_[side - 1]->setColumnHidden(0, teamStats(side).recordCount() == 1);
    for (int i = 0; i < teamColumns_.size(); ++i)
        teamModel_[side - 1]->setHeaderData(i + 1, Qt::Horizontal, teamColumns_[i].hint, Qt::ToolTipRole);
}

void TGeneralResultsForm::openLineup(int side)
{
    // FormShow calls this for both sides and for either kind of competitor. SetupLineupColumns
    // must follow, since it builds the grid's model on the opened set.
    db::DataSet &d = lineup(side);
    const int team = side == 1 ? Team1ID : Team2ID;
    d.close();
    d.setSelectSql(LineupStatement());
    // The team belongs to the key beside the player, so the same player id under two teams in one
    // match stays two separate lines.
    d.setUpdateTable(QStringLiteral("GAMEPLAYERS"),
                     {QStringLiteral("MATCHID"), QStringLiteral("PLAYERID"), QStringLiteral("TEAMID")});
    d.setParam(QStringLiteral("TeamID"), team);
    d.setParam(QStringLiteral("Matchid"), MatchID);
    // The field is declared 30 characters wide, the same limit that RolesText cuts to. It is left
    // empty when the competition does not use player positions.
    d.setCalculatedFields({QStringLiteral("ROLES")}, [this](db::CalcRow &r) {
        r.setValue(QStringLiteral("ROLES"),
                   usePlayerPosn_ ? RolesText(FIBPlayerRolesQuery, r.value(QStringLiteral("PLAYERID")),
                                              r.value(QStringLiteral("TEAMID")))
                                  : QString());
    }, db::FieldType::VarChar, 30);
    d.beforePost = [this](db::DataSet &row) {
        // Notes team and player of each posted line for later use in the save. A set is used, so a
        // player posted several times is held once; the ids 0 and -999 are left out.
        if (const int player = row.value(QStringLiteral("PLAYERID")).toInt(); player != 0 && player != -999)
            seasonFlags_.insert(qMakePair(row.value(QStringLiteral("TEAMID")).toInt(), player));
        ApplyStatFormulas(row, lineupColumns_, {});
    };
    // The player is noted before the line disappears, because applyAll still has to delete that
    // player's roles. The list outlives a failed save, so the next attempt removes them again.
    d.beforeDelete = [this, team](db::DataSet &row) {
        const int player = row.value(QStringLiteral("PLAYERID")).toInt();
        removedPlayers_ << qMakePair(team, player);
    };
    d.open();
}

void TGeneralResultsForm::SetupLineupColumns(int side)
{
    // The name can be chosen on a new line only. On an existing line the player is part of the key
    // and of the statistics already entered.
    QList<ui::FieldDef> defs{ui::FieldDef(QStringLiteral("PLAYER"), QStringLiteral("Player"), ui::FieldKind::Text,
                                          {}, -1, ui::ReadOnlyRule::EditableOnInsert)};
    QStringList hidden;
    if (IsRacquet(SportID))
        defs << ui::FieldDef(QStringLiteral("PLAYNO"), QStringLiteral("No"));
    for (const TStatColumn &c : lineupColumns_) {
        // The number column was already placed right behind the player for these sports; without
        // the skip it would appear twice.
        if (c.field == QLatin1String("PLAYNO") && IsRacquet(SportID))
            continue;
        // Without a tick box the kind is left to the field itself. The decimals come from the
        // column settings of the competition.
        defs << ui::FieldDef(c.field, c.caption, c.checkBox ? ui::FieldKind::Check : ui::FieldKind::Auto, {},
                             c.decimals, c.calculated ? ui::ReadOnlyRule::ReadOnly : ui::ReadOnlyRule::Editable);
        if (c.calculated && !ShowCalculatedFields)
            hidden << c.field;  // shown only with "Show Calculated Fields"; still worked out on post
    }
    defs << ui::FieldDef(QStringLiteral("ROLES"), QStringLiteral("Roles"), ui::FieldKind::Text, {}, -1,
                         ui::ReadOnlyRule::ReadOnly)
         << ui::FieldDef(QStringLiteral("STARTED"), QStringLiteral("Started"), ui::FieldKind::Check)
         << ui::FieldDef(QStringLiteral("PAYMENT"), QStringLiteral("Game Pay"), ui::FieldKind::Number, {}, 2);
    QString stat1Hint;
    for (const TStatColumn &c : lineupColumns_)
        if (side == 1 && c.field == QLatin1String("STAT1"))
            stat1Hint = c.hint;
    // The grid may ask for a row that is no longer there, for instance while lines are being
    // removed, so the row number is checked before anything is read.
    const auto roles = [this, side](int row) {
        db::DataSet &d = lineup(side);
        if (!usePlayerPosn_ || row < 0 || row >= d.recordCount())
            return QString();
        return RolesText(FIBPlayerRolesQuery, d.value(row, d.fieldIndex(QStringLiteral("PLAYERID"))),
                         d.value(row, d.fieldIndex(QStringLiteral("TEAMID"))));
    };
    // The unique_ptr is the only owner, as no parent is passed. A second FormShow replaces the
    // model, and the connections made below vanish with the old one.
    lineupModel_[side - 1] = std::make_unique<LineupModel>(lineup(side), defs, SportID, stat1Hint, roles, nullptr);
    // The totals follow every line as it is typed, added or taken out.
    ui::DataSetModel *model = lineupModel_[side - 1].get();
    const auto totals = [this, side] { UpdateLineupFooter(side); };
    connect(model, &QAbstractItemModel::dataChanged, this, totals);
    connect(model, &QAbstractItemModel::rowsInserted, this, totals);
    connect(model, &QAbstractItemModel::rowsRemoved, this, totals);
    connect(model, &QAbstractItemModel::modelReset, this, totals);
    // The grid is given the new model before columns are hidden, because the column numbers refer
    // to that model and follow the order of defs.
    QTableView *grid = lineupGrid_[side - 1];
    grid->setModel(model);
    followLineupGrid(side);
    for (int c = 0; c < defs.size(); ++c)
        grid->setColumnHidden(c, hidden.contains(defs[c].field) ||
                                     (defs[c].field == QLatin1String("ROLES") && !usePlayerPosn_));
    // For this client basketball gets an extra line for the team. It is added before the player
    // count and the totals are shown, so both are worked out with the line in place.
    if (SportID == 6 && Globals().ClientID == QLatin1String("0003"))
        AddTeamLineupRow(side);
    playersLabel_[side - 1]->setText(QStringLiteral("Current Match Players :%1").arg(CountMatchPlayers(side)));
    UpdateLineupFooter(side);
}

void TGeneralResultsForm::buildScoreLayout()
{
    // The bindings go first because their editors live inside scoreArea_, which is deleted next.
    // The batting order group is a child of the same area, so its pointer is cleared to avoid a
    // dangling use in Save.
    scoreFields_.clear();
    delete scoreArea_;
    battingOrder_ = nullptr;
    scoreArea_ = new QWidget(page_[MatchPage]);
    auto *grid = new QGridLayout(scoreArea_);
    // FormShow has already put the match fields at position 1, so inserting here pushes them down.
    // The result is the competition line, then the scores, then the match fields.
    static_cast<QVBoxLayout *>(page_[MatchPage]->layout())->insertWidget(1, scoreArea_);
    const QString names[2] = {FIBMatchesQuery.value("TEAM1NAME").toString(),
                              FIBMatchesQuery.value("TEAM2NAME").toString()};
    for (int side = 1; side <= 2; ++side) {
        db::DataSet &stats = teamStats(side);
        // Two lists are needed because the values live in two places: statDefs is bound to the
        // side's row of totals, matchDefs to the match row.
        QList<ui::FieldDef> statDefs;
        QString scoreCaption = QStringLiteral("Score");
        bool scoreShown = true;
        QList<ui::FieldDef> matchDefs;
        // Goals, behinds and set points are whole numbers, as the quick entry takes them.
        bool wholeStats = false;
        switch (SportID) {
        case 1:
            statDefs = {{"STAT7", "Goals", ui::FieldKind::Number}, {"STAT8", "Behinds", ui::FieldKind::Number},
                        {"STAT16", "Super Goals", ui::FieldKind::Number}};
            wholeStats = true;
            break;
        case 14:
            statDefs = {{"STAT3", "Goals", ui::FieldKind::Number}, {"STAT4", "Points", ui::FieldKind::Number}};
            break;
        case 10:
        case 22:
            // The first half is a team statistic and the final score belongs to the match. The
            // general score editor is switched off so that the same field does not get two
            // editors.
            statDefs = {{"STAT1", "1st Half", ui::FieldKind::Number}};
            matchDefs = {ui::FieldDef(side == 1 ? "TEAM_1_SCORE" : "TEAM_2_SCORE", "Final", ui::FieldKind::Number)};
            scoreShown = false;
            break;
        case 11:
        case 21:
            // All five sets are created whatever the competition plays; those beyond its number of
            // sets are hidden further down.
            for (int n = 1; n <= 5; ++n)
                statDefs << ui::FieldDef(QStringLiteral("STAT%1").arg(n), QStringLiteral("Set %1").arg(n),
                                         ui::FieldKind::Number);
            wholeStats = true;
            break;
        case 13:
        case 16:
        case 17:
            statDefs = {{"STAT2", "Matches", ui::FieldKind::Number}, {"STAT4", "Games", ui::FieldKind::Number},
                        {"STAT5", "Points", ui::FieldKind::Number}};
            break;
        case 15:
            // The same three fields as in the case above, but the last two carry other captions
            // for this sport.
            statDefs = {{"STAT2", "Matches", ui::FieldKind::Number}, {"STAT4", "Sets", ui::FieldKind::Number},
                        {"STAT5", "Games", ui::FieldKind::Number}};
            break;
        case 2:
        case 4:
            // The innings count sits beside the score and is marked whole on its own, since
            // wholeStats covers only the team statistics.
            matchDefs = {ui::FieldDef(side == 1 ? "INNINGS" : "INNINGS_2", "Innings", ui::FieldKind::Number)};
            matchDefs.back().wholeNumber = true;
            break;
        default:
            break;
        }
        // wholeScoreRefusal looks for this mark when saving, so it decides whether a stored
        // fraction blocks the save.
        for (ui::FieldDef &def : statDefs)
            def.wholeNumber = wholeStats;
        if (scoreShown)
            matchDefs << ui::FieldDef(side == 1 ? "TEAM_1_SCORE" : "TEAM_2_SCORE", scoreCaption,
                                      ui::FieldKind::Number);
        auto *box = new QGroupBox(names[side - 1], scoreArea_);
        auto *boxLayout = new QHBoxLayout(box);
        for (auto *defs : {&statDefs, &matchDefs}) {
            if (defs->isEmpty())
                continue;
            // One set of bindings serves one data set, so each list gets its own. Statistics come
            // first in the loop and thus stand to the left of the score.
            db::DataSet &ds = defs == &statDefs ? stats : FIBMatchesQuery;
            auto fields = std::make_unique<ui::FieldBindings>(ds, *defs, box);
            for (const ui::FieldDef &def : *defs)
                if (QWidget *w = fields->editor(def.field))
                    w->setProperty("side", side);
            // The tag on the editors above is what scoreEditor, scoreLabel and wholeScoreRefusal
            // use to tell the sides apart.
            boxLayout->addWidget(fields->panel());
            scoreFields_.push_back(std::move(fields));
        }
        grid->addWidget(box, 0, side - 1);
        // What each sport shows of its group.
        auto show = [&](const QString &field, bool visible) {
            if (QWidget *w = scoreEditor(side, field))
                w->setVisible(visible);
            if (QLabel *l = scoreLabel(side, field))
                l->setVisible(visible);
        };
        // The super goals editor stays bound while hidden, so its stored value is untouched;
        // scoreFieldChanged leaves it out of the sum when the competition does not use it.
        if (SportID == 1)
            show(QStringLiteral("STAT16"), useSuperGoals_);
        // With SetsPerMatch at 3, n = 2 and n = 3 pass the test (3 > 1 and 3 > 2) and n = 4 fails
        // (3 > 3), so sets 1 to 3 are shown. Set 1 is left visible in any case.
        if (SportID == 11 || SportID == 21)
            for (int n = 2; n <= 5; ++n)
                show(QStringLiteral("STAT%1").arg(n), SetsPerMatch > n - 1);
    }
    if (SportID == 2 || SportID == 4) {
        auto *box = new QGroupBox(QStringLiteral("Batting Order"), scoreArea_);
        auto *l = new QHBoxLayout(box);
        battingOrder_ = new QButtonGroup(box);
        for (int i = 0; i < 2; ++i) {
            auto *b = new QRadioButton(names[i], box);
            battingOrder_->addButton(b, i);
            l->addWidget(b);
        }
        // Any stored value other than the first team's id marks the second team, null included.
        // Team1ID must be known by now, which is why FormShow reads the ids before building this
        // area.
        battingOrder_->button(FIBMatchesQuery.value("BATTED").toInt() == Team1ID ? 0 : 1)->setChecked(true);
        grid->addWidget(box, 1, 0, 1, 2);
    }
}

void TGeneralResultsForm::buildMatchControls()
{
    // The controls are built once and stay bound to FIBMatchesQuery when it is closed and opened
    // again. A second FormShow would otherwise add a second copy of each panel.
    if (matchFields_)
        return;
    db::DataSet &m = FIBMatchesQuery;
    // Venue and match type store an id and show a name from their own queries, so those queries
    // must be filled for the names to appear.
    matchFields_ = std::make_unique<ui::FieldBindings>(
        m,
        QList<ui::FieldDef>{
            {"MATCH_DATE", "Date", ui::FieldKind::Date},
            {"MATCH_TIME", "Time", ui::FieldKind::Time},
            {"ENDTIME", "End Time", ui::FieldKind::Time},
            {"GROUND_ID", "Played at:", ui::FieldKind::Lookup,
             ui::Lookup::fromDataSet(FIBGroundQuery, QStringLiteral("GROUND_ID"), QStringLiteral("VENUENAME"))},
            {"MATCH_TYPE_ID", "Match Type", ui::FieldKind::Lookup,
             ui::Lookup::fromDataSet(FIBFinalsTypeQuery, QStringLiteral("UNIQUEID"), QStringLiteral("DISPLAYNAME"))},
            {"INCLUDE_IN_STATS", "Include in Ladder", ui::FieldKind::Check},
            {"INCLUDE_PLAYER_STATS", "Include Player Statistics", ui::FieldKind::Check},
            {"LOCKED", "Lock this Match", ui::FieldKind::Check},
            {"FORFEIT", "Forfeit", ui::FieldKind::Check},
        },
        page_[MatchPage]);
    static_cast<QVBoxLayout *>(page_[MatchPage]->layout())->insertWidget(1, matchFields_->panel());
    if (QWidget *w = matchFields_->editor(QStringLiteral("LOCKED")))
        w->setToolTip(QStringLiteral("Match will not be updated by online results imports if locked"));
    // The bowls page repeats some fields of the match page as separate editors on the same row, so
    // submitAll has to go through both panels.
    bowlsFields_ = std::make_unique<ui::FieldBindings>(
        m,
        QList<ui::FieldDef>{{"MATCH_DATE", "Date", ui::FieldKind::Date},
                            {"MATCH_TIME", "Time", ui::FieldKind::Time},
                            {"GROUND_ID", "Played at:", ui::FieldKind::Lookup,
                             ui::Lookup::fromDataSet(FIBGroundQuery, QStringLiteral("GROUND_ID"),
                                                     QStringLiteral("VENUENAME"))},
                            {"INCLUDE_IN_STATS", "Include in Ladder", ui::FieldKind::Check}},
        page_[BowlsPage]);
    static_cast<QVBoxLayout *>(page_[BowlsPage]->layout())->insertWidget(0, bowlsFields_->panel());
    buildQuickButtons();
    // Created with new and handed to scoreExtras_, which owns it from then on. That list is also
    // what brings these editors into submitAll.
    auto bonus = new ui::FieldBindings(m,
                                       {{"TEAM1_BATTING_PTS", "Team 1", ui::FieldKind::Number},
                                        {"TEAM2_BATTING_PTS", "Team 2", ui::FieldKind::Number}},
                                       bonusGroup_);
    bonusGroup_->layout()->addWidget(bonus->panel());
    scoreExtras_.emplace_back(bonus);
    auto penalty = new ui::FieldBindings(m,
                                         {{"TEAM1_OVERSPENALTIES", "Team 1", ui::FieldKind::Number},
                                          {"TEAM2_OVERSPENALTIES", "Team 2", ui::FieldKind::Number}},
                                         penaltyGroup_);
    penaltyGroup_->layout()->addWidget(penalty->panel());
    for (const char *f : {"TEAM1_OVERSPENALTIES", "TEAM2_OVERSPENALTIES"})
        penalty->editor(QString::fromLatin1(f))
            ->setToolTip(QStringLiteral("Enter Penalty points incurred by this team. Do not enter negative values."));
    scoreExtras_.emplace_back(penalty);
    // Both reports are fields of the match row, so they are stored with it and need no write of
    // their own.
    reportFields_ = std::make_unique<ui::FieldBindings>(
        m, QList<ui::FieldDef>{{"MATCHREPORT1", "Team 1", ui::FieldKind::Text},
                               {"MATCHREPORT2", "Team 2", ui::FieldKind::Text}},
        page_[ReportsPage]);
    page_[ReportsPage]->layout()->addWidget(reportFields_->panel());
    detailFields_ = std::make_unique<ui::FieldBindings>(
        m,
        QList<ui::FieldDef>{{"MATCH_NOTES", "Match Comments", ui::FieldKind::Text},
                            {"WEATHER", "Weather Conditions", ui::FieldKind::Text},
                            {"GATETAKING", "Gate Taking", ui::FieldKind::Number},
                            {"ATTENDANCE", "Attendance", ui::FieldKind::Number}},
        page_[DetailsPage]);
    page_[DetailsPage]->layout()->addWidget(detailFields_->panel());
}

void TGeneralResultsForm::buildBowlsSets()
{
    // Runs after openTeamStats, because the editors work on each side's row of totals.
    for (int side = 1; side <= 2; ++side) {
        QGroupBox *box = bowlsSets_[side - 1];
        // Set scores are whole numbers of shots, as the quick entry takes them.
        QList<ui::FieldDef> defs;
        for (int k = 0; k < 3; ++k) {
            // The three sets are kept in STAT28, STAT29 and STAT30: k = 1 gives STAT29.
            // scoreFieldChanged and bowlsSetScores use the same numbers, so they have to change
            // together.
            defs << ui::FieldDef(QStringLiteral("STAT%1").arg(28 + k), BowlsSetCaption(k), ui::FieldKind::Number);
            defs.back().wholeNumber = true;
        }
        auto fields = std::make_unique<ui::FieldBindings>(teamStats(side), defs, box);
        for (const ui::FieldDef &d : defs)
            fields->editor(d.field)->setProperty("side", side);
        box->layout()->addWidget(fields->panel());
        box->setTitle(FIBMatchesQuery.value(side == 1 ? "TEAM1NAME" : "TEAM2NAME").toString());
        // Joining scoreFields_ makes Save submit these editors and check them for whole numbers
        // like those of the other sports.
        scoreFields_.push_back(std::move(fields));
    }
}

void TGeneralResultsForm::FormShow()
{
    // Defaults and stored values are written to the data sets below. With this flag set the
    // subscriptions and click handlers ignore them, so they do not change scores or the chosen
    // winner.
    Loading = true;
    try {
        pages_->setCurrentIndex(MatchPage);
        pages_->setTabVisible(IndividualPage, false);
        RefreshDataSet(FIBGroundQuery, false);
        openMatch();

        db::DataSet &m = FIBMatchesQuery;
        // Done before the sport is known: the panels are the same for all matches, and the visible
        // pages are chosen near the end of this method.
        buildMatchControls();
        CompID = m.value("COMP_ID").toInt();
        SportID = m.value("SPORT_ID").toInt();
        compStyle_ = m.value("COMPSTYLE").toInt();
        competitorType_ = m.value("COMPETITORTYPE").toInt();
        groupNo_ = m.value("GROUPNO").toInt();
        // Flags are read once and kept as members, because the formulas, the line-up and the score
        // rules need them long after this method.
        useSuperGoals_ = IsTrue(m.value("USESUPERGOALS"));
        superGoalPts_ = m.value("SUPERGOALPTS").toDouble();
        usePlayerPosn_ = IsTrue(m.value("USEPLAYERPOSN"));
        SetsPerMatch = m.value("SETSPERMATCH").toInt();
        WinningScore = m.value("WINNINGSCORE").toInt();
        // The qualifier is needed since the member of the same name hides the free function inside
        // the class.
        SetsToWin = results::SetsToWin(SetsPerMatch);
        // The games page's sets settings follow at once (also when the form
        // is reloaded to edit the game again while that page is shown).
        PlayerMatchTabShow();
        // The votes page needs the Voting right; its content comes with the
        // voting part of the program, so it stays hidden until then.
        VotesAllowed = MayWrite(raVoting);
        pages_->setTabVisible(VotesPage, false);
        // The row has to be in edit state before the first setValue below, and it stays so while
        // the user types.
        m.edit();
        // Style "S" means a score for each set; other bowls matches are entered by rink. This one
        // flag chooses the editors, the result rule and the checks on saving.
        BowlsSetStyle = SportID == 3 && m.value("SCORESTYLE").toString().trimmed().toUpper() == QLatin1String("S");

        // Opened before the line-ups, whose calculated ROLES field reads it for each player.
        FIBPlayerRolesQuery.close();
        FIBPlayerRolesQuery.setSelectSql(PlayerRolesStatement(Globals().InterfaceLanguage));
        FIBPlayerRolesQuery.setParam(QStringLiteral("MatchID"), MatchID);
        FIBPlayerRolesQuery.open();

        try {
            const QVariant start = m.value("MATCH_TIME");
            // The end is worked out afresh from the start and the match duration at each opening,
            // and replaces the value just read from the row.
            if (!start.isNull())
                m.setValue("ENDTIME",
                           fixtures::MatchEndTime(start.toTime(), m.value("MATCHDURATION").toInt()));
        } catch (...) {
            // the end time is a convenience; a failure here is passed over
        }
        if (!FIBFinalsTypeQuery.isOpen())
            FIBFinalsTypeQuery.open();
        matchTypeLabel_->setText(groupNo_ == 1001 ? QStringLiteral("Finals Match Type")
                                                  : QStringLiteral("Match Type (Optional)"));

        if (competitorType_ == 2 && compStyle_ == 2) {
            // A knockout of members is entered game by game.
            WasPlayed = IsTrue(m.value("PLAYED"));
            // Makes Save turn off to SaveSingleGame. This path returns early, so the team
            // statistics, line-ups and subscriptions of the code below are not set up, and
            // WasPlayed has to be read here separately.
            SingleGameEntry = true;
            pages_->setTabVisible(MatchPage, false);
            pages_->setTabVisible(BowlsPage, false);
            pages_->setTabVisible(TeamsPage, false);
            SetupPlayerCompetition();
            Loading = false;
            settleTypedWork();
            return;
        }

        compLabel_->setText(QStringLiteral("Competition: ") + m.value("COMPNAME").toString());
        seasonLabel_->setText(QStringLiteral("Season: ") + m.value("SEASON").toString());
        pages_->setTabText(Players1Page, m.value("TEAM1NAME").toString());
        pages_->setTabText(Players2Page, m.value("TEAM2NAME").toString());
        pages_->setTabToolTip(Players1Page, m.value("TEAM1NAME").toString());
        pages_->setTabToolTip(Players2Page, m.value("TEAM2NAME").toString());
        // The ids must be in place before openTeamStats and openLineup, which pass them as
        // parameters, and before the batting order and the stored winner are compared with them.
        Team1ID = m.value("TEAM_1").toInt();
        Team2ID = m.value("TEAM_2").toInt();
        Club1ID = m.value("CLUB1").toInt();
        Club2ID = m.value("CLUB2").toInt();
        const bool bonusSeparate = IsTrue(m.value("BONUS_PTS_INNINGS_SEP"));
        bonusGroup_->setVisible(bonusSeparate);
        penaltyGroup_->setVisible(bonusSeparate);

        const bool hasResults = IsTrue(m.value("HASRESULTS"));
        // Bowls by rink has no use for the team statistics page, so it is shown there only in set
        // style.
        pages_->setTabVisible(TeamsPage, hasResults && (SportID != 3 || BowlsSetStyle));
        NoTotalList = NoTotalFields(SportID);
        // The column settings are read in a short read-only transaction of their own, so they do
        // not touch the one that will carry the save. Both lists are read together before any grid
        // is built from them.
        db::readOnly(conn_, [&](db::Transaction &rtr) {
            QStringList fields;
            for (int i = 1; i <= 36; ++i)
                fields << QStringLiteral("STAT%1").arg(i);
            fields << QStringLiteral("PLAYNO");
            lineupColumns_ = ReadLineupColumns(rtr, CompID, fields, NoTotalList);
            teamColumns_ = ReadTeamStatColumns(rtr, CompID, SportID, NoTotalList);
        });
        // The team statistics exist only for matches between teams. For other competitors these
        // sets stay closed here, so shared code has to test isOpen first.
        if (CompetitorKind == 1)
            for (int side = 1; side <= 2; ++side) {
                teamLabel_[side - 1]->setText(m.value(side == 1 ? "TEAM1NAME" : "TEAM2NAME").toString());
                openTeamStats(side);
                SetupTeamStatColumns(side);
                highlightFields_[side - 1] = std::make_unique<ui::FieldBindings>(
                    teamStats(side),
                    QList<ui::FieldDef>{{"HIGHLIGHTS", "Highlights", ui::FieldKind::Text},
                                        {"HIGHLIGHTS2", "Highlights 2", ui::FieldKind::Text},
                                        {"HIGHLIGHTS3", "Highlights 3", ui::FieldKind::Text},
                                        {"HIGHLIGHTS4", "Highlights 4", ui::FieldKind::Text}},
                    page_[TeamsPage]);
                page_[TeamsPage]->layout()->addWidget(highlightFields_[side - 1]->panel());
                // The first text is stored in HIGHLIGHTS without a number, but its switch is
                // HIGHLIGHTS1 and its caption HIGH1. For n = 2 the names are HIGHLIGHTS2,
                // HIGHLIGHTS2 and HIGH2.
                for (int n = 1; n <= 4; ++n) {
                    const QString f = n == 1 ? QStringLiteral("HIGHLIGHTS") : QStringLiteral("HIGHLIGHTS%1").arg(n);
                    const bool on = IsTrue(m.value(QStringLiteral("HIGHLIGHTS%1").arg(n)));
                    highlightFields_[side - 1]->editor(f)->setVisible(on);
                    highlightFields_[side - 1]->label(f)->setVisible(on);
                    highlightFields_[side - 1]->label(f)->setText(m.value(QStringLiteral("HIGH%1").arg(n)).toString());
                }
                // scoreFieldChanged writes the score text into this row without calling edit
                // itself, so the row is put into edit state now.
                teamStats(side).edit();
            }
        // Without a results page nobody could type a score, so a match of today or earlier starts
        // at 0 to 0. A later match keeps its empty scores and is not turned into a result by being
        // opened.
        if (!hasResults && SportID != 3 && m.value("MATCH_DATE").toDate() <= QDate::currentDate())
            for (const char *f : {"TEAM_1_SCORE", "TEAM_2_SCORE"})
                if (m.value(f).isNull())
                    m.setValue(f, 0);

        if (SportID != 3)
            buildScoreLayout();
        else if (CompetitorKind == 1)
            buildBowlsSets();
        for (int side = 1; side <= 2; ++side) {
            openLineup(side);
            SetupLineupColumns(side);
            lineupShown_[side - 1] = false;
        }
        // Comes after the line-ups have been opened and set up.
        if (SportID == 3 && !BowlsSetStyle && CompetitorKind == 1)
            ShowBowlsResult();
        if (IsRacquet(SportID) && CompetitorKind == 1) {
            pages_->setTabVisible(IndividualPage, true);
            LoadGameGrid();
        }
        if (SportID == 6 && Globals().ClientID == QLatin1String("0003") && CompetitorKind == 1)
            AddPeriods(4, 1);
        pages_->setTabVisible(GameLogPage, false);
        AttachMatchEntryPages(*this);
        // Bonus and penalty points start from 0, so an empty editor does not leave null in the
        // row.
        for (const char *f : {"TEAM1_BATTING_PTS", "TEAM2_BATTING_PTS", "TEAM1_OVERSPENALTIES",
                              "TEAM2_OVERSPENALTIES"})
            if (m.value(f).isNull())
                m.setValue(f, 0);

        WasPlayed = IsTrue(m.value("PLAYED"));
        // Only a match already played has a result to restore. An unplayed one keeps the draw
        // button that was checked when the pages were built.
        if (WasPlayed) {
            const QVariant winner = m.value("WINNER");
            // The first team's id gives the first button, any other number except 0 the second,
            // and 0 or null the draw. The null test matters because a null value converts to 0.
            setResultChoice(winner.toInt() == Team1ID && !winner.isNull() ? MatchChoice::Team1
                            : winner.toInt() != 0                         ? MatchChoice::Team2
                                                                          : MatchChoice::Draw);
            // Each page has its own box for the same field, and both are set so that the shown one
            // is right whatever the sport.
            washout_->setChecked(IsTrue(m.value("WASHOUT")));
            bowlsWashout_->setChecked(IsTrue(m.value("WASHOUT")));
        }
        m.setValue("REPLAY_OF", 0);

        pages_->setTabVisible(MatchPage, hasResults && SportID != 3);
        pages_->setTabVisible(BowlsPage, SportID == 3);
        // At most one of the two groups is visible; for sports other than bowls both are hidden
        // along with their page.
        for (int s = 0; s < 2; ++s) {
            bowlsSets_[s]->setVisible(BowlsSetStyle);
            bowlsRinks_[s]->setVisible(SportID == 3 && !BowlsSetStyle);
        }
        if (SportID == 3)
            pages_->setCurrentIndex(BowlsPage);
        if (pageVisible(MatchPage)) {
            choice_->button(0)->setText(m.value("TEAM1NAME").toString() + QStringLiteral(" wins"));
            choice_->button(1)->setText(m.value("TEAM2NAME").toString() + QStringLiteral(" wins"));
        }
        // This snapshot is taken after the defaults above, so a score filled with 0 at the opening
        // is not reported as a change. Save compares these five fields with their final values.
        opened_.clear();
        for (const char *f : {"TEAM_1_SCORE", "TEAM_2_SCORE", "WINNER", "FORFEIT", "PLAYED"})
            opened_.insert(QString::fromLatin1(f), m.value(f));

        // Follow what is typed.
        subs_[0] = m.subscribe([this](const db::DataSetChange &c) {
            // Only changes to a field matter, not moves or posts. The name is put in upper case
            // because the handler compares it with upper-case constants.
            if (c.kind == db::DataSetChange::FieldChanged && !Loading) {
                matchFieldChanged(FIBMatchesQuery.field(c.field).name.toUpper());
            }
        });
        // Entry 0 belongs to the match, entries 1 and 2 to the sides. Assigning replaces the
        // subscription of an earlier opening.
        for (int side = 1; side <= 2 && CompetitorKind == 1; ++side)
            subs_[side] = teamStats(side).subscribe([this, side](const db::DataSetChange &c) {
                if (c.kind == db::DataSetChange::FieldChanged && !Loading) {
                    scoreFieldChanged(side, teamStats(side).field(c.field).name.toUpper());
                }
            });
        Loading = false;
        // Without a results page the match tab is hidden, so the window starts on the first team's
        // players.
        if (!hasResults && SportID != 3)
            pages_->setCurrentIndex(Players1Page);
        // What the opening put in the data sets is no one's typing.
        settleTypedWork();
    } catch (...) {
        // Clears the flag on failure as well, since otherwise all later typing would be ignored,
        // and passes the error on to the caller.
        Loading = false;
        throw;
    }
}

// ------------------------------------------------------------------ while editing

void TGeneralResultsForm::scoreFieldChanged(int side, const QString &field)
{
    // Bowls never reaches the score rules below. In set style a change of one of the three set
    // scores works out the whole result again; rinks are not handled in this method.
    if (SportID == 3) {
        if (BowlsSetStyle && (field == QLatin1String("STAT28") || field == QLatin1String("STAT29") ||
                              field == QLatin1String("STAT30")))
            calcBowlsSetResult();
        return;
    }
    // The length test keeps this to STAT1 up to STAT5. STAT15 also ends in 5 but has six
    // characters and is passed over.
    if ((SportID == 11 || SportID == 21) && field.size() == 5 && field.startsWith(QLatin1String("STAT")) &&
        field.back() >= QLatin1Char('1') && field.back() <= QLatin1Char('5')) {
        UpdateVolleyballSetTotals();
        return;
    }
    db::DataSet &s = teamStats(side);
    const char *scoreField = side == 1 ? "TEAM_1_SCORE" : "TEAM_2_SCORE";
    auto stat = [&](const char *f) { return s.value(QString::fromLatin1(f)).toDouble(); };
    if (SportID == 1 && (field == QLatin1String("STAT7") || field == QLatin1String("STAT8") ||
                         field == QLatin1String("STAT16"))) {
        // With both counts empty the score is left alone, so a total entered directly is not
        // replaced by 0.
        if (s.value("STAT7").isNull() && s.value("STAT8").isNull())
            return;
        // Scored as the quick entry scores it, score text included; a
        // fraction (stored so earlier) scores nothing: the save refuses it.
        int counts[3] = {};
        const char *fields[3] = {"STAT7", "STAT8", "STAT16"};
        for (int i = 0; i < 3; ++i) {
            const TWholeScore w = ReadWholeScore(s.value(fields[i]), QString(), QString());
            // A refused super goals value stops the calculation only where super goals are in use;
            // elsewhere the field is hidden and counts as nothing.
            if (!w.refusal.isEmpty() && (i < 2 || useSuperGoals_))
                return;
            counts[i] = w.value;
        }
        const TFootballScore score =
            FootballScoreText(counts[0], counts[1], useSuperGoals_ ? counts[2] : 0, useSuperGoals_, superGoalPts_);
        // Writing the total raises a change on the match row, which leads to matchFieldChanged and
        // from there to the choice of the winner. The change of STAT44 comes back to this method
        // and matches no rule, so it goes no further.
        FIBMatchesQuery.setValue(scoreField, score.total);
        s.setValue("STAT44", score.text);
    } else if (SportID == 14 && (field == QLatin1String("STAT3") || field == QLatin1String("STAT4"))) {
        if (s.value("STAT3").isNull() && s.value("STAT4").isNull())
            return;
        FIBMatchesQuery.setValue(scoreField, GaelicScore(stat("STAT3"), stat("STAT4")));
    }
}

void TGeneralResultsForm::ApplyForfeitScores()
{
    db::DataSet &m = FIBMatchesQuery;
    if (!m.isOpen() || m.isEmpty())
        return;
    // Taking the forfeit away restores the caption but leaves the scores that the forfeit wrote.
    if (!IsTrue(m.value("FORFEIT"))) {
        choice_->button(2)->setText(QStringLiteral("Drawn"));
        return;
    }
    // In a forfeit the third button no longer means a draw: both teams have forfeited.
    choice_->button(2)->setText(QStringLiteral("Double Forfeit"));
    if (m.state() == db::DataSetState::Browse)
        m.edit();
    // The winner gets the first value and the other side the second. With 20 and 0 in the
    // settings, a win of team 2 writes 0 and 20, and a double forfeit writes 0 and 0.
    const double winFor = m.value("FORFEIT_WIN_FOR").toDouble(), winAgst = m.value("FORFEIT_WIN_AGST").toDouble();
    const MatchChoice c = resultChoice();
    // The earlier state is kept and put back, because the flag may already be set when this is
    // called.
    const bool wasLoading = Loading;
    Loading = true;  // the forfeit scores follow the choice, not the other way round
    m.setValue("TEAM_1_SCORE", c == MatchChoice::Team1 ? winFor : winAgst);
    m.setValue("TEAM_2_SCORE", c == MatchChoice::Team2 ? winFor : winAgst);
    Loading = wasLoading;
}

void TGeneralResultsForm::matchFieldChanged(const QString &field)
{
    if (field == QLatin1String("FORFEIT")) {
        ApplyForfeitScores();
        return;
    }
    if (field != QLatin1String("TEAM_1_SCORE") && field != QLatin1String("TEAM_2_SCORE"))
        return;
    // While saving, and for a forfeit, the result is already decided, so a changed score must not
    // move the choice.
    if (!EntryInProgress || IsTrue(FIBMatchesQuery.value("FORFEIT")))
        return;
    const QVariant a = FIBMatchesQuery.value("TEAM_1_SCORE"), b = FIBMatchesQuery.value("TEAM_2_SCORE");
    // One score alone says nothing about the winner; the choice waits until both are there.
    if (a.isNull() || b.isNull())
        return;
    // The rule may give no answer for the two texts, and then the user's present choice stays.
    if (const auto c = ChoiceFromScoreTexts(a.toString(), b.toString()))
        setResultChoice(*c);
}

void TGeneralResultsForm::washoutClicked(bool on)
{
    // Setting the row before a match is open would fail, and a change during loading is not the
    // user's.
    if (Loading || !FIBMatchesQuery.isOpen())
        return;
    db::DataSet &m = FIBMatchesQuery;
    if (m.state() == db::DataSetState::Browse)
        m.edit();
    // Clearing the box takes back only the flag. The scores and the choice written by the washout
    // stay for the user to correct.
    if (!on) {
        m.setValue("WASHOUT", "F");
        return;
    }
    const TWashoutSettings w = ReadWashoutSettings(conn_);
    const bool wasLoading = Loading;
    Loading = true;  // the settings' scores choose the result, not the score rule
    // A score missing from the settings empties the field, so a washout can also be stored without
    // scores.
    m.setValue("TEAM_1_SCORE", w.homeScore.isNull() ? QVariant() : QVariant(w.homeScore.toDouble()));
    m.setValue("TEAM_2_SCORE", w.awayScore.isNull() ? QVariant() : QVariant(w.awayScore.toDouble()));
    m.setValue("WASHOUT", "T");
    Loading = wasLoading;
    // Result 0 chooses the first team, 1 the second and any other value a draw. As this does not
    // count as a click, the forfeit scores are not applied.
    setResultChoice(w.result == 0 ? MatchChoice::Team1 : w.result == 1 ? MatchChoice::Team2 : MatchChoice::Draw);
}

TBowlsSetScores TGeneralResultsForm::bowlsSetScores() const
{
    // Values that are not filled stay invalid, so a side that is closed or has no row is read as
    // having no set scores.
    QVariant values[2][3];
    QString sides[2];
    for (int side = 1; side <= 2; ++side) {
        const db::DataSet &s = side == 1 ? FIBTeam1StatsQuery : FIBTeam2StatsQuery;
        if (FIBMatchesQuery.isOpen())
            sides[side - 1] = FIBMatchesQuery.value(side == 1 ? "TEAM1NAME" : "TEAM2NAME").toString();
        if (!s.isOpen() || s.isEmpty())
            continue;
        for (int k = 0; k < 3; ++k)
            values[side - 1][k] = s.value(QStringLiteral("STAT%1").arg(28 + k));
    }
    // The team names are passed along so that a refusal can say whose score is wrong.
    return ReadBowlsSetScores(values, sides);
}

QString TGeneralResultsForm::wholeScoreRefusal() const
{
    // Every score editor shown that takes whole numbers, read as the quick
    // entry reads its cells: an untouched editor keeps what was stored, so a
    // fraction stored earlier is found here, not by the editor.
    const auto shown = [this](const QWidget *w) {
        // Climbs from the editor to its page and answers no when something on the way is hidden.
        // It stops at the page itself, because a tab widget hides the pages that are not current
        // and their scores must be checked as well.
        for (; w && w != this; w = w->parentWidget()) {
            if (std::find(std::begin(page_), std::end(page_), w) != std::end(page_))
                return true;
            if (w->isHidden())
                return false;
        }
        return true;
    };
    for (const auto &fields : scoreFields_) {
        const ui::DataSetModel *model = fields->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            const ui::FieldDef &def = model->def(c);
            const QWidget *editor = fields->editor(def.field);
            // Skips fields that may hold fractions, editors the sport does not show, and closed
            // data sets, so nobody is stopped by a value they cannot see.
            if (!def.wholeNumber || !editor || !shown(editor) || !model->dataSet().isOpen())
                continue;
            const int side = editor->property("side").toInt();
            const QString name = FIBMatchesQuery.value(side == 1 ? "TEAM1NAME" : "TEAM2NAME").toString();
            // The first refusal found ends the search and is returned; the user corrects one value
            // at a time. An empty answer means all was accepted.
            const TWholeScore w = ReadWholeScore(model->dataSet().value(def.field), def.caption, name);
            if (!w.refusal.isEmpty())
                return w.refusal;
        }
    }
    return periodScoresRefusal();
}

void TGeneralResultsForm::calcBowlsSetResult()
{
    // The result needs the scores of both sides, so nothing is worked out until both sets are
    // open.
    if (SportID != 3 || !FIBMatchesQuery.isOpen() || !FIBTeam1StatsQuery.isOpen() || !FIBTeam2StatsQuery.isOpen())
        return;
    // A set score that is no whole number (stored so earlier) scores nothing:
    // the save refuses it in words.
    const TBowlsSetScores scores = bowlsSetScores();
    if (!scores.refusal.isEmpty())
        return;
    const TBowlsSetResult r = CalcBowlsSetResult(scores);
    // The choice is always set, but scores and points go into the row only when the rule marks
    // them as written, which leaves earlier values alone otherwise.
    setResultChoice(r.choice);
    db::DataSet &m = FIBMatchesQuery;
    if (r.written) {
        m.setValue("TEAM_1_SCORE", r.score[0]);
        m.setValue("TEAM_2_SCORE", r.score[1]);
        m.setValue("TEAM1_POINTS", r.points[0]);
        m.setValue("TEAM2_POINTS", r.points[1]);
        m.setValue("TEAM1_BOWLING_PTS", r.setsWon[0]);
        m.setValue("TEAM2_BOWLING_PTS", r.setsWon[1]);
    }
    // A draw is stored as 0. Null is kept for a match without a result, and Save sets PLAYED from
    // that difference.
    if (r.winnerSet)
        m.setValue("WINNER", r.choice == MatchChoice::Team1   ? Team1ID
                             : r.choice == MatchChoice::Team2 ? Team2ID
                                                              : 0);
}

// ------------------------------------------------------------------ save, cancel, undo

bool TGeneralResultsForm::submitAll()
{
    // Some of these panels are not built for each match, so the list may hold null pointers and
    // the loop passes over them.
    QList<ui::FieldBindings *> all{matchFields_.get(),         bowlsFields_.get(),
                                   detailFields_.get(),        reportFields_.get(),
                                   highlightFields_[0].get(),  highlightFields_[1].get(),
                                   matchInfoFields_.get()};
    for (const auto &f : scoreFields_)
        all << f.get();
    for (const auto &f : scoreExtras_)
        all << f.get();
    // The rinks too: a rink still open in its editor counts in the save.
    for (const auto &f : rinkFields_)
        all << f.get();
    for (ui::FieldBindings *f : all) {
        if (!f)
            continue;
        // submit hands back the problem in words, or an empty text when all is well. The first
        // problem ends the loop; panels already submitted keep their values in the data sets.
        if (const QString problem = f->submit(); !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Error);
            return false;
        }
    }
    return true;
}

void TGeneralResultsForm::applyAll(db::Transaction &tr)
{
    // Posting comes before applying, because applyUpdates writes posted rows and the post also
    // runs the formulas. Closed sets belong to matches that are not between teams.
    for (db::DataSet *d : {&FIBTeam1StatsQuery, &FIBTeam2StatsQuery}) {
        if (!d->isOpen())
            continue;
        if (d->state() != db::DataSetState::Browse)
            d->post();
        d->applyUpdates();
    }
    // The roles of players taken out are deleted in the same transaction, before the line-ups
    // themselves are written.
    for (const auto &[team, player] : removedPlayers_)
        DeletePlayerRole(tr, MatchID, team, player);
    applyLineups();
    if (FIBMatchesQuery.state() != db::DataSetState::Browse)
        FIBMatchesQuery.post();
    // The match row follows the statistics and line-ups, and the rows of the other entry pages
    // come last. An exception at any step leaves the rest undone, and Save then rolls back what
    // was written.
    FIBMatchesQuery.applyUpdates();
    writeEntryRows(tr);
}

void TGeneralResultsForm::discardAll()
{
    // Open edits are cancelled first and posted rows that wait in the cache second; either step
    // alone would leave something behind. Closed sets are passed over.
    for (db::DataSet *d : {&FIBMatchesQuery, &FIBTeam1StatsQuery, &FIBTeam2StatsQuery, &FIBGameLineup1Query,
                           &FIBGameLineup2Query, &FIBBowls1Query, &FIBBowls2Query, &FIBPlayerMatchQuery,
                           &FIBCompQuery}) {
        if (!d->isOpen())
            continue;
        if (d->state() != db::DataSetState::Browse)
            d->cancel();
        d->cancelUpdates();
    }
    // These two lists describe edits that have just been dropped. If they stayed, a later save
    // would act on lines that no longer exist in the line-up.
    removedPlayers_.clear();
    seasonFlags_.clear();
    if (tr_.isActive())
        tr_.rollback();
}

void TGeneralResultsForm::applyLineups()
{
    for (int side = 1; side <= 2; ++side) {
        db::DataSet *d = &lineup(side);
        if (!d->isOpen())
            continue;
        // The line still being edited is posted first, so that the tick check sees it and its
        // formulas are worked out.
        if (d->state() != db::DataSetState::Browse)
            d->post();
        // The check throws before this side's lines are written. Lines of the first side may
        // already be applied by then, and the surrounding transaction has to take them back.
        if (const ui::DataSetModel *model = lineupModel_[side - 1].get())
            RefuseLineWithoutTick(*d, *model);
        d->applyUpdates();
    }
}

bool TGeneralResultsForm::CommitLineups()
{
    // Stores the line-ups on their own, without the match or the team statistics. The lists of
    // removed players and season flags are not cleared here, so the later save still deals with
    // them.
    return RunCommand(EveryFailureIn(QStringLiteral("updating player game data")), [this] {
        // Hand-built: the window's own transaction, which its data sets share.
        db::TransactionGuard action(tr_);
        applyLineups();
        action.commit();
    });
}

// Checks come first: the right, the editors, the whole numbers and the questions; writing starts
// after them. True means the result was stored, but the window may still be open, because the user
// can choose to edit the game again. The constructor's save hook therefore also looks at
// isVisible.
bool TGeneralResultsForm::Save()
{
    // A result changes an existing match: the edit right, before anything is written.
    if (!AllowedWrite(NoArea, wkEdit))
        return false;
    if (!submitAll())
        return false;
    // An earlier post may have left the row in browse state, and the values set below need edit
    // state.
    db::DataSet &m = FIBMatchesQuery;
    if (m.state() == db::DataSetState::Browse)
        m.edit();
    const bool bowlsSets = SportID == 3 && BowlsSetStyle;
    if (const QString refusal = wholeScoreRefusal(); !refusal.isEmpty()) {
        // Shows the page with the score fields before the message, so that the user can see what
        // is to be corrected.
        pages_->setCurrentIndex(SportID == 3 ? BowlsPage : MatchPage);
        ui::dialogs().message(QStringLiteral("The result was not saved.\n") + refusal, ui::Icon::Error);
        return false;
    }
    // True means the save may go on. The question asks whether to correct the data, so Yes must
    // give false; hence the negation.
    const auto bowlsCheck = [this, bowlsSets]() {
        if (!bowlsSets)
            return true;
        QString reason;
        if (ValidateBowlsSets(bowlsSetScores(), compStyle_ == 2, reason))
            return true;
        return !ui::dialogs().confirm(QStringLiteral("Invalid data entry\n%1\nWould you like to correct this data "
                                                     "before saving?")
                                          .arg(reason),
                                      ui::Icon::Warning);
    };
    // The questions are asked before the transaction guard is set up, so the window's transaction
    // is not kept busy by this method while a dialog waits.
    const TSaveQuestions q = AskSaveQuestions(m.value("MATCH_DATE").toDate(), m.value("GROUND_ID"),
                                              m.value("MATCH_TIME"), QDate::currentDate(), bowlsCheck);
    if (q.outcome != SaveQuestionOutcome::Proceed) {
        // For a missing venue or time the page with those editors is brought up; with other
        // answers the current page stays.
        if (q.outcome == SaveQuestionOutcome::ChooseVenue || q.outcome == SaveQuestionOutcome::ChooseTime)
            pages_->setCurrentIndex(SportID == 3 ? BowlsPage : MatchPage);
        return false;
    }
    m.setValue("ALLOCATED", q.allocated ? "T" : "F");
    // A knockout of members has its own way of saving, and leaves here before the match outcome
    // and the line-ups are touched.
    if (SingleGameEntry)
        return SaveSingleGame();
    // The games, the line-ups, their statistics and the match are one action:
    // written in the window's transaction and committed once at the end.
    // Hand-built: the window's own transaction, which its data sets share.
    db::TransactionGuard action(tr_);
    // Writing the games may reset the flag. The old value is kept so that a failed save can mark
    // the games as unsaved again.
    const bool gamesModified = IndividualMatchesModified;
    if (pageVisible(IndividualPage) && IndividualMatchesModified && !UpdateMatchFromGames(false, true))
        return false;
    // From here on the outcome is fixed: score changes made by the save itself no longer move the
    // result buttons through matchFieldChanged.
    EntryInProgress = false;

    if (SportID != 3) {
        // The outcome holds an optional winner. Without one WINNER becomes null, and the PLAYED
        // line below then stores the match as not played.
        const TMatchOutcome o =
            DecideMatchOutcome(m.value("TEAM_1_SCORE"), m.value("TEAM_2_SCORE"), resultChoice(), Team1ID, Team2ID);
        m.setValue("WINNER", o.winner ? QVariant(*o.winner) : QVariant());
    } else {
        applyBowlsOutcome();
    }
    m.setValue("PLAYED", m.value("WINNER").isNull() ? "F" : "T");
    // An unset field counts as included without a word. A box cleared on purpose brings a warning,
    // but the save goes on.
    if (m.value("INCLUDE_IN_STATS").isNull())
        m.setValue("INCLUDE_IN_STATS", "T");
    else if (!IsTrue(m.value("INCLUDE_IN_STATS")))
        ui::dialogs().message(QStringLiteral("Warning, this game will not be included in the ladder!"),
                              ui::Icon::Warning);
    bool changed = false;
    // Compared only now, because WINNER and PLAYED belong to the snapshot and have just been given
    // their final values.
    for (auto it = opened_.cbegin(); it != opened_.cend(); ++it)
        changed = changed || m.value(it.key()) != it.value();
    // The second button writes the second team, anything else the first. The group exists for
    // these two sports only.
    if ((SportID == 2 || SportID == 4) && battingOrder_)
        m.setValue("BATTED", battingOrder_->checkedId() == 1 ? Team2ID : Team1ID);

    // applyAll runs as a callback inside SaveMatchResult, on the window's own transaction. The
    // commit waits until the ladder has been counted, so an error there takes the match back as
    // well.
    TMatchSaveResult r = SaveMatchResult(tr_, MatchID, {}, [this](db::Transaction &tr) { applyAll(tr); });
    if (r.ok) {
        try {
            countOnLadder();
            // Both kinds of exception end in r, so failures of the ladder, the commit and the
            // match itself share the handling below.
            action.commit();
        } catch (const db::DbError &e) {
            r.ok = false;
            r.error = ErrorMessageText(e.message(), QStringLiteral("updating match data"));
        } catch (const std::exception &e) {
            r.ok = false;
            r.error = ErrorMessageText(QString::fromUtf8(e.what()), QStringLiteral("updating match data"));
        }
    }
    if (!r.ok) {
        // Nothing of the failed save is kept.
        try {
            // A failing rollback is only logged: the user should see the error that stopped the
            // save, not the one that followed it.
            if (tr_.isActive())
                tr_.rollback();
        } catch (const db::DbError &e) {
            qWarning("Rolling back a match save failed: %s", qPrintable(e.message()));
        }
        // Puts the window back to entry, so that typed scores choose the winner again.
        EntryInProgress = true;
        IndividualMatchesModified = gamesModified;  // the games are written again by the next save
        ui::dialogs().message(r.error, ui::Icon::Error);
        // applyAll may have posted the match row before the failure, so it is opened for editing
        // once more.
        if (m.state() == db::DataSetState::Browse)
            m.edit();
        return false;  // the window stays open with what was typed
    }
    // Cleared only after the commit; a failed save still needs both lists for the next attempt.
    removedPlayers_.clear();
    seasonFlags_.clear();
    // The shared flag tells the caller whether the result differs from what was opened, and a save
    // without such a change resets it to false.
    MatchResultChanged() = changed;
    // Saved without a result: said, so that nobody takes it for a result kept.
    if (SportID != 3 && m.value("WINNER").isNull() && !IsTrue(m.value("WASHOUT")) &&
        m.value("TEAM_1_SCORE").isNull() && m.value("TEAM_2_SCORE").isNull())
        ui::dialogs().message(QStringLiteral("No scores have been entered for this match, so it has been saved as "
                                             "not played: it has no result and does not count in the ladder."),
                              ui::Icon::Information);
    if (Globals().ClientID == QLatin1String("0003")) {
        QString p1, p2;
        // The check looks at the match after the commit, so its findings cannot undo the save. It
        // fills two texts, and the question appears when either of them is not empty.
        RunFederationGameCheck(MatchID, p1, p2);
        if ((!p1.isEmpty() || !p2.isEmpty()) &&
            ui::dialogs().confirm(QStringLiteral("The following problems have been found with this game :\n%1\n%2\n"
                                                 "Would you like to edit the game again now?")
                                      .arg(p1, p2),
                                  ui::Icon::Warning)) {
            EntryInProgress = true;
            // Loads the stored match into the same window again. True is still right, since the
            // save itself is complete.
            FormShow();
            return true;
        }
    }
    done(mrOk);
    return true;
}

// The saved result counts on the ladder at once, wherever the window was
// opened from (the match picker, quick entry's match details, the fixture
// grid): the competition's last played round follows it, and a round it
// completes has its ladder rebuilt, in the save's own transaction, as a
// result saved through quick entry does.
void TGeneralResultsForm::countOnLadder()
{
    // Without the statistics module there is no ladder to keep, and the save goes on without it.
    if (!StatsModuleExists())
        return;
    (void)CountMatchOnLadder(tr_, StatsModule(), MatchID);
}

// Sends the dialog's own way of closing through the same questions as the Cancel button, so that
// nothing is lost without being asked.
void TGeneralResultsForm::reject()
{
    CancelEntry();
}

void TGeneralResultsForm::CancelEntry()
{
    // Nothing typed is thrown away without a question naming it.
    const ui::TypedWorkConsent consent = typedWorkConsent();
    // Without consent the window stays open and nothing has been changed so far.
    if (!consent)
        return;
    // An unplayed match may hold entries saved earlier (players, team
    // statistics, votes, officials), which the undo takes away.
    if (!WasPlayed) {
        // Yes undoes the match in the database, No only drops what is not saved, and Cancel
        // returns to the window.
        const ui::Button b = ui::dialogs().askYesNoCancel(
            QStringLiteral("Match has not been previously flagged as played, would you like to undo this match now? "
                           "This will remove all previously added data like player names etc."),
            ui::Icon::Warning);
        if (b == ui::Button::Cancel)
            return;
        if (b == ui::Button::Yes) {
            // The argument suppresses the second question and leaves the closing to this method,
            // so that the dialog ends with mrCancel and not with mrAbort.
            Undo(true);
            done(mrCancel);
            return;
        }
    }
    // Reached for a played match, and for an unplayed one when the answer was No: the stored data
    // stay as they are.
    discardAll();
    done(mrCancel);
}

void TGeneralResultsForm::Undo(bool fromCancel)
{
    // Undoing changes the existing match back to unplayed: the edit right,
    // on the way through Cancel too.
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    // Coming from Cancel the user has already agreed, so the question is left out.
    if (!fromCancel &&
        !ui::dialogs().confirm(QStringLiteral("Are you sure you wish to undo this match? This will remove all player "
                                              "and team stats.")))
        return;
    EntryInProgress = false;
    // The window's own pending work and transaction go first, because the undo works through the
    // connection and not through tr_.
    discardAll();
    const QString error = UndoMatchResult(conn_, MatchID, CompetitorKind);
    // An empty text means success, and only then is the result reported as changed. When started
    // from the Undo button the window closes after an error too.
    if (!error.isEmpty())
        ui::dialogs().message(error, ui::Icon::Error);
    else
        MatchResultChanged() = true;
    if (!fromCancel)
        done(mrAbort);
}

void TGeneralResultsForm::showHelp()
{
    const int page = pages_->currentIndex();
    // Pages from the votes page onwards have no help topic, so the button does nothing there.
    if (page >= VotesPage)
        return;
    // The pages numbered 1 to 3 share the topic on registering players; the remaining ones use the
    // topic on match entry.
    const QString topic = page >= 1 && page <= 3 ? QStringLiteral("daily-admin\\registering-players.htm")
                                                 : QStringLiteral("daily-admin\\full-match-entry.htm");
    ShowHelpTopic(this, 0, topic);
}

int OpenGeneralResultsForm(int matchId, int competitorKind, QWidget *parent)
{
    // This value stands when the opening fails before exec, so callers see a failed opening as a
    // cancelled one.
    int result = TGeneralResultsForm::mrCancel;
    RunCommand(QStringLiteral("opening the match"), [&] {
        TGeneralResultsForm form(MaindataModule().MainFIBDatabase, parent);
        // These members steer which statement is used and which sets are opened, so they must be
        // set before FormShow.
        form.MatchID = matchId;
        form.FinalsPlayersOnly = false;
        form.CompetitorKind = competitorKind;
        // Loading comes before exec, so a match that cannot be read ends in the command's error
        // message and no empty window appears.
        form.FormShow();
        result = form.exec();
    });
    return result;
}

int OpenMatchEntryForm(int matchId, QWidget *parent)
{
    // Reads just the sport and competitor type, which is enough to choose a window, and finds out
    // early whether the match exists.
    const TMatchKind match = ReadMatchKind(MaindataModule().MainFIBDatabase, matchId);
    if (!match.found) {
        ui::dialogs().message(QStringLiteral("Match %1 does not exist.").arg(matchId), ui::Icon::Error);
        return TGeneralResultsForm::mrCancel;
    }
    switch (fixtures::MatchEntryKindForSport(match.sport)) {
    case fixtures::MatchEntryKind::Cricket:
        // The cricket window answers with true or false, which is translated here so that callers
        // get the same result codes for both windows.
        return ShowCricketResults(matchId, parent) ? TGeneralResultsForm::mrOk : TGeneralResultsForm::mrCancel;
    case fixtures::MatchEntryKind::FullEntry:
        // The competitor type becomes CompetitorKind; the value 1 is what turns on the team
        // statistics in FormShow.
        return OpenGeneralResultsForm(matchId, match.competitorType, parent);
    case fixtures::MatchEntryKind::None:
        break;
    }
    return TGeneralResultsForm::mrCancel;  // no entry window for an unknown sport
}

} // namespace pennant::results
