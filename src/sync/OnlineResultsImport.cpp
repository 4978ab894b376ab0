/*
 * Takes the lines of an online results file and writes them into the database: match details,
 * line-ups, team and player statistics, roles and final results. ImportOnlineResultsSections runs
 * the section importers in a fixed order, because later ones update rows that earlier ones insert.
 * An importer builds a Section, which splits its text, runs a callback per line under a savepoint
 * and turns a wider failure into OnlineImportFailure. The importers share one OnlineImportRun with
 * the transaction, options, log, id caches and the sets of what is already flagged or registered.
 * The season statistics of the teams concerned are updated last.
 */
#include "sync/OnlineResultsImport.h"

#include "core/Logs.h"
#include "core/Terminology.h"
#include "fixtures/KnockoutProgression.h"
#include "fixtures/MatchRounds.h"
#include "ladders/MatchLadderPoints.h"
#include "ladders/RoundCounts.h"
#include "ladders/StatsModule.h"
#include "members/GamePayments.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "results/Lineups.h"
#include "sync/LadderFlags.h"
#include "sync/OnlineResults.h"
#include "sync/OnlineResultsLayouts.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <platform/db/Statements.h>


namespace pennant::sync {

// ------------------------------------------------------------------ run

void OnlineImportRun::note(const QString &line)
{
    // The line is kept in memory whether or not a log file is set; an empty logFile just turns off
    // the copy to the file.
    log << line;
    if (!logFile.isEmpty())
        AppendToLog(logFile, line, false);
}

// Skipped lines go into the log and also into a list of their own, which the closing summary
// counts and shows. Lines refused by Section::key and lines undone after a database error go
// through note() alone, so they are in the log but not in that list.
void OnlineImportRun::skip(const QString &line)
{
    note(line);
    skipped << line;
}

// The text ends in a colon when something was skipped, because the caller prints the skipped lines
// below it. With 12 matches and 3 skipped lines it reads "Synchronisation completed - 12 matches
// imported, 3 lines skipped:"; with none skipped it stops after "imported".
QString OnlineImportSummary(int matches, int skipped)
{
    QString text = QStringLiteral("Synchronisation completed - %1 matches imported").arg(matches);
    if (skipped > 0)
        text += skipped == 1 ? QStringLiteral(", 1 line skipped:") : QStringLiteral(", %1 lines skipped:").arg(skipped);
    return text;
}

namespace {

// Turns an online id into the database key, asking the database once per id. A result of 0 means
// "not found", which the importers test as <= 0. An online id of 0 gives 0 without a query, so
// rows that hold 0 in OnlineID are not matched by it.
int lookup(db::Transaction &tr, QHash<qint64, int> &cache, const QString &sql, qint64 onlineId)
{
    if (onlineId == 0)
        return 0;
    const auto it = cache.constFind(onlineId);
    if (it != cache.constEnd())
        return *it;
    // A miss converts to 0 and is cached as well, so an unknown id repeated over many lines costs
    // one query. It also means that a row added during the run stays unseen once its id has been
    // looked up.
    const int key = db::scalar(tr, sql, {onlineId}).toInt();
    cache.insert(onlineId, key);
    return key;
}

} // namespace

// The same text is looked up through `statements` wherever it is used, so the query returned may
// be shared. Callers here set the parameters, read what they need and close a select before they
// go on; keep values rather than the reference.
db::Query &OnlineImportRun::statement(const QString &sql)
{
    return statements(tr, sql);
}

int OnlineImportRun::teamOf(qint64 onlineId)
{
    return lookup(tr, teams, QStringLiteral("Select Team_ID from Teams where OnlineID=?"), onlineId);
}

int OnlineImportRun::memberOf(qint64 onlineId)
{
    return lookup(tr, members, QStringLiteral("Select Player_ID from Playraw where OnlineID=?"), onlineId);
}

// The first line of a match a section takes flags the season statistics of
// its line-ups' members and of both sides (the result moves on the team games
// of members who sat it out); members a later line adds are flagged as they
// are added. The match's line-ups are flagged before a MATCH line clears them,
// so a member who drops out is rebuilt as well.
void OnlineImportRun::FlagResult(int matchId)
{
    // This is recorded before the early return and is not cleared when a line is undone, unlike
    // resultsFlagged. UpdateImportedTeamsSeasonStats works from this set at the end of the run, so
    // a match stays in it once a section has taken one of its lines.
    resultsTaken.insert(matchId);
    if (resultsFlagged.contains(matchId))
        return;
    db::Run run{tr, statements};
    results::MarkResultSeasonStatsForRebuild(run, matchId);
    // Set after the marking has succeeded: if that throws, the match stays unflagged and its next
    // line tries again.
    resultsFlagged.insert(matchId);
}

// Decides whether the line-up section and the team part of the final section apply. A sport that
// is neither in this list nor CricketSport has SELECTED_PLAYERS left unread, and FINAL_INNING then
// sets just Imported, Played and ImportTime on its match.
bool IsOnlineTeamSport(int sport)
{
    switch (sport) {
    case 1: case 5: case 6: case 8: case 10: case 12: case 18: case 19: case 20:
        return true;
    default:
        return false;
    }
}

// Update-or-insert on the four key columns, so flagging the same round twice leaves one row with
// Rebuilt='F'. ImportInningSection passes groupNo -1 for a match without a group, and that value
// is stored as it is.
void FlagLadderForRebuild(db::Transaction &tr, int logId, int compId, int roundNo, int groupNo)
{
    db::exec(tr,
             QStringLiteral("Update or insert into LadderStatus (Log_ID, Comp_ID, RoundNo, GroupNo, Rebuilt)"
                            " values (?, ?, ?, ?, 'F') matching (Log_ID, Comp_ID, RoundNo, GroupNo)"),
             {logId, compId, roundNo, groupNo});
}

// Translates the file's how-out code into the stored one, for example "LBW" to "L" and "RNO" to
// "Y". The lookup is case-sensitive, and an unknown code gives an empty string, which the batting
// update takes as "keep what is stored".
QString MapHowOutCode(const QString &code)
{
    static const QHash<QString, QString> map = {
        {"DNB", "D"}, {"C", "C"},  {"B", "B"},  {"LBW", "L"}, {"NO", "N"}, {"RO", "R"}, {"S", "S"},   {"R", "X"},
        {"RNO", "Y"}, {"RH", "Z"}, {"HW", "H"}, {"CS", "W"},  {"OF", "O"}, {"HB", "A"}, {"HBT", "T"}, {"TO", "K"}};
    return map.value(code);
}

// Works like MapHowOutCode, for example "D" to "DEC". Here the caller writes null for an unknown
// code, since the innings row is replaced as a whole and has no earlier value to keep.
QString MapFinalisationCode(const QString &code)
{
    static const QHash<QString, QString> map = {
        {"AO", "A/O"}, {"CC", "C/C"}, {"D", "DEC"}, {"NI", "N/I"}, {"U", "U/F"}};
    return map.value(code);
}

namespace {

// Rounds half away from zero, as std::round does: 0.25 becomes 2.5, then 3, then 0.3.
double oneDecimal(double v)
{
    return std::round(v * 10.0) / 10.0;
}

} // namespace

// Bonus for each full block of battingRuns; the integer divisions drop a part block. With 50 runs
// a block, a bonus of 0.5 and innings of 120 and 90, separate innings give 2 + 1 = 3 blocks and
// 1.5 points, joined innings give 210 / 50 = 4 blocks and 2.0 points, and the first innings alone
// gives 2 blocks and 1.0. A block size of 0 means no bonus and also guards the division.
double CricketBattingPoints(const CricketBonusRules &r, int runs1, int runs2)
{
    if (r.battingRuns == 0)
        return 0;
    double steps = 0;
    if (r.secondInnings && r.inningsSeparate)
        steps = double(runs1 / r.battingRuns + runs2 / r.battingRuns);
    else if (r.secondInnings)
        steps = double((qint64(runs1) + runs2) / r.battingRuns);
    else
        steps = double(runs1 / r.battingRuns);
    return oneDecimal(steps * r.battingBonus);
}

// Proportional, unlike the batting bonus: part blocks count. With 3 wickets a block and a bonus of
// 0.5, 7 wickets give 7 * 0.5 / 3 = 1.17, rounded to 1.2. That is why inningsSeparate is not
// consulted: adding the innings before or after the division comes to the same before rounding.
// The caller passes the wickets lost by the opponents.
double CricketBowlingPoints(const CricketBonusRules &r, int wickets1, int wickets2)
{
    if (r.bowlingWickets == 0)
        return 0;
    const double wickets = r.secondInnings ? double(wickets1) + wickets2 : double(wickets1);
    return oneDecimal(wickets * r.bowlingBonus / r.bowlingWickets);
}

// ------------------------------------------------------------------ line loop

namespace {

// What the sections know of a match, read once per run.
struct MatchFacts {
    // The defaults describe a match that was not found: exists is false, comp 0 and both teams 0.
    // Some importers rely on that and test comp or the teams instead of exists. A group of -1
    // stands for a null GroupNo, which keeps it apart from group 0.
    bool exists = false, locked = false;
    int comp = 0, round = 0, group = -1, team1 = 0, team2 = 0;
};

// The shared frame of the section importers. It holds the split lines, the match facts read so
// far, and three texts: name_ for the progress display, logName_ for log messages and failure_ as
// the prefix of a failure that ends the import. It keeps a reference to the run, which must
// outlive it.
class Section
{
public:
    Section(OnlineImportRun &run, QString name, QString logName, QString failureText, const QString &text)
        : run_(run), name_(std::move(name)), logName_(std::move(logName)), failure_(std::move(failureText)),
          lines_(SplitSectionText(text))
    {
        timer_.start();
    }

