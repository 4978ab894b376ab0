/*
 * Shows two read-only windows over a competition: the figures of one statistic for a group and
 * round, and vote totals per player with the matches behind them. Their datasets use read-only
 * committed transactions, and grids and combo boxes look at them through DataSetModel. In the
 * first window the combo boxes, round number and check box all end in RefreshRoundStats, which
 * builds the select anew; loading_ holds that back while the lists are filled. In the second,
 * CompID and FTag must be set before the form is shown, because the first show loads both grids,
 * after which moving through the players only hides or shows match rows.
 */
#include "ladders/forms/RoundStatsForms.h"

#include "fixtures/FixtureQueries.h"
#include "ladders/StatsViewSQL.h"
#include "shell/forms/FormCommon.h"
#include "platform/sys/MessageText.h"
#include "platform/ui/DataSetModel.h"
#include "shell/forms/ExportGrid.h"

#include <platform/db/Statements.h>
#include <platform/db/Connection.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

using namespace statforms;

// ------------------------------------------------------------ TViewRoundStatsForm

TViewRoundStatsForm::TViewRoundStatsForm(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), FIBGroups(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBStatChoices(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBRoundStats(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn)
{
    setObjectName(QStringLiteral("ViewRoundStatsForm"));
    setWindowTitle(QStringLiteral("Viewing Round Statistics"));
    registerDataSet(QStringLiteral("FIBRoundStats"), FIBRoundStats);
    // Both choice lists keep one select for the life of the form and only change their CompID. The
    // statistics select is set at each refresh instead, because the round and the all-rounds
    // choice are arguments of RoundStatsSQL.
    FIBGroups.setSelectSql(CompGroupsSQL);
    FIBStatChoices.setSelectSql(RoundStatChoicesSQL);
    CompLabel = new QLabel(this);
    GroupBox = new QComboBox(this);
    GroupBox->setModel(new ui::DataSetModel(FIBGroups, {{"GROUPNAME", "Group"}}, GroupBox));
    StatBox = new QComboBox(this);
    StatBox->setModel(new ui::DataSetModel(FIBStatChoices, {{"DISPLAYNAME", "Statistic"}}, StatBox));
    RoundEdit = new QSpinBox(this);
    // 50 is the ceiling until a group is known; after that the group's NUMROUNDS replaces it, and
    // a null NUMROUNDS brings 50 back.
    RoundEdit->setRange(0, 50);
    RoundEdit->setValue(1);
    AllRounds = new QCheckBox(QStringLiteral("Show all Rounds"), this);
    Grid = makeGrid(this);
    Grid->setSortingEnabled(false);
    // Creates the first model, so Model is already set when RefreshRoundStats asks it for a
    // column, even if no statistic could be opened.
    setValueCaption(QStringLiteral("Value"));
    CountLabel = new QLabel(this);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Group"), this));
    top->addWidget(GroupBox);
    top->addWidget(new QLabel(QStringLiteral("Statistic"), this));
    top->addWidget(StatBox);
    top->addWidget(new QLabel(QStringLiteral("Round"), this));
    top->addWidget(RoundEdit);
    top->addWidget(AllRounds);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CountLabel);
    bottom->addStretch();
    bottom->addWidget(help);
    bottom->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(CompLabel);
    lay->addLayout(top);
    lay->addWidget(Grid);
    lay->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    // One handler for all four inputs. It does nothing while OpenForCompetition fills the lists,
    // since the index changes made there would query with half-set choices.
    auto refresh = [this] {
        if (!loading_)
            RunCommand(ShowFailures, [this] { RefreshRoundStats(); });
    };
    // Combo indexes count from 0 and record numbers from 1, so index 2 is record 3. Lowering the
    // maximum can also change the round: with round 18 chosen and a group of 14 rounds, the spin
    // box drops to 14 and its own valueChanged refreshes too. The refresh at the end covers the
    // case where the round stays as it was.
    connect(GroupBox, &QComboBox::currentIndexChanged, this, [this, refresh](int i) {
        if (i >= 0 && i < FIBGroups.recordCount()) {
            FIBGroups.setRecNo(i + 1);
            const QVariant rounds = FIBGroups.value(QStringLiteral("NUMROUNDS"));
            RoundEdit->setMaximum(rounds.isNull() ? 50 : rounds.toInt());
        }
        refresh();
    });
    connect(StatBox, &QComboBox::currentIndexChanged, this, refresh);
    connect(RoundEdit, &QSpinBox::valueChanged, this, refresh);
    connect(AllRounds, &QCheckBox::toggled, this, refresh);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The numbers are ExportGrid's format codes: 1 spreadsheet, 2 HTML, 3 CSV. The voting form
    // uses the same codes and adds 4 for XML.
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        QMenu *exp = menu.addMenu(QStringLiteral("Export"));
        exp->addAction(QStringLiteral("Excel Spreadsheet"), this, [this] { ExportRoundStats(1); });
        exp->addAction(QStringLiteral("CSV File"), this, [this] { ExportRoundStats(3); });
        exp->addAction(QStringLiteral("HTML Web Page"), this, [this] { ExportRoundStats(2); });
        menu.exec(Grid->viewport()->mapToGlobal(pos));
    });
    resize(760, 480);
}

