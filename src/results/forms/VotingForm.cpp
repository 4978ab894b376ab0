/*
 * Gives and takes away players' votes for one match, for the kind of vote the opener sets. The
 * first showing reads the match and its vote system, then fills two lists: the players, and those
 * who already have votes. A double click in the first list gives votes and one in the second
 * removes them; each goes straight to the database functions, not through the read-only data sets,
 * and the votes are then read again. OK checks the allocation against the vote system, while
 * Cancel just closes and takes back no votes.
 */
#include "results/forms/VotingForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "core/RecordChanged.h"
#include "core/SqlHelpers.h"

#include <platform/db/DbError.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::results {

namespace {

QTableView *makeGrid(QWidget *parent)
{
    auto *g = new QTableView(parent);
    // A double click is the command in both grids, so it must not open a cell editor.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

// A command shows its refusal, or any other failure, in an error box.
const CommandFailures Failures{.shows = CommandShows::Everything};

} // namespace

TVotingForm::TVotingForm(db::Connection &connection, QWidget *parent)
    : ui::Form(parent), FIBPlayersQuery(connection, db::TransactionOptions::readOnlyCommitted()),
      FIBVotesQuery(connection, db::TransactionOptions::readOnlyCommitted()), conn_(connection)
{
    setObjectName(QStringLiteral("VotingForm"));
    setWindowTitle(QStringLiteral("Entering Votes"));
    registerDataSet(QStringLiteral("FIBPlayersQuery"), FIBPlayersQuery);
    registerDataSet(QStringLiteral("FIBVotesQuery"), FIBVotesQuery);
    FIBPlayersQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBVotesQuery.setUpdateMode(db::UpdateMode::ReadOnly);

    playerGrid_ = makeGrid(this);
    playerModel_ = new ui::DataSetModel(FIBPlayersQuery,
                                        {{"PLAYER_ID", "Member ID"},
                                         {"FULLNAME", "Player Name"},
                                         {"DATE_OF_BIRTH", "Date of Birth", ui::FieldKind::Date},
                                         {"TEAM_NAME", "Team Name"}},
                                        this);
    playerGrid_->setModel(playerModel_);
    votesGrid_ = makeGrid(this);
    votesModel_ = new ui::DataSetModel(FIBVotesQuery,
                                       {{"PLAYERNAME", "Player Name"}, {"TEAM_NAME", "Team Name"}, {"VOTES", "Votes"}},
                                       this);
    votesSorted_ = new QSortFilterProxyModel(this);
    votesSorted_->setSourceModel(votesModel_);
    // The proxy compares the display role by default; if that held text, a descending sort would
    // put 9 above 10. Column 2 is VOTES, counted from 0.
    votesSorted_->setSortRole(Qt::EditRole);
    votesSorted_->sort(2, Qt::DescendingOrder);
    votesGrid_->setModel(votesSorted_);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Players involved in this match."), this));
    lay->addWidget(playerGrid_, 3);
    lay->addWidget(new QLabel(QStringLiteral("Players allocated votes."), this));
    lay->addWidget(votesGrid_, 2);
    lay->addLayout(buttons);
    resize(560, 520);

    connect(playerGrid_, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { GiveVotes(i.row()); });
    connect(votesGrid_, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { TakeVotes(i.row()); });
    connect(ok, &QPushButton::clicked, this, [this] { Finish(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this, [this] { helpRequested(); });
}

TVotingForm::~TVotingForm() = default;

void TVotingForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // FormShow sets shown_ as its first step, so hiding and showing the window again doesn't load
    // twice, and a failed load isn't repeated by the next showing.
    if (!shown_)
        RunCommand(Failures, [this] { FormShow(); });
}

void TVotingForm::FormShow()
{
    shown_ = true;
    int compId = 0;
    // The vote system depends on the match's competition, so the match is read first, within the
    // same read-only transaction.
    db::readOnly(conn_, [&](db::Transaction &tr) {
        const TVotedMatch match = ReadVotedMatch(tr, MatchID);
        compId = match.compId;
        cricket_ = match.cricket;
        system_ = LoadVoteSystem(tr, compId, Kind);
    });
    // Both queries share order_. The first votes load runs with it empty; the players and later
    // votes loads use VoteOrderClause. What the votes grid shows is ordered by the proxy in either
    // case.
    order_.clear();
    loadVotes();
    order_ = VoteOrderClause;
    loadPlayers();
}

void TVotingForm::loadVotes()
{
    FIBVotesQuery.setSelectSql(VotesSelect(Kind, order_));
    FIBVotesQuery.setParam(QStringLiteral("MatchID"), MatchID);
    RefreshDataSet(FIBVotesQuery, {RefreshTransaction::Commit});
}

void TVotingForm::loadPlayers()
{
    FIBPlayersQuery.close();
    FIBPlayersQuery.setSelectSql(VotePlayersSelect(cricket_, order_));
    FIBPlayersQuery.setParam(QStringLiteral("MatchID"), MatchID);
    FIBPlayersQuery.open();
}

void TVotingForm::GiveVotes(int row)
{
    // The row comes from the grid and the record from the data set, so the range is tested before
    // moving. Rows count from 0 and records from 1: row 0 is record 1.
    if (FIBPlayersQuery.isEmpty() || row < 0 || row >= FIBPlayersQuery.recordCount())
        return;
    FIBPlayersQuery.setRecNo(row + 1);
    const int playerId = FIBPlayersQuery.value(QStringLiteral("PLAYER_ID")).toInt();
    const int teamId = FIBPlayersQuery.value(QStringLiteral("TEAMID")).toInt();
    // Stays true when the prompt is cancelled or the entry refused, so the list is read again then
    // too. Only the user's answer after another user's change can turn it off.
    bool reload = true;
    RunCommand(Failures, [&] {
        // Tests the list as last read, which avoids asking for a number in vain. Votes given
        // elsewhere since then surface as RecordChangedError when writing.
        if (FIBVotesQuery.locate(QStringLiteral("PLAYER_ID"), playerId))
            throw EPYCException(QStringLiteral("This player already has votes in this match."));
        const std::optional<QString> answer =
            ui::dialogs().inputText(QStringLiteral("Entering votes"), QStringLiteral("How many votes for this player"));
        if (!answer)
            return;
        int votes = 0;
        if (!ParseVoteCount(*answer, votes)) {
            ui::dialogs().message(QStringLiteral("You must enter a positive whole number"), ui::Icon::Error);
            return;
        }
        NamingFailures(QStringLiteral("saving voting data"), [&] {
            try {
                // The qualifier is needed: inside the class, plain GiveVotes would find the
                // method, not the function that writes.
                results::GiveVotes(conn_, Kind, MatchID, playerId, teamId, votes);
            } catch (const db::RecordChangedError &) {
                // Another user gave the player votes since the list was read.
                reload = AskReloadChangedRecord();
            }
        });
    });
    if (reload)
        RunCommand(Failures, [this] { loadVotes(); });
}

void TVotingForm::TakeVotes(int row)
{
    if (FIBVotesQuery.isEmpty() || row < 0 || row >= votesSorted_->rowCount())
        return;
    // The clicked row is a position in the sorted view and must be mapped back. With votes 1, 3, 2
    // in the data set, the view shows 3, 2, 1; its row 0 is source row 1, so record 2.
    const int sourceRow = votesSorted_->mapToSource(votesSorted_->index(row, 0)).row();
    FIBVotesQuery.setRecNo(sourceRow + 1);
    const int playerId = FIBVotesQuery.value(QStringLiteral("PLAYER_ID")).toInt();
    RunCommand(EveryFailureIn(QStringLiteral("deleting this data")),
               [&] { results::TakeVotes(conn_, Kind, MatchID, playerId); });
    // Runs as a command of its own, so a failed delete that has been shown is still followed by a
    // fresh list.
    RunCommand(Failures, [this] { loadVotes(); });
}

// Returns true when the window was accepted and false when the user declined a warning and it
// stays open.
bool TVotingForm::Finish()
{
    // Without a vote system there is nothing to check the votes against.
    if (!system_.exists) {
        accept();
        return true;
    }
    // Reads the votes again so that the check covers what is stored now, including votes entered
    // by others.
    RunCommand(Failures, [this] { loadVotes(); });
    QList<int> allocated;
    for (int r = 0; r < FIBVotesQuery.recordCount(); ++r) {
        FIBVotesQuery.setRecNo(r + 1);
        allocated << FIBVotesQuery.value(QStringLiteral("VOTES")).toInt();
    }
    // Each warning is asked separately, and the first one declined ends the check; the votes
    // themselves stay as they are.
    for (const QString &warning : VoteAllocationWarnings(system_, allocated))
        if (!ui::dialogs().confirm(warning, ui::Icon::Warning))
            return false;
    accept();
    return true;
}

void ShowVotingEntry(int matchId, int mode)
{
    TVotingForm form(MaindataModule().MainFIBDatabase);
    // MatchID and Kind must be set before exec(), because the first showing loads the lists from
    // them. Mode 1 is the ordinary vote, and any other value gives the sponsor vote.
    form.MatchID = matchId;
    form.Kind = mode == 1 ? VoteKind::Ordinary : VoteKind::Sponsor;
    form.setWindowTitle(mode == 1 ? QStringLiteral("Voting Entry") : QStringLiteral("Sponsor Voting Entry"));
    form.exec();
}

} // namespace pennant::results