    int size() const { return int(lines_.size()); }

    // Runs Work(line, n) for every line under a savepoint; a database
    // failure of a line is undone and logged; anything else escapes as the
    // section's failure. StopWhenCleared: the run's running flag is tested
    // before every line.
    template <typename Work>
    void each(Work &&work)
    {
        try {
            // One savepoint object serves the whole section and is run afresh for each line, so
            // undoing a line leaves the work of the lines before it in place.
            db::Savepoint line(run_.tr, QStringLiteral("ONLINE_LINE"));
            for (int i = 0; i < lines_.size(); ++i) {
                // An unset running function means the import cannot be stopped from outside. A
                // stop leaves the loop normally, so the lines already done are kept and the code
                // an importer has after each() still runs for them.
                if (run_.running && !run_.running())
                    break;
                const int n = i + 1;
                try {
                    // A return inside the callback ends just this line. A database error is dealt
                    // with in the catch below; other exceptions leave the loop and fail the
                    // section.
                    line.run([&] { work(lines_.at(i), n); });
                } catch (const db::DbError &e) {
                    // What the run remembers may have been undone with the line.
                    run_.registered.clear();
                    // Forgetting too much is harmless, since the flags and registrations are
                    // written by statements that can be repeated; remembering an undone row would
                    // leave it missing. The team and member id caches hold results of reads, so
                    // they stay.
                    run_.seasonFlagged.clear();
                    run_.resultsFlagged.clear();
                    run_.note(QStringLiteral("Error in line %1 section %2. The error message is %3")
                                  .arg(n)
                                  .arg(logName_, e.message()));
                }
                // Reached for refused and failed lines too, so the progress display still arrives
                // at the last line.
                after(n);
            }
        } catch (const OnlineImportFailure &) {
            // A failure that is already worded for the user passes unchanged, without this
            // section's prefix being put in front of it.
            throw;
        } catch (const db::DbError &e) {
            // A database error that arrives here was raised outside the inner try block, so it is
            // not tied to a single line and ends the section.
            throw OnlineImportFailure(failure_ + e.message());
        } catch (const std::exception &e) {
            throw OnlineImportFailure(failure_ + QString::fromStdString(e.what()));
        }
    }

    // The line's key number at Field; false after logging the line as
    // refused when it is not a whole number above 0.
    bool key(const OnlineLine &line, int field, const QString &what, int n, int &out)
    {
        // Both conditions are needed: text that is not a whole number clears ok, while 0 and
        // negative numbers parse but are no usable key. The message counts fields from 1, so field
        // index 2 is reported as field 3.
        bool ok = false;
        out = line.whole(field, &ok);
        if (ok && out > 0)
            return true;
        run_.note(QStringLiteral("Line %1 section %2. The line is not valid: field %3 (%4) is \"%5\", not a number")
                      .arg(n)
                      .arg(logName_)
                      .arg(field + 1)
                      .arg(what, line.text(field)));
        return false;
    }

    // Returns the facts of a match, from matches_ when an earlier line of this section has asked
    // for them. A match that does not exist is cached too. The reference points into the hash and
    // a later insert may invalidate it, so callers use it within their own line. Columns that the
    // section itself writes are not refreshed here.
    const MatchFacts &match(int matchId)
    {
        const auto it = matches_.constFind(matchId);
        if (it != matches_.constEnd())
            return *it;
        MatchFacts f;
        db::Query &q = run_.statement(QStringLiteral("Select Locked, Comp_ID, RoundNo, GroupNo, Team_1, Team_2"
                                                     " from Matches where Match_ID=?"));
        q.setParams({matchId});
        q.open();
        if (!q.eof()) {
            f.exists = true;
            f.locked = q.asString(0).trimmed() == QLatin1String("T");
            f.comp = q.asInt(1);
            f.round = q.asInt(2);
            // ImportInningSection depends on this -1 to tell a competition without groups from a
            // numbered group.
            f.group = q.isNull(3) ? -1 : q.asInt(3);
            f.team1 = q.asInt(4);
            f.team2 = q.asInt(5);
        }
        q.close();
        return *matches_.insert(matchId, f);
    }

    OnlineImportRun &run() { return run_; }
    const QString &logName() const { return logName_; }

private:
    void after(int n)
    {
        if (run_.status)
            run_.status->SetLastLineProgress(OnlineProgressPercent(n, size()),
                                             OnlineSectionProgressText(name_, n, size(), timer_.elapsed()));
        if (run_.status && (name_ == QLatin1String("INNING") || n % 100 == 1))
            run_.status->ProcessEvents();
    }