TViewRoundStatsForm::~TViewRoundStatsForm() = default;

// Can be called again for another competition, since both lists are closed and opened with the new
// CompID. The name is read in a short read-only transaction of its own and kept in CompName for
// the label and the exports.
void TViewRoundStatsForm::OpenForCompetition(int compId)
{
    CompID = compId;
    CompName = db::readOnly(conn_, [&](db::Transaction &tr) {
        return fixtures::GetCompFieldValue(tr, compId, QStringLiteral("Name")).toString();
    });
    CompLabel->setText(CompName);
    // From here until the flag is cleared, index and round changes start no query; the single
    // refresh at the end does the work once.
    loading_ = true;
    FIBGroups.close();
    FIBGroups.setParam(QStringLiteral("CompID"), compId);
    FIBGroups.open();
    FIBStatChoices.close();
    FIBStatChoices.setParam(QStringLiteral("CompID"), compId);
    FIBStatChoices.open();
    // An empty list gets index -1, which RefreshRoundStats takes as no choice and leaves the
    // statistics closed.
    GroupBox->setCurrentIndex(FIBGroups.isEmpty() ? -1 : 0);
    StatBox->setCurrentIndex(FIBStatChoices.isEmpty() ? -1 : 0);
    // Sets the round limit here as well as in the combo handler, because currentIndexChanged is
    // emitted only when the index really changes.
    if (!FIBGroups.isEmpty()) {
        FIBGroups.first();
        const QVariant rounds = FIBGroups.value(QStringLiteral("NUMROUNDS"));
        RoundEdit->setMaximum(rounds.isNull() ? 50 : rounds.toInt());
    }
    loading_ = false;
    RefreshRoundStats();
}

// Closes the dataset before anything else, so that without a valid group and statistic the grid is
// empty and the count is 0 instead of showing the previous result. Round and all-rounds go into
// the SQL text, group and statistic go in as parameters.
void TViewRoundStatsForm::RefreshRoundStats()
{
    FIBRoundStats.close();
    FIBRoundStats.setSelectSql(RoundStatsSQL(CompID, RoundEdit->value(), AllRounds->isChecked()));
    const int g = GroupBox->currentIndex();
    const int s = StatBox->currentIndex();
    if (g >= 0 && g < FIBGroups.recordCount() && s >= 0 && s < FIBStatChoices.recordCount()) {
        // Moves both lists to the chosen records (index + 1), so the value calls below read the
        // rows the user picked.
        FIBGroups.setRecNo(g + 1);
        FIBStatChoices.setRecNo(s + 1);
        FIBRoundStats.setParam(QStringLiteral("GroupNo"), FIBGroups.value(QStringLiteral("GROUPNO")));
        FIBRoundStats.setParam(QStringLiteral("StatID"), FIBStatChoices.value(QStringLiteral("UNIQUEID")));
        FIBRoundStats.open();
        // The value column is headed with the statistic's name. This replaces Model, so it has to
        // come before the ROUNDNO column is looked up and hidden below.
        setValueCaption(FIBStatChoices.value(QStringLiteral("NAME")).toString());
    }
    // The round column is shown only for all rounds; for a single round it would repeat the same
    // number in each row.
    Grid->setColumnHidden(Model->columnOf(QStringLiteral("ROUNDNO")), !AllRounds->isChecked());
    Grid->resizeColumnsToContents();
    CountLabel->setText(sys::countOf(FIBRoundStats.isOpen() ? FIBRoundStats.recordCount() : 0, QStringLiteral("player statistics")));
}

