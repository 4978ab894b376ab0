#pragma once
// The games of one round (or of a range of rounds and groups) of a
// competition, edited in memory and written when the user is done; and a new
// round inserted after an existing one.
//
// The rows live in a data set with cached updates that is never applied: it
// is the editing grid's store. Its fields: GROUPNO, ROUNDNO, MATCH_DATE,
// MATCH_TIME, TEAM_1, TEAM_2, GROUND_ID, MATCH_TYPE_ID, MATCH_ID,
// TEAM_1_NUMBER, TEAM_2_NUMBER, ALLOCATED, NUMBER_OF_DAYS, DATE2, DATE3,
// DATE4, CHANGED ('T'/'F'), RECSTATUS (-1: removed in the editor), PLAYED,
// MATCH_NUMBER, the six knockout links (0 when empty) and TEAM1HOWTHERE,
// TEAM2HOWTHERE. Any post of a row marks it changed; a new team brings its
// competitor number and, with the database's home-venue switch on, its home
// venue and preferred start time; a bye or placeholder (a side below 0) has no
// venue and no time.
//
// The competitors offered for the two team columns are kept in a table of
// this workstation (TEMPEDITROUND + the computer name), rebuilt at each
// opening: the competition's competitors of the groups, "Undecided" (0), for
// players "Bye" (-1), for teams the placeholder teams, and everybody already
// in the competition's matches. Each of its statements is an action of its
// own: one that fails is kept (TakeListFailures) and the list goes on with
// what it has.
//
// Saving is one transaction: the changed rows, the end times of the
// competition, its round count and, when games were added, its match
// numbering. A failure keeps nothing and is thrown, named "updating fixture
// changes" ("updating match data" when adding a round). Adding a round likewise: later rounds move up one
// number (their unplayed games one week later), the round count grows, the
// new games are written and the competition is renumbered.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTime>
#include <QVariantList>

#include <exception>
#include <vector>

namespace pennant::results {

class TRoundEditor
{
public:
    enum class Mode { Editing, Adding };

    explicit TRoundEditor(db::Connection &conn);
    ~TRoundEditor();

    // The workstation's competitor table for a computer name.
    static QString CompetitorTableName(const QString &computerName);

    // Editing: the current games of the competition in round RoundNo (to
    // EndRound when that is not -1) and group GroupNo (to EndGroup when that
    // is not -1; the finals group 1001 always alone). CompetitorType 1 teams,
    // 2 players (a doubles competition lists its competitors as teams).
    void OpenForRound(int compId, int roundNo, int groupNo, int competitorType, int endRound, int endGroup);
    // Adding: blank games (competitors div 2, both sides "Undecided") of a new
    // round AfterRound + 1 of group GroupNo, dated RoundDate.
    void OpenForCompetition(int compId, int afterRound, int groupNo, const QDate &roundDate);
    // The date proposed for a round after AfterRound: a week after its first
    // game, today when it has none.
    QDate ProposedRoundDate(int compId, int afterRound);
    // The number of games a new round of the group gets.
    int NewRoundGameCount(int compId, int groupNo);

    // The first rule the rows break (empty: none).
    QString ValidateRows();
    // Validates (the first broken rule is raised as a NamedFailure with no
    // Where, for the window to show), then writes. False when another user
    // changed a game since it was read (nothing written; the user chose
    // whether to reload).
    [[nodiscard]] bool Save();
    // The failures met building the competitor list at the last opening, in
    // order, for the window to show; taken once.
    std::vector<std::exception_ptr> TakeListFailures();

    // Commands on the current row. AddGame and RemoveGame ask their questions.
    [[nodiscard]] bool AddGame();
    [[nodiscard]] bool RemoveGame();
    void SwitchTeams();
    void ClearVenue();
    void SetDate(const QDate &date);
    void UndoRow();
    void UndoAll();
    bool CanSwitchTeams() const;
    bool CanUndoRow() const;
    int ChangedCount() const;
    // Cancel: drops every change and added game.
    void CancelChanges();
    // Throws the edits away and reads the round's games again as stored now.
    void ReloadRows();
    // The question before cancelling with changed rows (empty: none needed).
    QString CancelQuestion() const;

    // Reopens the venue and match-description lists.
    void RefreshVenues();
    void RefreshMatchDescriptions();

    Mode mode() const { return mode_; }
    int compId() const { return compId_; }
    int compStyle() const { return compStyle_; }
    int sportId() const { return sportId_; }
    int roundNo() const { return roundNo_; }
    int endRound() const { return endRound_; }
    int groupNo() const { return groupNo_; }
    int endGroup() const { return endGroup_; }
    // 1 teams, 2 players, for the lists; PlayerCaptions: the team columns
    // are captioned as players.
    int competitorKind() const { return kind_; }
    bool playerCaptions() const { return playerCaptions_; }
    bool gamesAdded() const { return gamesAdded_; }
    bool homeVenues() const { return homeVenues_; }
    QString competitorTable() const { return table_; }
    QString competitionName() const { return compName_; }

    db::DataSet Rows;
    db::DataSet Competitors;
    db::DataSet Venues;
    db::DataSet MatchDescriptions;
    db::DataSet Groups;

private:
    void prepare(int compId);
    void buildCompetitorList(int groupNo, int endGroup);
    void openLists(int groupNo, int endGroup);
    void openRows(const QString &where);
    void onRowChange(const db::DataSetChange &change);
    void teamChanged(int side);
    int competitorNumber(int id);
    void loadStored(int matchId);
    QVariant rowValue(const QString &field) const { return Rows.value(field); }
    bool writeEdits(db::Transaction &tr);
    bool writeNewRound(db::Transaction &tr);
    void updateEndTimes(db::Transaction &tr);

    db::Connection &conn_;
    db::DataSetSubscription sub_;
    Mode mode_ = Mode::Editing;
    int compId_ = 0, compStyle_ = 1, sportId_ = 0, roundNo_ = 0, endRound_ = -1, groupNo_ = -1, endGroup_ = -1;
    int kind_ = 1;
    bool playerCaptions_ = false;
    bool gamesAdded_ = false;
    bool homeVenues_ = false;
    bool loading_ = false;
    QString table_;
    QString compName_;
    QTime defaultStart_;
    // Games added in the editor: their values as added (an undo goes back to them).
    QHash<int, QVariantList> added_;
    QHash<int, int> addedSeason_;
    // The stored games as read (by match): what a save writes over must
    // still be there, or another user changed the game meanwhile.
    QHash<int, QVariantList> read_;
    QString where_;   // the rows' condition, to read them again
    std::vector<std::exception_ptr> listFailures_;
    void rememberRead();
};

} // namespace pennant::results