    OnlineImportRun &run_;
    QString name_, logName_, failure_;
    QStringList lines_;
    QElapsedTimer timer_;
    QHash<int, MatchFacts> matches_;
};

// Handles the two spellings shown; others, such as "<Br>" or "<br/>", stay in the text. The
// parameter is a copy, so the caller's string is not changed.
QString breaksTo(QString text, const QString &with)
{
    text.replace(QStringLiteral("<br>"), with);
    text.replace(QStringLiteral("<BR>"), with);
    return text;
}

qint64 exec(OnlineImportRun &run, const QString &sql, const QVariantList &params)
{
    db::Query &q = run.statement(sql);
    q.setParams(params);
    return q.execute();
}

// Gives the first column of the first row. No row and a null column both come back as an invalid
// QVariant, which callers turn into 0 or an empty string or test with isNull(). The value is taken
// before the query is closed.
QVariant firstValue(OnlineImportRun &run, const QString &sql, const QVariantList &params)
{
    db::Query &q = run.statement(sql);
    q.setParams(params);
    q.open();
    QVariant v = q.eof() || q.isNull(0) ? QVariant() : q.asVariant(0);
    q.close();
    return v;
}

// A prepared statement kept for a section.
struct Statement {
    Statement(db::Transaction &tr, const QString &sql) : q(tr, sql) {}
    qint64 run(const QVariantList &params)
    {
        q.setParams(params);
        return q.execute();
    }
    db::Query q;
};

// "Line N" and the rest, the rest in the customer's words when asked (the
// line-up and team sections' messages).
QString inCustomerWords(int n, const QString &rest, bool customerWords = true)
{
    // "Line N" is joined on afterwards, so the terminology replacement works on the rest of the
    // message alone.
    return QStringLiteral("Line %1").arg(n) + (customerWords ? ApplyTerminology(rest) : rest);
}

QString excluded(int n, const QString &section, const QString &what = QStringLiteral("match"),
                 bool customerWords = false)
{
    return inCustomerWords(n, QStringLiteral(" section %1. This %2 is excluded from the import").arg(section, what),
                           customerWords);
}

} // namespace

// ------------------------------------------------------------------ MATCH

int ImportMatchSection(OnlineImportRun &run, const QString &sectionText)
{
    // Prepares the matches for the sections that follow: it stores toss, batting order and notes,
    // and empties the old line-ups so that the player sections can fill them again. Locked matches
    // and matches not found are skipped before anything is written.
    Section section(run, QStringLiteral("MATCH"), QStringLiteral("MATCHES"),
                    QStringLiteral("An error has occurred in importing game data. The error message was "),
                    sectionText);
    const bool cricket = run.sport == CricketSport;
    Statement read(run.tr, QStringLiteral("Select m.Match_Date, c.Name, c.HasResults from Matches m"
                                          " left join Comp c on c.Comp_ID=m.Comp_ID where m.Match_ID=?"));
    section.each([&](const QString &text, int n) {
        const OnlineLine line(text);
        int matchId = 0;
        if (!section.key(line, 0, QStringLiteral("match id"), n, matchId))
            return;
        const MatchFacts &facts = section.match(matchId);
        if (facts.locked) {
            run.skip(excluded(n, QStringLiteral("MATCHES"), QStringLiteral("game")));
            return;
        }
        const QString name1 = line.text(3), name2 = line.text(4);
        const QString notes = breaksTo(line.text(26), QStringLiteral("\r\n"));
        if (!facts.exists) {
            // The two names come from the file and are filled in by one arg() call, so a "%1"
            // inside a name is not taken for a placeholder.
            run.skip(QStringLiteral("%1,%2 vs %3 (Match not found)").arg(matchId).arg(name1, name2));
            return;
        }
        read.q.setParams({matchId});
        read.q.open();
        // The row is certain to be there, because facts.exists was tested above; the left join
        // keeps it even when the competition is missing. In that case HasResults is null and the
        // match counts as one with results.
        const QDate date = read.q.asDate(0);
        const QString compName = read.q.asString(1).trimmed();
        const bool hasResults = read.q.isNull(2) || read.q.asString(2).trimmed() != QLatin1String("F");
        read.q.close();
        run.note(QStringLiteral("%1,%2, %3 vs %4 %5")
                     .arg(matchId)
                     .arg(compName, name1, name2, date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString()));
        run.FlagResult(matchId);
        if (cricket) {
            // A team that is not in the database is stored as 0, the value teamOf gives for an
            // unknown id.
            exec(run, QStringLiteral("Update Matches set Toss=?, Batted_First=?, Match_Notes=? where Match_ID=?"),
                 {run.teamOf(line.id(5)), run.teamOf(line.id(6)), notes, matchId});
            // Tied to the Players option because the sections that insert the line-ups again run
            // under the same option. Without this test an import of scores alone would empty the
            // line-ups and not refill them.
            if (run.options.Players)
                exec(run, QStringLiteral("Delete from PlayerInnings where Match_ID=?"), {matchId});
        } else {
            exec(run, QStringLiteral("Update Matches set Match_Notes=? where Match_ID=?"), {notes, matchId});
            // A competition that records no results gets no score from elsewhere, so its match
            // counts as played once its day has come, today included. coalesce turns missing
            // scores into 0 and keeps scores that are already there.
            if (!hasResults && date.isValid() && date <= run.today)
                exec(run, QStringLiteral("Update Matches set Team_1_Score=coalesce(Team_1_Score, 0),"
                                            " Team_2_Score=coalesce(Team_2_Score, 0), Played='T' where Match_ID=?"),
                     {matchId});
            if (run.options.Players) {
                exec(run, QStringLiteral("Delete from GamePlayers where MatchID=?"), {matchId});
                // The player section writes votes of 1 or more and removes none, so the votes of a
                // member who no longer has any must go here.
                if (run.sport == 8 || run.sport == 18 || run.sport == 19)
                    exec(run, QStringLiteral("Delete from Votes where Match_ID=?"), {matchId});
            }
        }
        // Roles are later written by update-or-insert with all four columns as the key. That adds
        // roles but does not take away old ones, so they are cleared first.
        if (run.options.Players)
            exec(run, QStringLiteral("Delete from GamePlayerRoles where MatchID=?"), {matchId});
    });
    return section.size();
}

// ------------------------------------------------------------------ registration

void RegisterImportedPlayer(OnlineImportRun &run, int playerId, int teamId, const QString &playNo,
                            const QString &teamName, const QString &playerName, int compId)
{
    // A blank playing number becomes null, which the early return and the update below both read
    // as "no number given".
    const QVariant number = playNo.trimmed().isEmpty() ? QVariant() : QVariant(playNo.trimmed());
    // The spaces keep the ids apart: player 1 in team 23 and player 12 in team 3 would otherwise
    // run together.
    const QString key = QStringLiteral("%1 %2 %3").arg(playerId).arg(teamId).arg(compId);
    const auto done = run.registered.constFind(key);
    // The stored bool says whether a number has been supplied yet. Say a first line has no number:
    // the entry becomes false. A second line with "7" then goes to the database, fills the blank
    // PlayNo and sets it to true. A third line with "9" returns here, and 7 stays.
    if (done != run.registered.constEnd() && (*done || number.isNull())) {
        // Registered by this run already; nothing would change.
        run.note(QStringLiteral("Registered %1 as an active member of team %2").arg(playerName, teamName));
        return;
    }
    try {
        // Registration has a savepoint of its own. If it fails, it alone is undone and logged as
        // skipped, and the caller goes on with the line-up row.
        run.registration.run([&] {
            const QVariant found = firstValue(
                run, QStringLiteral("Select RegPlay_ID from RegPlay where Player_ID=? and Team_ID=? and Comp_ID=?"),
                {playerId, teamId, compId});
            if (found.isNull()) {
                exec(run, QStringLiteral("Insert into RegPlay (Player_ID, Team_ID, Comp_ID, PlayNo, Finals, RecStatus,"
                                            " Is_Active) values (?, ?, ?, ?, 'F', 1, 'T')"),
                     {playerId, teamId, compId, number});
                run.note(QStringLiteral("Registering ") + playerName);
            } else {
                // An existing registration is made active again, but a number already stored wins
                // over the one in the file.
                exec(run, QStringLiteral("Update RegPlay set PlayNo=case when coalesce(trim(PlayNo), '')='' then ?"
                                            " else PlayNo end, RecStatus=1, Is_Active='T' where RegPlay_ID=?"),
                     {number, found});
            }
        });
        // Written after the savepoint has succeeded, so a failed registration is tried again at
        // the member's next line. The "or" keeps an entry true once a number has been given.
        run.registered[key] = run.registered.value(key) || !number.isNull();
        run.note(QStringLiteral("Registered %1 as an active member of team %2").arg(playerName, teamName));
    } catch (const db::DbError &e) {
        run.skip(QStringLiteral("Error in registering %1 in team %2. The error message is %3")
                     .arg(playerName, teamName, e.message()));
    }
}

// ------------------------------------------------------------------ SELECTED_PLAYERS

void ImportSelectedPlayersSection(OnlineImportRun &run, const QString &sectionText)
{
    // Puts the members of a line-up into the database: it registers the member, flags the
    // statistics for rebuilding and inserts the line-up row. DETAILED_PLAYERS later updates these
    // rows and inserts none, so a member missing here gets no statistics there.
    const bool cricket = run.sport == CricketSport;
    if (!cricket && !IsOnlineTeamSport(run.sport))
        return;
    Section section(run, QStringLiteral("SELECTED_PLAYERS"), QStringLiteral("SELECTED PLAYERS"),
                    QStringLiteral("An error has occurred during the import of  player game data. The error message is "),
                    sectionText);
    Statement flagRow(run.tr, QStringLiteral("Update or insert into SeasonStats (PlayerID, TeamID, CompID, NeedsRebuild)"
                                             " values (?, ?, ?, 'T') matching (PlayerID, TeamID, CompID)"));
    // Flags the season statistics of one member, team and competition, once per run. The key is
    // remembered after the write, so a write that fails does not count as done.
    const auto flagSeason = [&](int member, int team, int comp) {
        const QString key = QStringLiteral("%1 %2 %3").arg(member).arg(team).arg(comp);
        if (run.seasonFlagged.contains(key))
            return;
        flagRow.run({member, team, comp});
        run.seasonFlagged.insert(key);
    };
    // Parameters are bound by position and the two statements differ in their last columns:
    // innings number and batting position for cricket, name and playing number for the other
    // sports. The calls to insertRow below must keep to that order.
    Statement insert(run.tr, cricket ? QStringLiteral("Insert into PlayerInnings (Match_ID, Team_ID, Player_ID,"
                                                      " Innings_Num, Bat_Position) values (?, ?, ?, ?, ?)")
                                     : QStringLiteral("Insert into GamePlayers (MatchID, TeamID, PlayerID, PlayerName,"
                                                      " PlayNo) values (?, ?, ?, ?, ?)"));
    // A failed insert keeps the member's registration and season flag.
    db::Savepoint gameRow(run.tr, QStringLiteral("ONLINE_GAME_ROW"));
    const auto insertRow = [&](const QVariantList &params, const QString &name, int matchId) {
        // The error is caught here and does not reach Section::each, so the line as a whole is not
        // undone. The result tells the caller whether the row went in.
        try {
            gameRow.run([&] { insert.run(params); });
            return true;
        } catch (const db::DbError &e) {
            run.skip(ApplyTerminology(QStringLiteral("Import failed on %1 into match ").arg(name)) +
                     QStringLiteral("%1. The error message was %2").arg(matchId).arg(e.message()));
            return false;
        }
    };
    section.each([&](const QString &text, int n) {
        // The split rule depends on the sport, so the field numbers used below are tied to the
        // rule chosen here.
        const OnlineLine line(text, cricket ? OnlineLine::Split::TabAfterField : OnlineLine::Split::EveryTab);
        int matchId = 0;
        if (!section.key(line, 2, QStringLiteral("match id"), n, matchId))
            return;
        const int member = run.memberOf(line.id(0));
        const QString name = line.text(1);
        const MatchFacts &facts = section.match(matchId);
        if (facts.locked) {
            run.skip(excluded(n, section.logName(), QStringLiteral("match"), true));
            return;
        }
        const int team = run.teamOf(line.id(3));
        if (cricket) {
            if (!facts.exists) {
                run.skip(QStringLiteral("Line %1 section SELECTED PLAYERS. This match is not in the database").arg(n));
                return;
            }
            if (team <= 0 || member <= 0)
                return;
            RegisterImportedPlayer(run, member, team, QString(), QString(), name, facts.comp);
            run.FlagResult(matchId);
            flagSeason(member, team, facts.comp);
            const int position = line.whole(4);
            // Both innings get a row straight away, because the batting and bowling updates of
            // DETAILED_PLAYERS look for an existing row by Innings_Num. The two inserts have
            // separate savepoint runs, so a failure of one leaves the other.
            for (int innings = 1; innings <= 2; ++innings)
                insertRow({matchId, team, member, innings, position}, name, matchId);
            return;
        }
        if (member <= 0) {
            run.skip(inCustomerWords(n, QStringLiteral(" section SELECTED PLAYERS. Player \"%1 OnlineID - %2 is not "
                                                       "present in database")
                                            .arg(name, line.text(0))));
            return;
        }
        // This also stops lines whose match was not found, since the default facts have
        // competition 0.
        if (facts.comp <= 0 || team <= 0)
            return;
        // Team names are kept in the run, so a full line-up asks for its team's name once.
        if (!run.teamNames.contains(team))
            run.teamNames.insert(
                team, firstValue(run, QStringLiteral("Select Name from Teams where Team_ID=?"), {team}).toString().trimmed());
        const QString teamName = run.teamNames.value(team);
        const QString playNo = line.text(5);
        RegisterImportedPlayer(run, member, team, playNo, teamName, name, facts.comp);
        run.FlagResult(matchId);
        flagSeason(member, team, facts.comp);
        if (insertRow({matchId, team, member, name, playNo.isEmpty() ? QVariant() : QVariant(playNo)}, name, matchId))
            run.note(QStringLiteral("%1 imported in match %2").arg(name).arg(matchId));
    });
}

// ------------------------------------------------------------------ INNING

void ImportInningSection(OnlineImportRun &run, const QString &sectionText)
{
    // The prefix is a variable because the work after the line loop lies outside Section::each and
    // has to build the same kind of failure itself.
    const QString inningFailure =
        QStringLiteral("An error has occurred during the import of team match data. The error message is ");
    Section section(run, QStringLiteral("INNING"), QStringLiteral("INNINGS"), inningFailure, sectionText);
    // Identifies one round of a competition or group. The comparison lets rounds.contains() reduce
    // the many lines of a round to one entry.
    struct Round {
        int comp, round, group;
        bool operator==(const Round &o) const { return comp == o.comp && round == o.round && group == o.group; }
    };
    QList<Round> rounds;
    const bool cricket = run.sport == CricketSport;
    const InningLayout *layout = InningLayoutOf(run.sport);
    // Stays null when the sport is not cricket and has no innings layout; each line that gets as
    // far as the insert is then reported as skipped.
    std::unique_ptr<Statement> insert;
    if (cricket) {
        insert = std::make_unique<Statement>(
            run.tr, QStringLiteral("Insert into TeamInnings (Match_ID, Team_ID, Innings_Num, HighLights, Wkts, Score,"
                                   " Overs, Finalisation_Code, No_Balls, Wides, Leg_Byes, Byes, Penalties, Extras)"
                                   " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    } else if (layout) {
        // The column order here must match the order in which the line callback fills params:
        // match, team, period, highlights if the layout has them, then the layout's values. The
        // placeholder list is made from the column count, so the two cannot differ in length.
        QStringList columns{QStringLiteral("MatchID"), QStringLiteral("TeamID"), QStringLiteral("PeriodNo")};
        if (layout->highlights)
            columns << QStringLiteral("Highlights");
        for (const OnlineValue &v : layout->values)
            columns << QString::fromLatin1(v.column);
        insert = std::make_unique<Statement>(
            run.tr, QStringLiteral("Insert into TeamStat (%1) values (%2)")
                        .arg(columns.join(QStringLiteral(", ")),
                             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    }
    section.each([&](const QString &text, int n) {
        const OnlineLine line(text);
        int matchId = 0;
        if (!section.key(line, 2, QStringLiteral("match id"), n, matchId))
            return;
        const MatchFacts &facts = section.match(matchId);
        if (!facts.exists) {
            run.skip(inCustomerWords(n, QStringLiteral(" section INNINGS. This match is not in the database")));
            return;
        }
        if (facts.locked) {
            run.skip(excluded(n, section.logName(), QStringLiteral("match"), true));
            return;
        }
        const int team = run.teamOf(line.id(3));
        if (team <= 0) {
            run.skip(QStringLiteral("Line %1 section INNINGS. The team with onlineID - %2 is not in the database")
                         .arg(n)
                         .arg(line.text(3)));
            return;
        }
        run.note(QStringLiteral("Match %1, Updating Team stats").arg(matchId));
        if (!insert) {
            run.skip(QStringLiteral("Error in line %1 section INNINGS. The error message is There are no team "
                                    "statistics of this sport in the online results file")
                         .arg(n));
            return;
        }
        bool changed = false;
        if (cricket) {
            const int innings = line.whole(0);
            // Delete and insert make a repeated import replace the innings instead of adding a
            // second row. The innings number is part of the condition, so the team's other innings
            // stays.
            exec(run, QStringLiteral("Delete from TeamInnings where Match_ID=? and Team_ID=? and Innings_Num=?"),
                 {matchId, team, innings});
            const QString code = MapFinalisationCode(line.text(12));
            insert->run({matchId, team, innings, line.text(4), line.whole(9), line.whole(10), line.decimal(11),
                         code.isEmpty() ? QVariant() : QVariant(code), line.whole(13), line.whole(14),
                         line.whole(15), line.whole(16), line.whole(17), line.whole(18)});
            changed = true;
        } else {
            // Clears the team's rows of every period and then stores a single one under period 0.
            // FINAL_INNING later writes its highlights into that period 0 row.
            exec(run, QStringLiteral("Delete from TeamStat where MatchID=? and TeamID=?"), {matchId, team});
            QVariantList params{matchId, team, 0};
            if (layout->highlights)
                params << line.text(4);
            for (const OnlineValue &v : layout->values)
                params << OnlineValueOf(v, line);
            insert->run(params);
            const QVariant score = OnlineValueOf(layout->score, line);
            // The score goes to the side the team has in the match. A team on neither side still
            // has its statistics stored and the match marked as played, but `changed` stays false,
            // so the round and the rebuild flag are left alone.
            if (team == facts.team1)
                exec(run, QStringLiteral("Update Matches set Team_1_Score=?, Played='T' where Match_ID=?"),
                     {score, matchId});
            else if (team == facts.team2)
                exec(run, QStringLiteral("Update Matches set Team_2_Score=?, Played='T' where Match_ID=?"),
                     {score, matchId});
            else
                exec(run, QStringLiteral("Update Matches set Played='T' where Match_ID=?"), {matchId});
            changed = team == facts.team1 || team == facts.team2;
        }
        if (!changed)
            return;
        run.FlagResult(matchId);
        // Collected here and worked through after the loop, so a round with eight matches has its
        // byes and ladder handled once instead of once per line.
        const Round round{facts.comp, facts.round, facts.group};
        if (!rounds.contains(round))
            rounds << round;
    });
    // Each round a line changed, once after the lines: its byes completed, the
    // last played round brought up to date and, by the profile's option, its
    // ladder flagged for rebuilding.
    try {
        for (const Round &round : rounds) {
            const int c = round.comp, r = round.round, g = round.group;
            ProcessRoundByes(run.tr, c, r, g, [&](int bye) { fixtures::ProcessBye(run.tr, bye); });
            // Read after the byes of the round have been processed, so that their effect on the
            // matches is included.
            const int last = MaxPlayedRound(run.tr, c, g);
            // No group means the round number belongs to the competition, and a group from 1 up
            // has its own row in CompGroups. Group 0 updates neither.
            if (g < 0)
                exec(run, QStringLiteral("Update Comp set Last_Round_Played=? where Comp_ID=?"), {last, c});
            else if (g >= 1)
                exec(run, QStringLiteral("Update CompGroups set LastRoundPlayed=? where CompID=? and GroupNo=?"),
                     {last, c, g});
            const int option = run.options.RebuildLadderOption;
            // Option 1 flags the ladder in any case, option 0 waits until the round is complete,
            // and other values leave the ladder unflagged.
            if (option == 1 || (option == 0 && IsRoundComplete(run.tr, c, r, g)))
                FlagLadderForRebuild(run.tr, run.logId, c, r, g);
        }
    } catch (const db::DbError &e) {
        throw OnlineImportFailure(inningFailure + e.message());
    }
}

// ------------------------------------------------------------------ DETAILED_PLAYERS

void ImportDetailedPlayersSection(OnlineImportRun &run, const QString &sectionText)
{
    // Fills the statistics into line-up rows that already exist; its statements on GamePlayers and
    // PlayerInnings are updates. It therefore has to run after SELECTED_PLAYERS. A sport that is
    // not cricket and has no layout is left out.
    const bool cricket = run.sport == CricketSport;
    const DetailedLayout *layout = DetailedLayoutOf(run.sport);
    if (!cricket && !layout)
        return;
    Section section(run, QStringLiteral("DETAILED_PLAYERS"), QStringLiteral("DETAILED PLAYERS"),
                    QStringLiteral("An error has occurred during the processing of detailed player statistics. The "
                                   "error message is "),
                    sectionText);
    // Either `update` or the pair `batting` and `bowling` is created, depending on the layout. The
    // cricket branch below uses the pair, so it relies on DetailedLayoutOf giving no layout for
    // cricket.
    std::unique_ptr<Statement> update, batting, bowling;
    if (layout) {
        QStringList sets;
        for (const OnlineValue &v : layout->values)
            sets << QString::fromLatin1(v.column) + QStringLiteral("=?");
        update = std::make_unique<Statement>(run.tr, QStringLiteral("Update GamePlayers set %1 where MatchID=? and "
                                                                    "PlayerID=? and TeamID=?")
                                                         .arg(sets.join(QStringLiteral(", "))));
    } else {
        // coalesce(?, How_Out_ID) keeps the stored how-out when null is bound, which happens for a
        // code that MapHowOutCode does not know. The other columns are overwritten.
        batting = std::make_unique<Statement>(
            run.tr, QStringLiteral("Update PlayerInnings set Runs_Scored=?, How_Out_ID=coalesce(?, How_Out_ID),"
                                   " Assistor_ID=?, Bowler_ID=?, FOW=?, Bat_Position=?, Batted=?, Not_Out=?"
                                   " where Match_ID=? and Team_ID=? and Player_ID=? and Innings_Num=?"));
        bowling = std::make_unique<Statement>(
            run.tr, QStringLiteral("Update PlayerInnings set Overs=?, Balls=?, Maidens=?, Wkts=?, Runs_Conceded=?,"
                                   " Bowl_Position=?, Bowled='T'"
                                   " where Match_ID=? and Team_ID=? and Player_ID=? and Innings_Num=?"));
    }
    // The playing positions of the sport, upper-cased abbreviation -> code.
    QHash<QString, int> positions;
    if (layout && !layout->positions.empty()) {
        db::Query q(run.tr, QStringLiteral("Select Upper(Abbrev), UniqueID from Codes where CodeType=-1 and SportID=?"
                                           " order by UniqueID desc"));
        q.setParams({run.sport});
        // The rows come with the highest UniqueID first and insert() overwrites, so the lowest id
        // wins when an abbreviation occurs twice: of ids 12 and 5 under the same text, 5 remains.
        for (q.open(); !q.eof(); q.next())
            positions.insert(q.asString(0).trimmed(), q.asInt(1));
    }
    Statement role(run.tr, QStringLiteral("Update or insert into GamePlayerRoles (MatchID, PlayerID, TeamID, UniqueID)"
                                          " values (?, ?, ?, ?) matching (MatchID, PlayerID, TeamID, UniqueID)"));
    Statement vote(run.tr, QStringLiteral("Update or insert into Votes (Match_ID, Player_ID, Votes, Comp_ID, Team_ID)"
                                          " values (?, ?, ?, ?, ?) matching (Match_ID, Player_ID)"));
    section.each([&](const QString &text, int n) {
        const OnlineLine line(text);
        int matchId = 0;
        if (!section.key(line, 2, QStringLiteral("match id"), n, matchId))
            return;
        const MatchFacts &facts = section.match(matchId);
        const int team = run.teamOf(line.id(3));
        const int member = run.memberOf(line.id(4));
        if (facts.locked) {
            run.skip(excluded(n, section.logName()));
            return;
        }
        if (member <= 0) {
            run.skip(QStringLiteral("Line %1 section DETAILED PLAYERS. Player with onlineID - %2 is not in the database")
                         .arg(n)
                         .arg(line.text(4)));
            return;
        }
        run.FlagResult(matchId);
        if (cricket) {
            const int innings = line.whole(0);
            // Kind 1 is a batting line and kind 2 a bowling line of the same innings. They write
            // different columns of the row, so either may come first. Other kinds change no
            // statistics.
            const int kind = line.whole(1);
            if (kind == 1) {
                const QString code = line.text(12).trimmed();
                const QString howOut = MapHowOutCode(code);
                if (howOut.isEmpty())
                    run.note(QStringLiteral("Line %1 section DETAILED PLAYERS. The how-out code \"%2\" is not known; "
                                            "the stored one is kept")
                                 .arg(n)
                                 .arg(code));
                // Batted and Not_Out both follow from the mapped code. "DNB" becomes "D" and gives
                // Batted F, Not_Out F; "RNO" becomes "Y" and gives Batted T, Not_Out T; an unknown
                // code gives Batted T, Not_Out F while the how-out itself is kept.
                const bool didNotBat = howOut.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
                const bool notOut = howOut == QLatin1String("N") || howOut == QLatin1String("Y");
                batting->run({line.whole(11), howOut.isEmpty() ? QVariant() : QVariant(howOut),
                              run.memberOf(line.id(13)), run.memberOf(line.id(14)), line.whole(15), line.whole(5),
                              didNotBat ? QStringLiteral("F") : QStringLiteral("T"),
                              notOut ? QStringLiteral("T") : QStringLiteral("F"), matchId, team, member, innings});
            } else if (kind == 2) {
                // The bowler's row is under the other side of the match.
                const int bowlingTeam = team == facts.team1 ? facts.team2 : team == facts.team2 ? facts.team1 : 0;
                // A bowling line carries the team that was batting. If that is Team_1 with id 10
                // and Team_2 has id 20, the row updated is the one under team 20. A team on
                // neither side gives 0.
                bowling->run({line.decimal(11), line.whole(12), line.whole(13), line.whole(14), line.whole(15),
                              line.whole(5), matchId, bowlingTeam, member, innings});
            }
            return;
        }
        // A layout can name several position fields. An empty or unknown abbreviation ends up as 0
        // and adds no role.
        for (int field : layout->positions) {
            const QString abbrev = line.text(field).trimmed().toUpper();
            const int code = abbrev.isEmpty() ? 0 : positions.value(abbrev);
            if (code >= 1)
                role.run({matchId, member, team, code});
        }
        QVariantList params;
        for (const OnlineValue &v : layout->values)
            params << OnlineValueOf(v, line);
        // The three keys go last, after the values, because they fill the where clause of the
        // update, in the order match, player, team.
        params << matchId << member << team;
        update->run(params);
        if (layout->votes >= 0) {
            // Matched on match and player, so a repeated line replaces the member's votes. Zero
            // votes are not stored.
            const int votes = line.whole(layout->votes);
            if (votes >= 1)
                vote.run({matchId, member, votes, facts.comp, team});
        }
        if (layout->logKeys)
            run.note(QStringLiteral("%1,%2,%3").arg(matchId).arg(team).arg(member));
    });
}

// ------------------------------------------------------------------ PLAYER_ROLES

void ImportPlayerRolesSection(OnlineImportRun &run, const QString &sectionText)
{
    Section section(run, QStringLiteral("PLAYER_ROLES"), QStringLiteral("PLAYER ROLES"),
                    QStringLiteral("An error has occurred during the processing of Player Roles. The error message is "),
                    sectionText);
    // Takes the active codes of the sport whatever their CodeType, unlike the position list of
    // DETAILED_PLAYERS. The descending order has the same effect as there: the lowest id wins for
    // a repeated abbreviation.
    QHash<QString, int> roles;
    {
        db::Query q(run.tr, QStringLiteral("Select Upper(Abbrev), UniqueID from Codes where SportID=? and RecStatus=1"
                                           " order by UniqueID desc"));
        q.setParams({run.sport});
        for (q.open(); !q.eof(); q.next())
            roles.insert(q.asString(0).trimmed(), q.asInt(1));
    }
    Statement role(run.tr, QStringLiteral("Update or insert into GamePlayerRoles (MatchID, PlayerID, TeamID, UniqueID)"
                                          " values (?, ?, ?, ?) matching (MatchID, PlayerID, TeamID, UniqueID)"));
    section.each([&](const QString &text, int n) {
        const OnlineLine line(text);
        int matchId = 0;
        // The match id is field index 3 in this section, where the other player and team sections
        // have it at index 2.
        if (!section.key(line, 3, QStringLiteral("match id"), n, matchId))
            return;
        if (section.match(matchId).locked) {
            run.skip(excluded(n, section.logName()));
            return;
        }
        const int member = run.memberOf(line.id(0));
        const int team = run.teamOf(line.id(4));
        const QString abbrev = line.text(1);
        if (member <= 0 || team <= 0) {
            run.skip(QStringLiteral("Line %1 section PLAYER ROLES. The %2 with onlineID - %3 is not in the database")
                         .arg(n)
                         .arg(member <= 0 ? QStringLiteral("player") : QStringLiteral("team"),
                              member <= 0 ? line.text(0) : line.text(4)));
            return;
        }
        // An abbreviation that is not in the hash gives 0, so the test below catches unknown
        // roles.
        const int code = roles.value(abbrev.trimmed().toUpper());
        if (code < 1) {
            run.skip(QStringLiteral("Error in line %1 section PLAYER ROLES. The role or position \"%2\" does not appear "
                                    "to be present in the database")
                         .arg(n)
                         .arg(abbrev));
            return;
        }
        run.FlagResult(matchId);
        // The four columns together are the key, so a role that DETAILED_PLAYERS has already
        // stored as a position is not added twice.
        role.run({matchId, member, team, code});
    });
}

// ------------------------------------------------------------------ FINAL_INNING

void ImportFinalInningSection(OnlineImportRun &run, const QString &sectionText)
{
    const QString finalFailure =
        QStringLiteral("An error has occurred during the import of final match data. The error message is ");
    Section section(run, QStringLiteral("FINAL_INNING"), QStringLiteral("FINAL INNINGS"), finalFailure, sectionText);
    // The set answers whether a match has been seen, and the list keeps the order of the file for
    // the bookkeeping afterwards. A match normally has two lines, one per team, and must be listed
    // once.
    QSet<int> closed;
    QList<int> order;
    const bool cricket = run.sport == CricketSport;
    const bool teamSport = IsOnlineTeamSport(run.sport);
    Statement compRules(run.tr, QStringLiteral(
        "Select c.Result_Type_Number, c.Batting_Bonus_Pts, c.Batting_Pts_Runs, c.Bowling_Bonus_Pts,"
        " c.Bowling_Pts_Wkts, c.Bonus_Pts_Innings_Sep, c.Bonus_Pts_Second_Innings, c.Forfeit_Win_For,"
        " c.Forfeit_Win_Agst from Matches m join Comp c on m.Comp_ID=c.Comp_ID where m.Match_ID=?"));
    // Accepts T or Y in either case, with blanks around it, as true; null or other text has to
    // read as false for a bonus rule to stay off.
    const auto yes = [](db::Query &q, int i) {
        const QString v = q.asString(i).trimmed().toUpper();
        return v == QLatin1String("T") || v == QLatin1String("Y");
    };
    section.each([&](const QString &text, int n) {
        const OnlineLine line(text);
        int matchId = 0;
        if (!section.key(line, 2, QStringLiteral("match id"), n, matchId))
            return;
        const MatchFacts &facts = section.match(matchId);
        if (facts.locked) {
            run.skip(QStringLiteral("Line %1 section FINAL MATCH DATA. This game is excluded from the import").arg(n));
            return;
        }
        if (!facts.exists)
            return;
        const int team = run.teamOf(line.id(3));
        QString report = line.text(4);
        report.remove(QLatin1Char('"'));
        report = breaksTo(report, QStringLiteral("\n"));
        QString h1 = breaksTo(line.text(5), QStringLiteral(";"));
        QString h2 = breaksTo(line.text(6), QStringLiteral(";"));
        const QString h3 = breaksTo(line.text(7), QStringLiteral(";"));
        const QString h4 = breaksTo(line.text(8), QStringLiteral(","));
        const int result = line.whole(9);
        // The test team > 0 matters because an unknown team is 0 and could otherwise equal an
        // unset Team_1 or Team_2. The result is 1 or 2 for the side, or 0 for neither.
        const int side = team > 0 && team == facts.team1 ? 1 : team > 0 && team == facts.team2 ? 2 : 0;
        // Results 1 and 5 make the line's team the winner, and 5 also builds column names from the
        // side. With side 0 those would be Team_0_Score and Team_3_Score, so such a line must stop
        // here.
        if (teamSport && side == 0 && (result == 1 || result == 5)) {
            run.skip(QStringLiteral("Line %1 section FINAL MATCH DATA. The team with onlineID - %2 is not a team of "
                                    "match %3; the line is skipped")
                         .arg(n)
                         .arg(line.text(3))
                         .arg(matchId));
            return;
        }
        compRules.q.setParams({matchId});
        compRules.q.open();
        CricketBonusRules rules;
        const int resultTemplate = compRules.q.asInt(0);
        rules.battingBonus = compRules.q.asDouble(1);
        rules.battingRuns = compRules.q.asInt(2);
        rules.bowlingBonus = compRules.q.asDouble(3);
        rules.bowlingWickets = compRules.q.asInt(4);
        rules.inningsSeparate = yes(compRules.q, 5);
        rules.secondInnings = yes(compRules.q, 6);
        const QVariant forfeitFor = compRules.q.isNull(7) ? QVariant() : compRules.q.asVariant(7);
        const QVariant forfeitAgainst = compRules.q.isNull(8) ? QVariant() : compRules.q.asVariant(8);
        compRules.q.close();

        if (cricket && side != 0) {
            const int us = side == 1 ? facts.team1 : facts.team2;
            const int them = side == 1 ? facts.team2 : facts.team1;
            // Reads one figure from the rows that INNING stored, which is why that section has to
            // come first. An innings that was not played has no row and counts as 0. The column
            // name is put into the SQL text, so it must stay a literal from this code.
            const auto inningsValue = [&](const char *column, int teamId, int innings) {
                return firstValue(run, QStringLiteral("Select %1 from TeamInnings where Match_ID=? and Team_ID=? and"
                                                         " Innings_Num=?")
                                              .arg(QLatin1String(column)),
                                  {matchId, teamId, innings})
                    .toInt();
            };
            const double points = firstValue(run, QStringLiteral("Select Points from ResultCtrl where Result_ID=?"
                                                                    " and Result_Type_ID=?"),
                                             {resultTemplate, result})
                                      .toDouble();
            // Batting points come from the team's own scores, bowling points from the wickets its
            // opponents lost.
            const double batting = CricketBattingPoints(rules, inningsValue("Score", us, 1), inningsValue("Score", us, 2));
            const double bowling =
                CricketBowlingPoints(rules, inningsValue("Wkts", them, 1), inningsValue("Wkts", them, 2));
            const QString s = QString::number(side);
            exec(run, QStringLiteral("Update Matches set Team%1_Result_Type=?, Team%1_Points=?, Team%1_Batting_Pts=?,"
                                        " Team%1_Bowling_Pts=?, Team%1_Total_Pts=?, MatchReport%1=? where Match_ID=?")
                             .arg(s),
                 {result, points, batting, bowling, points + batting + bowling, h1, matchId});
        }
        // Worked out anew after every line, from the points without the bonuses. After the first
        // line the other side may still be null and count as 0, so 6 against null names Team_1;
        // when the second line brings 6 as well, the winner becomes 0.
        if (cricket)
            exec(run, QStringLiteral("Update Matches set Winner=case when coalesce(Team1_Points, 0) >"
                                        " coalesce(Team2_Points, 0) then Team_1 when coalesce(Team1_Points, 0) <"
                                        " coalesce(Team2_Points, 0) then Team_2 else 0 end where Match_ID=?"),
                 {matchId});
        if (teamSport) {
            // For these sports the texts built from the stored player statistics replace the
            // highlights of the file, but just when they are not empty. They depend on the player
            // sections having run before.
            if (run.sport == 1) {
                const QString best = run.stats.MatchBestPlayersText(run.bookkeeping.run, matchId, team);
                const QString scorers = run.stats.MatchGoalScorersText(run.bookkeeping.run, matchId, team);
                if (!best.isEmpty())
                    h1 = best;
                if (!scorers.isEmpty())
                    h2 = scorers;
            } else if (run.sport == 18) {
                const QString scorers = run.stats.MatchGoalScorersText(run.bookkeeping.run, matchId, team);
                if (!scorers.isEmpty())
                    h1 = scorers;
            }
            // The number of highlight columns depends on the sport. The two optional pieces of SQL
            // and the two optional parameters use the same flags, which keeps placeholders and
            // values in step.
            const bool third = run.sport == 1 || run.sport == 10, fourth = run.sport == 10;
            exec(run, QStringLiteral("Update TeamStat set Highlights=?, Highlights2=?%1%2 where MatchID=? and"
                                        " TeamID=? and PeriodNo=0")
                             .arg(third ? QStringLiteral(", Highlights3=?") : QString(),
                                  fourth ? QStringLiteral(", Highlights4=?") : QString()),
                 QVariantList{h1, h2} + (third ? QVariantList{h3} : QVariantList{}) +
                     (fourth ? QVariantList{h4} : QVariantList{}) + QVariantList{matchId, team});
        }
        // The match row's own columns in one statement.
        QStringList sets;
        // `sets` and `params` grow together: an entry with a "?" needs its value added at the same
        // point, and matchId comes last for the where clause.
        QVariantList params;
        if (teamSport) {
            if (side != 0) {
                sets << QStringLiteral("MatchReport%1=?").arg(side);
                params << report;
            }
            // Result 1 names the winner, 3 clears both winner and forfeit, 4 marks a forfeit
            // without touching the winner, and 5 is a forfeit with a winner and the competition's
            // forfeit scores. Other results leave these columns as they are.
            switch (result) {
            case 1:
                sets << QStringLiteral("Winner=?");
                params << team;
                break;
            case 3:
                sets << QStringLiteral("Winner=0") << QStringLiteral("Forfeit='F'");
                break;
            case 4:
                sets << QStringLiteral("Forfeit='T'");
                break;
            case 5:
                sets << QStringLiteral("Forfeit='T'") << QStringLiteral("Winner=?")
                     << QStringLiteral("Team_%1_Score=?").arg(side) << QStringLiteral("Team_%1_Score=?").arg(3 - side);
                // The values follow the placeholders: winner, own score, other score. For side 2,
                // Team_2_Score gets Forfeit_Win_For and Team_1_Score, from 3 - 2, gets
                // Forfeit_Win_Agst.
                params << team << forfeitFor << forfeitAgainst;
                break;
            default:
                break;
            }
        }
        sets << QStringLiteral("Imported='T'") << QStringLiteral("Played=?") << QStringLiteral("ImportTime=?");
        // Played is written again here, so a result of 0 sets a match back to not played even
        // though INNING had marked it as played.
        params << (result > 0 ? QStringLiteral("T") : QStringLiteral("F")) << run.now << matchId;
        exec(run, QStringLiteral("Update Matches set %1 where Match_ID=?").arg(sets.join(QStringLiteral(", "))), params);
        run.FlagResult(matchId);
        if (!closed.contains(matchId)) {
            closed.insert(matchId);
            order << matchId;
        }
    });
    // The result bookkeeping of every match the section closed, as the match
    // entry runs it (once per match, after both of its lines): result texts
    // and knockout places, ladder points, game payments. A failure here ends
    // the import.
    try {
        // Read once before the loop and handed to each match, which saves a query per match.
        const QSet<int> feeders = fixtures::KnockoutFeeders(run.tr);
        for (int matchId : order) {
            run.stats.UpdateResultDescriptions(run.bookkeeping.run, matchId);
            fixtures::AdvanceKnockoutTeams(run.bookkeeping.run, matchId, feeders);
        }
        // The ladder points of the matches, read with one select per batch.
        for (qsizetype i = 0; i < order.size(); i += 500) {
            // Batches keep the "in" list limited: 1200 matches make lists of 500, 500 and 200,
            // since mid() stops at the end of the list. The ids are integers checked by
            // Section::key, so they can be joined into the SQL text.
            QStringList ids;
            for (int matchId : order.mid(i, 500))
                ids << QString::number(matchId);
            RecalcLadderPointsWhere(run.tr, QStringLiteral("m.Match_ID in (%1)").arg(ids.join(QLatin1Char(','))));
        }
        if (run.options.Players) {
            // One calculator serves the whole loop. Payments follow the line-ups, so they are
            // updated just when players are imported.
            TGamePayCalculator calculator(run.tr);
            for (int matchId : order)
                UpdateGamePayments(run.tr, matchId, -1, -1, calculator);
        }
    } catch (const db::DbError &e) {
        throw OnlineImportFailure(finalFailure + e.message());
    } catch (const std::exception &e) {
        throw OnlineImportFailure(finalFailure + QString::fromStdString(e.what()));
    }
}

// ------------------------------------------------------------------ the teams' season statistics

void UpdateImportedTeamsSeasonStats(OnlineImportRun &run)
{
    // Every team of a match the run changed, once, as the program's own save
    // keeps both teams' season statistics with the result.
    QList<int> matches(run.resultsTaken.cbegin(), run.resultsTaken.cend());
    // A QSet has no fixed order; sorting makes the updates run in the same order for the same
    // matches.
    std::sort(matches.begin(), matches.end());
    QList<std::pair<int, int>> teams;   // competition, team
    try {
        for (int matchId : matches) {
            // The sides are read again instead of being taken from a section's facts, because the
            // knockout step of FINAL_INNING may have placed teams in the meantime.
            db::Query &q = run.statement(QStringLiteral("Select Comp_ID, Team_1, Team_2 from Matches where Match_ID=?"));
            q.setParams({matchId});
            q.open();
            for (int side = 1; !q.eof() && side <= 2; ++side) {
                // The loop variable is also the column index: 1 is Team_1 and 2 is Team_2. The
                // pair includes the competition, so a team that played in two competitions is
                // updated for both.
                const std::pair<int, int> team{q.asInt(0), q.asInt(side)};
                if (team.second > 0 && !teams.contains(team))
                    teams << team;
            }
            q.close();
        }
        for (const auto &[comp, team] : teams)
            run.stats.UpdateTeamSeasonStats(run.tr, team, comp);
    } catch (const db::DbError &e) {
        throw OnlineImportFailure(
            QStringLiteral("An error has occurred in updating the teams' season statistics. The error message is ") +
            e.message());
    }
}

// ------------------------------------------------------------------ the file

bool ImportOnlineResultsSections(OnlineImportRun &run, const QStringList &fileLines, int &count)
{
    // Set first, so that the caller gets 0 when the file is refused below.
    count = 0;
    const auto running = [&run] { return !run.running || run.running(); };
    const QString matches = ExtractFileSection(fileLines, QStringLiteral("MATCH"));
    // A file without a MATCH section is refused before anything is written, also when scores are
    // not among the chosen options.
    if (matches.isEmpty())
        return false;
    const auto statusLine = [&run](bool span, bool progress, const QString &text, int height) {
        if (run.status)
            run.status->AddStatusLine(span, progress, text, height);
    };
    statusLine(true, false, QStringLiteral("Preparing to process Online Results file..."), 50);
    if (run.options.Scores) {
        statusLine(false, true, QStringLiteral("Match Data - Section 1 of 6"), 50);
        count = ImportMatchSection(run, matches);
    }
    // Runs one importer if its option is on and the run has not been stopped. Its text is cut out
    // of the file at that point, so sections that are not wanted are not extracted.
    const auto section = [&](bool flag, const QString &name, const QString &title,
                             void (*importer)(OnlineImportRun &, const QString &)) {
        if (!flag || !running())
            return;
        statusLine(false, true, title, 50);
        importer(run, ExtractFileSection(fileLines, name));
    };
    // The order of these calls matters. SELECTED_PLAYERS inserts the rows that DETAILED_PLAYERS
    // updates, INNING stores the scores, wickets and the period 0 row that FINAL_INNING needs, and
    // FINAL_INNING closes the matches from what the others have written.
    section(run.options.Players, QStringLiteral("SELECTED_PLAYERS"), QStringLiteral("Selected Players - Section 2 of 6"),
            ImportSelectedPlayersSection);
    section(run.options.Scores, QStringLiteral("INNING"), QStringLiteral("Team Match Data - Section 3 of 6"),
            ImportInningSection);
    section(run.options.Players, QStringLiteral("DETAILED_PLAYERS"), QStringLiteral("Detailed Players - Section 4 of 6"),
            ImportDetailedPlayersSection);
    section(run.options.Players, QStringLiteral("PLAYER_ROLES"),
            QStringLiteral("Player Roles/Positions - Section 5 of 6"), ImportPlayerRolesSection);
    section(run.options.Scores, QStringLiteral("FINAL_INNING"), QStringLiteral("Final Match Data - Section 6 of 6"),
            ImportFinalInningSection);
    // Not tied to the running test: after a stop, the matches already changed still need their
    // teams' season statistics brought up to date.
    UpdateImportedTeamsSeasonStats(run);
    statusLine(true, false, OnlineImportSummary(count, int(run.skipped.size())), 50);
    // what was left out, and why (all of it is in the import log)
    for (qsizetype i = 0; i < run.skipped.size() && i < OnlineImportSkipsShown; ++i)
        statusLine(true, false, run.skipped.at(i), 0);
    // The display is cut at OnlineImportSkipsShown lines, and this line gives the number beyond
    // it; with 8 more than the limit it says 8.
    if (run.skipped.size() > OnlineImportSkipsShown)
        statusLine(true, false,
                   QStringLiteral("... and %1 more lines skipped; the import log lists them all")
                       .arg(run.skipped.size() - OnlineImportSkipsShown),
                   0);
    // True says that the file had matches and was processed. It is also returned after a stop,
    // while a failed section leaves by exception.
    return true;
}

} // namespace pennant::sync