// Builds a whole new model because the caption is part of the column list given to the
// constructor. The dataset behind it stays the same.
void TViewRoundStatsForm::setValueCaption(const QString &caption)
{
    auto *old = Model;
    Model = new ui::DataSetModel(FIBRoundStats,
                                 {{"PLAYERID", "Member ID"},
                                  {"SURNAME", "Surname"},
                                  {"FIRST_NAME", "First Name"},
                                  {"TEAMNAME", "Team"},
                                  {"DISPLAYVALUE", caption},
                                  {"POSN", "Position"},
                                  {"ROUNDNO", "Round"},
                                  {"OPPONENT", "Opposing Team"}},
                                 Grid);
    Grid->setModel(Model);
    // Deleted only after the grid has the new model, so the view does not point at a destroyed
    // one. On the first call old is null and the delete does nothing.
    delete old;
}

void TViewRoundStatsForm::ExportRoundStats(int format)
{
    RunCommand(ShowFailures, [this, format] { ExportGrid(format, Grid, QStringLiteral("Round Stats for %1").arg(CompName)); });
}

QString TViewRoundStatsForm::countText() const
{
    return CountLabel->text();
}

// ------------------------------------------------------------ TViewVotingForm

TViewVotingForm::TViewVotingForm(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), FIBTally(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBMatches(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn)
{
    setObjectName(QStringLiteral("ViewVotingForm"));
    setWindowTitle(QStringLiteral("Voting Tallies"));
    registerDataSet(QStringLiteral("FIBTally"), FIBTally);
    registerDataSet(QStringLiteral("FIBMatches"), FIBMatches);
    CompLabel = new QLabel(this);
    Grid = makeGrid(this);
    // Set once, since ordinary and sponsor votes share the same columns; only the select differs,
    // and OpenTallies chooses it.
    Grid->setModel(new ui::DataSetModel(FIBTally,
                                        {{"PLAYER_ID", "Member ID"},
                                         {"SURNAME", "Surname"},
                                         {"FIRST_NAME", "First Name"},
                                         {"TEAMNAME", "Team Name"},
                                         {"TOTALVOTES", "Total Votes"}},
                                        Grid));
    // Hands followPlayer over as the callback, which ties the lower grid to the player chosen in
    // the upper one.
    followGrid(Grid, FIBTally, [this] { followPlayer(); });
    MatchesGrid = makeGrid(this);
    // Holds the matches of the whole competition. PLAYER_ID and TEAM_ID are not among the columns,
    // but followPlayer reads them from the dataset, so the select has to return them.
    MatchesGrid->setModel(new ui::DataSetModel(FIBMatches,
                                               {{"MATCH_DATE", "Date"},
                                                {"MATCH_TIME", "Time"},
                                                {"TEAM1NAME", "Team 1"},
                                                {"TEAM2NAME", "Team 2"},
                                                {"ROUNDNO", "Round"},
                                                {"VOTES", "Votes"}},
                                               MatchesGrid));
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(Grid);
    split->addWidget(MatchesGrid);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(help);
    bottom->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(CompLabel);
    lay->addWidget(split);
    lay->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    connect(help, &QPushButton::clicked, this, [this] { helpRequested(); });
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        QMenu *exp = menu.addMenu(QStringLiteral("Export"));
        exp->addAction(QStringLiteral("XML File"), this, [this] { ExportVotes(4); });
        exp->addAction(QStringLiteral("Excel Spreadsheet"), this, [this] { ExportVotes(1); });
        exp->addAction(QStringLiteral("CSV File"), this, [this] { ExportVotes(3); });
        exp->addAction(QStringLiteral("HTML Web Page"), this, [this] { ExportVotes(2); });
        // The flag given to copyGrid separates the two entries: false for the grid, true for the
        // selection.
        menu.addAction(QStringLiteral("Clipboard"), this, [this] { copyGrid(Grid, false); });
        menu.addAction(QStringLiteral("Selection to Clipboard"), this, [this] { copyGrid(Grid, true); });
        menu.exec(Grid->viewport()->mapToGlobal(pos));
    });
    resize(700, 520);
}

