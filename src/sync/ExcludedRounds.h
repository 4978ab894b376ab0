#pragma once
// Rounds kept out of the competition upload (ROUNDSNOTUPLOADED: one row per
// excluded round of a pool of a competition), and the competitions of an
// upload profile: the statements of the excluded-rounds window and of the
// set-up form's Competitions page. Every routine writes in the caller's
// transaction; ids and dates always travel as parameters.
//
//   QString t = RoundsNotUploadedText({{"Pool A", 1, 1}, {"Pool A", 1, 2}, {"Pool B", 2, 1}});
//   // "Pool A - 1,2 Pool B - 1"
//   int n = ExcludeRoundsByDateRange(tr, 4, QDate(2026, 5, 2), QDate(2026, 5, 3));

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace pennant::db {
class Transaction;
}

namespace pennant::sync {

struct TExcludedRound {
    int CompID = 0;
    int GroupNo = 0;
    int RoundNo = 0;
};

// --- the excluded-rounds window

// The competition choice: current competitions and " All Competitions" (id 0).
QString ExcludedRoundsCompetitionSql();
// The list (COMPID, GROUPNO, ROUNDNO, COMPNAME, GROUPNAME): of competition
// :CompID, or of every competition when CompID is 0 (no parameter then).
QString ExcludedRoundsListSql(int compId);
// The rounds that have matches and are not excluded yet (NAME, GROUPNAME,
// ROUNDNO, COMP_ID, GROUPNO), of :CompID when CompID is above 0; ordered by
// competition name, pool number and round.
QString RoundsToExcludeSql(int compId);
// Adds or removes each round; returns the number of rows written.
int AddExcludedRounds(db::Transaction &tr, const QList<TExcludedRound> &rounds);
int RemoveExcludedRounds(db::Transaction &tr, const QList<TExcludedRound> &rounds);

// --- the Competitions page of a competition profile

// One excluded round as the Competitions page shows it.
struct TPoolRound {
    QString Pool;
    int GroupNo = 0;
    int RoundNo = 0;
};
// "None" for no rounds; else "<pool> - <round>" with the further rounds of
// the same pool added after "," and each further pool after a blank:
// "Pool A - 1,2,3 Pool B - 1". Rounds in the order given.
QString RoundsNotUploadedText(const QList<TPoolRound> &rounds);
// The text above for every competition of the profile that has excluded
// rounds (competitions without any are not in the map: "None").
QHash<int, QString> ProfileRoundsNotUploaded(db::Transaction &tr, int profileId);

// The grid of the profile's current competitions (NAME, COMP_ID, SPORT,
// UPLOADTOWEB), parameter :ProfileID.
QString ProfileCompetitionsSql();
// Current competitions in another profile or in none.
int CompetitionsOutsideProfile(db::Transaction &tr, int profileId);
// The pick list of those competitions (COMP_ID, NAME, SPORT, DESCRIPTION),
// parameter :PID.
QString CompetitionsToAddSql();
void AssignCompetitionToProfile(db::Transaction &tr, int compId, int profileId);
// Takes a competition out of its profile (profile 0).
void RemoveCompetitionFromProfile(db::Transaction &tr, int compId);
void SetCompetitionUpload(db::Transaction &tr, int compId, bool upload);

// The excluded rounds of the profile's competitions: counted and removed.
int CountProfileExcludedRounds(db::Transaction &tr, int profileId);
int RemoveProfileExcludedRounds(db::Transaction &tr, int profileId);
// Excludes every (competition, pool, round) of the profile's competitions that
// has a current match from Start to End (both days included). Nothing when
// Start is not before End. Returns the number of rounds now excluded.
int ExcludeRoundsByDateRange(db::Transaction &tr, int profileId, const QDate &start, const QDate &end);

} // namespace pennant::sync