TViewVotingForm::~TViewVotingForm() = default;

// Loads on the first show only; hiding and showing the form again keeps the data. opened_ is set
// before the load, so a failed load is not repeated by a later show, though OpenTallies can still
// be called directly.
void TViewVotingForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    if (!opened_) {
        opened_ = true;
        RunCommand(ShowFailures, [this] { OpenTallies(); });
    }
}

void TViewVotingForm::OpenTallies()
{
    // Only the value 1 means sponsor votes; any other FTag gives the ordinary tally. The flag
    // picks the title and both selects, so the two grids always count the same kind of vote.
    const bool sponsor = FTag == 1;
    setWindowTitle(sponsor ? QStringLiteral("Viewing Sponsor Voting Tally") : QStringLiteral("Viewing Voting Tally"));
    FIBTally.close();
    FIBTally.setSelectSql(VoteTallySQL(sponsor));
    FIBTally.setParam(QStringLiteral("CompID"), CompID);
    FIBTally.open();
    FIBMatches.close();
    FIBMatches.setSelectSql(VoteMatchesSQL(sponsor));
    // The parameter is spelt Comp_ID here and CompID in the tally; each spelling belongs to its
    // own select.
    FIBMatches.setParam(QStringLiteral("Comp_ID"), CompID);
    FIBMatches.open();
    CompLabel->setText(db::readOnly(conn_, [&](db::Transaction &tr) {
        return fixtures::GetCompFieldValue(tr, CompID, QStringLiteral("Name")).toString();
    }));
    Grid->resizeColumnsToContents();
    if (!FIBTally.isEmpty())
        Grid->selectRow(0);
    // Called directly because an empty tally selects no row, and the match rows must still be
    // hidden then.
    followPlayer();
}

// Filters without a query by hiding rows of the loaded matches. Player and team must both agree:
// if player 7 has one tally row for team 3 and another for team 5, each row shows only the matches
// of its own team.
void TViewVotingForm::followPlayer()
{
    const bool any = FIBTally.isOpen() && !FIBTally.isEmpty();
    const QVariant player = any ? FIBTally.value(QStringLiteral("PLAYER_ID")) : QVariant();
    const QVariant team = any ? FIBTally.value(QStringLiteral("TEAM_ID")) : QVariant();
    // The tally is opened before the matches, so a row change can arrive while there is nothing to
    // filter yet.
    if (!FIBMatches.isOpen())
        return;
    const int p = FIBMatches.fieldIndex(QStringLiteral("PLAYER_ID"));
    const int t = FIBMatches.fieldIndex(QStringLiteral("TEAM_ID"));
    // Grid row r is record r here, both counted from 0. With no current player, any is false and
    // each row is hidden.
    for (int r = 0; r < FIBMatches.recordCount(); ++r)
        MatchesGrid->setRowHidden(r, !any || FIBMatches.value(r, p) != player || FIBMatches.value(r, t) != team);
}

// Counts rows on screen, not rows fetched: with 40 matches loaded and 37 hidden the result is 3.
int TViewVotingForm::visibleMatchRows() const
{
    int n = 0;
    for (int r = 0; r < MatchesGrid->model()->rowCount(); ++r)
        if (!MatchesGrid->isRowHidden(r))
            ++n;
    return n;
}

// Exports the upper grid, not the matches. The title takes the competition name from the label, so
// the name is there only once OpenTallies has run.
void TViewVotingForm::ExportVotes(int format)
{
    RunCommand(ShowFailures, [this, format] { ExportGrid(format, Grid, QStringLiteral("Votes for %1").arg(CompLabel->text())); });
}

QString TViewVotingForm::compText() const
{
    return CompLabel->text();
}

} // namespace pennant
