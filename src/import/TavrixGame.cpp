/*
 * Moves one basketball match between the database and the federation's game file, in both
 * directions, and checks it against the federation's rules. Exporting validates the match, asks
 * about warnings, reads it in a read-only transaction and writes the file, then hands over to the
 * upload site. Importing parses a file, finds its match by team codes and date, gets the user's
 * consent, and writes result, periods, line-ups and totals in one transaction. The sides are
 * indexed 0 and 1 throughout, for Team_1 and Team_2. In GamePlayers the player id -999 marks a
 * side's team-total row, which the checks and sums must treat apart from real players.
 */
#include "import/TavrixGame.h"

#include "core/DateHelpers.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "core/TextHelpers.h"
#include "core/Rights.h"
#include "ladders/OwedStatRebuilds.h"
#include "ladders/StatsModule.h"
#include "results/Lineups.h"
#include "results/MatchSave.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/settings/SettingsStore.h>
#include <platform/sys/Errors.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <cmath>

namespace pennant::import {

namespace {

// A NULL statistic counts as 0, so sums and comparisons in the checks need no NULL handling of
// their own.
double number(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? 0.0 : v.toDouble();
}

// A figure in a message: whole numbers without decimals.
QString figure(double v)
{
    // 80.0 is shown as "80" and 12.5 as "12.5". The 1e15 bound keeps the cast to qint64 within
    // range, and infinity, which equals its own floor, is kept out of the cast by it too.
    return v == std::floor(v) && std::fabs(v) < 1e15 ? QString::number(qint64(v)) : QString::number(v);
}

// A playing number as a whole number: none counts as 0; false when it is not one.
bool playNumber(const QVariant &playNo, int &n)
{
    // Callers have to test the return value before using n. A blank number gives true with n = 0,
    // which the 4 to 19 check then reports as out of range rather than as invalid.
    const QString text = playNo.toString().trimmed();
    n = 0;
    return text.isEmpty() || ReadWholeNumber(text, n);
}

// The match's number of extra periods: its highest period above 4.
int extraPeriods(db::Transaction &tr, int matchId)
{
    // A match without TeamStat rows gives a NULL maximum, which becomes 0 and so no extra periods.
    // A highest period of 6 gives 2.
    const int highest = db::scalar(tr, QStringLiteral("Select max(PeriodNo) from TeamStat where MatchID=?"), {matchId}).toInt();
    return highest > 4 ? highest - 4 : 0;
}

// Both teams of a match with their final scores. Index 0 is Team_1 and index 1 is Team_2, the same
// numbering the check loops use for side.
struct MatchSides
{
    int team[2] = {0, 0};
    QString name[2];
    double score[2] = {0, 0};
};

// An unknown match id is not an error here: the result keeps team ids 0, empty names and zero
// scores, and the checks run against those.
MatchSides readSides(db::Transaction &tr, int matchId)
{
    db::Query q(tr, QStringLiteral("Select m.Team_1, m.Team_2, m.Team_1_Score, m.Team_2_Score, t1.Name, t2.Name"
                                   " from Matches m left join Teams t1 on t1.Team_ID=m.Team_1"
                                   " left join Teams t2 on t2.Team_ID=m.Team_2 where m.Match_ID=?"));
    q.setParams({matchId});
    q.open();
    MatchSides s;
    if (q.eof())
        return s;
    // The select lists its columns in pairs, ids at 0 and 1, scores at 2 and 3, names at 4 and 5,
    // so the offsets here depend on that order.
    for (int i = 0; i < 2; ++i) {
        s.team[i] = q.asInt(i);
        s.score[i] = number(q.asVariant(2 + i));
        s.name[i] = q.asString(4 + i);
    }
    return s;
}

// One GamePlayers row as the checks need it, read once and shared by them. The team-total row is
// among them, with player = -999.
struct LineupRow
{
    int team = 0, player = 0;
    QVariant playNo;
    double minutes = 0, points = 0;
    bool hasFederationNumber = false;
};

} // namespace

// ------------------------------------------------------------------ checks

bool ValidateTavrixGame(db::Transaction &tr, int matchId, QString &errors, QString &warnings, int checks)
{
    // TavrixAllChecks is a bit of its own and not the union of the others, so it has to be
    // expanded before the single bits are tested.
    if (checks & TavrixAllChecks)
        checks = TavrixPlayerCount | TavrixPlayNumbers | TavrixDuplicateNumbers | TavrixPoints | TavrixPlayingTime |
                 TavrixFederationNumbers;
    QStringList err, warn;
    const MatchSides m = readSides(tr, matchId);
    QList<LineupRow> rows;
    {
        // The left join keeps line-up rows whose player has no Playraw record. Their ExtraID1
        // comes back as an empty string, so such a player counts as having no federation number.
        // An ExtraID1 of blanks counts the same, because of the trim.
        db::Query q(tr, QStringLiteral("Select g.TeamID, g.PlayerID, g.PlayNo, g.Stat20, g.Stat21,"
                                       " Coalesce(Trim(p.ExtraID1),'') from GamePlayers g"
                                       " left join Playraw p on p.Player_ID=g.PlayerID where g.MatchID=?"));
        q.setParams({matchId});
        for (q.open(); !q.eof(); q.next())
            rows.append({q.asInt(0), q.asInt(1), q.asVariant(2), number(q.asVariant(3)), number(q.asVariant(4)),
                         !q.asString(5).isEmpty()});
    }
    // The team-total row is not a person, so the counts of players, federation numbers, playing
    // numbers and minutes leave it out. The points check below does include it.
    const auto isPlayer = [](const LineupRow &r) { return r.player != -999; };

    if (checks & TavrixPlayerCount) {
        for (int side = 0; side < 2; ++side) {
            int count = 0;
            // The count adds a true comparison as 1. A side with 4 or 13 players is an error, 5
            // and 12 are both accepted.
            for (const LineupRow &r : rows)
                count += r.team == m.team[side] && isPlayer(r);
            if (count < 5 || count > 12)
                err << QStringLiteral("There must be 5-12 players in  the team %1 and there are %2").arg(m.name[side]).arg(count);
        }
    }
    // Counted over both teams together, so one message covers the match.
    if (checks & TavrixFederationNumbers) {
        int count = 0;
        for (const LineupRow &r : rows)
            count += isPlayer(r) && !r.hasFederationNumber;
        if (count > 0)
            err << QStringLiteral("There are %1 players in the game who do not have a FNA Number").arg(count);
    }
    // Gives at most one message for the match. An unreadable number takes precedence, and the
    // out-of-range message appears when every player's number could be read.
    if (checks & TavrixPlayNumbers) {
        int outside = 0;
        bool invalid = false;
        for (const LineupRow &r : rows) {
            int n = 0;
            if (!isPlayer(r))
                continue;
            if (!playNumber(r.playNo, n))
                invalid = true;
            else if (n < 4 || n > 19)
                ++outside;
        }
        if (invalid)
            err << QStringLiteral("There are players in the game whose player number is invalid");
        else if (outside > 0)
            err << QStringLiteral("There are players in the game whose player number is not between 4 and 19");
    }
    if (checks & TavrixDuplicateNumbers) {
        // Team 1's players, and every row of team 2 (its team-total row too).
        const auto counted = [&](const LineupRow &r, int side) {
            return r.team == m.team[side] && (side == 1 || isPlayer(r));
        };
        // One unreadable number among the counted rows skips the duplicate search for both teams.
        // The playing-number check is the one with a message for unreadable player numbers.
        bool readable = true;
        for (const LineupRow &r : rows) {
            int n = 0;
            if ((counted(r, 0) || counted(r, 1)) && !playNumber(r.playNo, n))
                readable = false;
        }
        // Looks for duplicates number by number from 4 to 19, team 1 before team 2, and stops at
        // the first one, so a match yields at most one duplicate message. Blank numbers read as 0
        // and lie outside the loop, so two players without a number are not duplicates.
        for (int n = 4; readable && n <= 19; ++n) {
            int found = -1;
            for (int side = 0; side < 2 && found < 0; ++side) {
                int count = 0;
                for (const LineupRow &r : rows) {
                    int k = 0;
                    count += counted(r, side) && playNumber(r.playNo, k) && k == n;
                }
                if (count > 1)
                    found = side;
            }
            if (found >= 0) {
                err << QStringLiteral("There are duplicate player numbers in %1").arg(m.name[found]);
                break;
            }
        }
    }
    if (checks & TavrixPoints) {
        // A team without period rows keeps the sum 0, so it still gets an error when its final
        // score is not 0.
        double periodSum[2] = {0, 0};
        // Period 0 holds the team's total for the match. Including it would count the points
        // twice: quarters of 20, 18, 22 and 20 make 80, but 160 with the total added.
        db::Query q(tr, QStringLiteral("Select TeamID, Sum(Stat21) from TeamStat where MatchID=? and PeriodNo>0"
                                       " group by TeamID"));
        q.setParams({matchId});
        for (q.open(); !q.eof(); q.next())
            for (int side = 0; side < 2; ++side)
                if (q.asInt(0) == m.team[side])
                    periodSum[side] = number(q.asVariant(1));
        for (int side = 0; side < 2; ++side)
            if (periodSum[side] != m.score[side])
                err << QStringLiteral("The sum of points for each period(%1) does not equal the total(%2) for %3")
                           .arg(figure(periodSum[side]), figure(m.score[side]), m.name[side]);
        // The team-total row is summed with the players here, so points credited to the team and
        // to no player still count towards the score.
        for (int side = 0; side < 2; ++side) {
            double sum = 0;
            for (const LineupRow &r : rows)
                if (r.team == m.team[side])
                    sum += r.points;
            if (sum != m.score[side])
                err << QStringLiteral("The sum of player points (%1) does not equal the total(%2) for %3")
                           .arg(figure(sum), figure(m.score[side]), m.name[side]);
        }
    }
    if (checks & TavrixPlayingTime) {
        const int e = extraPeriods(tr, matchId);
        // Five players on court for 40 minutes make 200, and each extra period of 5 minutes adds
        // 25 player-minutes in play but 5 to these two figures. With e = 1 the total is 205 and
        // the limit for one player 45.
        const int total = 200 + 5 * e, limit = 40 + 5 * e;
        for (int side = 0; side < 2; ++side) {
            double minutes = 0;
            int over = 0;
            for (const LineupRow &r : rows) {
                if (r.team != m.team[side] || !isPlayer(r))
                    continue;
                minutes += r.minutes;
                over += r.minutes > limit;
            }
            // The total is allowed 5 minutes either way: without extra periods 195 to 205 passes.
            // Being outside is a warning, which the user may acknowledge, while a single player
            // over the limit is an error and stops an export.
            if (minutes < total - 5 || minutes > total + 5)
                warn << QStringLiteral("Total time for %1 is %2 minutes which is outside the range(%3 -%4)")
                            .arg(m.name[side], figure(minutes))
                            .arg(total - 5)
                            .arg(total + 5);
            if (over == 1)
                err << QStringLiteral("There is 1 player in %1 who has more than %2 minutes game time")
                           .arg(m.name[side])
                           .arg(limit);
            else if (over > 1)
                err << QStringLiteral("There are %1 players in %2 who have more than %3 minutes game time")
                           .arg(over)
                           .arg(m.name[side])
                           .arg(limit);
        }
    }
    // Both output strings are overwritten on each call, so text left in them by the caller is
    // lost. Warnings do not affect the return value.
    errors = err.join(QLatin1Char('\n'));
    warnings = warn.join(QLatin1Char('\n'));
    return errors.isEmpty();
}

bool ValidateTavrixGame(db::Connection &conn, int matchId, QString &errors, QString &warnings, int checks)
{
    return db::readOnly(conn,
                        [&](db::Transaction &tr) { return ValidateTavrixGame(tr, matchId, errors, warnings, checks); });
}

// ------------------------------------------------------------------ export

TavrixExportGame ReadTavrixExportGame(db::Transaction &tr, int matchId)
{
    TavrixExportGame g;
    db::Query q(tr, QStringLiteral("Select m.Match_Date, m.Team_1, m.Team_2, m.Team_1_Score, m.Team_2_Score,"
                                   " m.Attendance, t1.Alternate_ID, t1.Name, t2.Alternate_ID, t2.Name from Matches m"
                                   " left join Teams t1 on t1.Team_ID=m.Team_1 left join Teams t2 on t2.Team_ID=m.Team_2"
                                   " where m.Match_ID=?"));
    q.setParams({matchId});
    q.open();
    // Unlike the checks, the export raises on an unknown match, so no file is made from default
    // values.
    if (q.eof())
        throw EPYCException(QStringLiteral("Match %1 does not exist.").arg(matchId));
    g.date = q.asDate(0);
    // The side is decided by these two ids for the period points and the line-ups alike, so team A
    // of the file is always Team_1 of the match.
    const int team[2] = {q.asInt(1), q.asInt(2)};
    g.scoreA = q.asVariant(3);
    g.scoreB = q.asVariant(4);
    g.attendance = q.asVariant(5);
    g.teamAId = q.asString(6);
    g.teamAName = q.asString(7);
    g.teamBId = q.asString(8);
    g.teamBName = q.asString(9);
    // The query is finished with before the helper and the following queries run in the same
    // transaction.
    q.close();
    g.extraPeriods = extraPeriods(tr, matchId);

    db::Query periods(tr, QStringLiteral("Select TeamID, PeriodNo, Stat21 from TeamStat where MatchID=? and"
                                         " PeriodNo between 1 and 7"));
    periods.setParams({matchId});
    for (periods.open(); !periods.eof(); periods.next()) {
        // A NULL period score goes out as 0.0. The final scores and the attendance above, and the
        // player figures below, are passed on as read, NULL included.
        const QVariant points = periods.isNull(2) ? QVariant(0.0) : periods.asVariant(2);
        if (periods.asInt(0) == team[0])
            g.periodPointsA.insert(periods.asInt(1), points);
        if (periods.asInt(0) == team[1])
            g.periodPointsB.insert(periods.asInt(1), points);
    }

    // The rows with a member record, and the team-total row.
    QString columns;
    // The select is built from TavrixStatColumns, and the loop that reads the rows walks the same
    // list, so the two stay in step when the list changes. Stat8 is selected ahead of it at
    // position 5, which is why the list starts at position 6.
    for (int c : TavrixStatColumns)
        columns += QStringLiteral(", g.Stat%1").arg(c);
    // Rows whose player has no Playraw record are left out, except the team-total row, which never
    // needs one. Ordering by PlayerID puts -999 ahead of the members with positive ids.
    db::Query rows(tr, QStringLiteral("Select g.PlayerID, g.PlayNo, p.ExtraID1, p.Surname, p.First_name, g.Stat8%1"
                                      " from GamePlayers g left join Playraw p on p.Player_ID=g.PlayerID"
                                      " where g.MatchID=? and g.TeamID=? and (p.Player_ID is not null or"
                                      " g.PlayerID=-999) order by g.PlayerID")
                           .arg(columns));
    // The same statement runs once for each side with new parameters, and is closed after each run
    // before they are set again.
    for (int side = 0; side < 2; ++side) {
        rows.setParams({matchId, team[side]});
        for (rows.open(); !rows.eof(); rows.next()) {
            TavrixExportRow r;
            // The file has its own identifier for the team-total row. A member goes out under the
            // federation number in ExtraID1, not under the database's Player_ID.
            r.identifier = rows.asInt(0) == -999 ? QString::number(TavrixTeamTotalId) : rows.asString(2);
            r.playNo = rows.asString(1);
            r.surname = rows.asString(3);
            r.firstName = rows.asString(4);
            r.stats.insert(8, rows.asVariant(5));
            for (int i = 0; i < int(TavrixStatColumns.size()); ++i)
                r.stats.insert(TavrixStatColumns[i], rows.asVariant(6 + i));
            (side == 0 ? g.rowsA : g.rowsB).append(r);
        }
        rows.close();
    }
    return g;
}

QString TavrixGameFileName(int matchId, const QString &team1Name, const QString &team2Name)
{
    // The names are filled in by one two-argument call, so a "%" sequence inside a team name is
    // not taken for a placeholder. Match 12 of Reds and Blues gives "12 Reds vs Blues.txt".
    QString name = QStringLiteral("%1 %2 vs %3.txt").arg(matchId).arg(team1Name, team2Name);
    name = ReplaceFileNameChars(name, {});
    name.remove(QLatin1Char('|'));
    // Control characters are removed from the end backwards, so a removal does not shift the
    // characters still to be looked at.
    for (qsizetype i = name.size() - 1; i >= 0; --i)
        if (name.at(i).unicode() < 0x20)
            name.remove(i, 1);
    return name;
}

QString ExportTavrixGameFile(db::Connection &conn, int matchId, const QString &folder)
{
    // The read transaction is over before the file is opened, so no transaction is held during the
    // disk work.
    const TavrixExportGame g =
        db::readOnly(conn, [&](db::Transaction &tr) { return ReadTavrixExportGame(tr, matchId); });
    const QString fileName = QDir(folder).filePath(TavrixGameFileName(matchId, g.teamAName, g.teamBName));
    // QSaveFile writes to a temporary file and puts it in place on commit. If the write is short
    // or commit fails, the exception leaves a previous file of the same name as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("The file %1 cannot be created: %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    const QByteArray bytes = WriteTavrixGameFile(g);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(QStringLiteral("The file %1 cannot be written: %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return fileName;
}

QString TavrixUploadSite()
{
    return ReadSetting(QStringLiteral("Tavrix Upload Site"), QString(), QStringLiteral("S"), true, LauncherKey)
        .toString()
        .trimmed();
}

bool IsTavrixUploadAddress(const QString &site)
{
    // Strict parsing makes a malformed address invalid instead of repairing it. An address typed
    // without its scheme is refused as well, since the scheme must be http or https.
    const QUrl url(site.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString CreateTavrixGameFile(db::Connection &conn, int matchId, const TavrixExportCommand &command)
{
    QString created; // the file's name once it is made
    // Each step that stops the command leaves the body; a failure raises.
    [&] {
        // The right is checked first, so a user without it is refused before the match is read or
        // a question asked.
        CheckWrite(raExport);
        QString errors, warnings;
        // Errors end the command here, with the warnings added below them so that the user sees
        // both at once. The checks that produce them run in a transaction separate from the later
        // export.
        if (!ValidateTavrixGame(conn, matchId, errors, warnings, TavrixAllChecks)) {
            QString text = QStringLiteral("The game may not be exported until the following errors and warnings are "
                                          "attended to:\n\n") +
                           errors;
            if (!warnings.isEmpty())
                text += QLatin1Char('\n') + warnings;
            throw EPYCException(ApplyTerminology(text));
        }
        // Without an acknowledgeWarnings callback the warnings count as declined. The command then
        // ends without an exception and returns an empty name, which is how a caller tells it from
        // a failure.
        if (!warnings.isEmpty() &&
            !(command.acknowledgeWarnings &&
              command.acknowledgeWarnings(
                  ApplyTerminology(QStringLiteral("Do you acknowledge the following warning(s) before creating the "
                                                  "file?\n\n") +
                                   warnings))))
            return;
        const QString fileName = ExportTavrixGameFile(conn, matchId, command.exportFolder);
        const QString shown = QDir::toNativeSeparators(fileName);
        // The name is copied before the upload address is looked at, because both branches below
        // tell the user that it is already on the clipboard.
        if (command.copyToClipboard)
            command.copyToClipboard(shown);
        if (IsTavrixUploadAddress(command.uploadSite)) {
            ui::dialogs().message(
                QStringLiteral("Tavrix game file has been created at %1. The path and name of this file has been "
                               "pasted to the clipboard. You will now be  taken to the Tavrix site to upload it. "
                               "Please ensure that you are online before pressing OK")
                    .arg(shown),
                ui::Icon::Information);
            if (command.openAddress)
                command.openAddress(command.uploadSite.trimmed());
        } else {
            // The file stays, its name on the clipboard: the upload is what cannot be done.
            throw EPYCException(
                QStringLiteral("No Tavrix website has been configured for uploading these files to, please do this "
                               "from Workstation Configuration -->  Paths. The path and name of the created match "
                               "file has been added to the clipboard for pasting in the Tavrix Upload site"));
        }
        // Reached when the upload address was usable. With an unusable one the exception above
        // leaves the function although the file has been written.
        created = fileName;
    }();
    return created;
}

// ------------------------------------------------------------------ writing a game into its match

int FindTeamByAlternateId(db::Transaction &tr, const QString &code)
{
    // An empty code is answered without a query, otherwise it would match a team stored with an
    // empty Alternate_ID. A code without a team gives a NULL result, which becomes 0.
    return code.isEmpty()
               ? 0
               : db::scalar(tr, QStringLiteral("Select first 1 Team_ID from Teams where Alternate_ID=?"), {code}).toInt();
}

void WriteTavrixResult(db::Transaction &tr, const TavrixGameTarget &t, const TavrixGame &g)
{
    // 80 to 75 gives Team_1's id, 75 to 80 gives Team_2's, and equal scores give 0.
    const int winner = g.scoreA > g.scoreB ? t.team[0] : g.scoreB > g.scoreA ? t.team[1] : 0;
    db::exec(tr,
             QStringLiteral("Update Matches Set Played='T', Imported='T', Team_1_Score=?, Team_2_Score=?, Attendance=?,"
                            " Winner=? where Match_ID=?"),
             {g.scoreA, g.scoreB, g.attendance, winner, t.matchId});
}

void WriteTavrixPeriodScores(db::Transaction &tr, const TavrixGameTarget &t, const TavrixGame &g)
{
    // Deleting first removes periods that the file does not have, such as an extra period left
    // from an earlier entry of the same match.
    db::exec(tr, QStringLiteral("Delete from TeamStat where MatchID=?"), {t.matchId});
    db::Query period(tr, QStringLiteral("Insert into TeamStat(MatchID,TeamID,PeriodNo,Stat21) Values(?,?,?,?)"));
    // Period 0 takes the final score, and period p takes entry p - 1 of the file's list, which
    // starts at 0. With one extra period p runs from 0 to 5, making 12 rows for the two sides.
    // WriteTavrixSideTotals later updates the period-0 rows and depends on them being here.
    for (int p = 0; p <= 4 + g.extraPeriods; ++p) {
        for (int side = 0; side < 2; ++side) {
            const int points = p == 0 ? (side == 0 ? g.scoreA : g.scoreB) : g.periodPoints.value(p - 1)[side];
            period.setParams({t.matchId, t.team[side], p, points});
            period.execute();
        }
    }
}

void WriteTavrixSide(db::Transaction &tr, const TavrixGameTarget &t, int side, const QList<TavrixStatLine> &lines,
                     const std::function<void(const TavrixStatLine &line)> &written)
{
    const int teamId = t.team[side];
    // Clears the side's earlier line-up, the team-total row included, so players who are not in
    // the file do not stay in the match.
    db::exec(tr, QStringLiteral("Delete from GamePlayers where MatchID=? and TeamID=?"), {t.matchId, teamId});
    db::Query member(tr, QStringLiteral("Select first 1 Player_ID from Playraw where ExtraID1=?"));
    QString columns, marks;
    // This one list sets the order of the column names, the parameter marks and the values bound
    // for each line. Changing it changes all three together, but the five fixed parameters must
    // stay in front of them.
    const QList<int> statColumns = [] {
        QList<int> c(TavrixStatColumns.begin(), TavrixStatColumns.end());
        c << 3 << 6 << 17 << 21 << 24 << 25 << 26 << 27 << 28;
        return c;
    }();
    for (int c : statColumns) {
        columns += QStringLiteral(",Stat%1").arg(c);
        marks += QStringLiteral(",?");
    }
    // A member listed twice keeps the later line.
    db::Query insert(tr, QStringLiteral("Update or Insert into GamePlayers(MatchID,PlayerID,TeamID,PlayNo,Started%1)"
                                        " Values(?,?,?,?,?%2) matching (MatchID,PlayerID,TeamID)")
                             .arg(columns, marks));
    db::Query registered(tr, QStringLiteral("Select count(*) from RegPlay where Player_ID=? and Team_ID=? and Comp_ID=?"));
    db::Query reactivate(tr, QStringLiteral("Update RegPlay Set RecStatus=1 where Player_ID=? and Team_ID=? and Comp_ID=?"));
    db::Query registration(tr, QStringLiteral("Insert into RegPlay(Player_ID,Team_ID,Comp_ID,PlayNo) Values(?,?,?,?)"));
    for (const TavrixStatLine &line : lines) {
        // A team-total line keeps -999 and skips the member lookup. For other lines the id is
        // found through the federation number, and 0 means that nobody has it.
        int playerId = -999;
        if (!line.teamTotal) {
            member.setParams({QString::number(line.identifier)});
            member.open();
            playerId = member.eof() ? 0 : member.asInt(0);
            member.close();
            // The line is left before the insert, so it gives no GamePlayers row, no registration
            // and no call of written.
            if (playerId == 0)
                continue; // no member with that federation number
        }
        // At most the first three characters are stored, in the game row and in a new registration
        // alike: "1234" becomes "123".
        const QString playNo = line.playNo.left(3);
        QVariantList values{t.matchId, playerId, teamId, playNo, BoolToTF(line.started)};
        for (int c : statColumns)
            values << line.stats.value(c);
        insert.setParams(values);
        insert.execute();
        // Called once for each line stored, so a member listed twice is reported twice although
        // one row remains.
        if (written)
            written(line);
        // The team-total row is not a member and must not get a registration.
        if (playerId == -999)
            continue;
        registered.setParams({playerId, teamId, t.compId});
        registered.open();
        const bool known = registered.asInt(0) > 0;
        registered.close();
        // An existing registration for this team and competition is made active again and keeps
        // its own playing number. The number from the file is used when a registration is added.
        if (known) {
            reactivate.setParams({playerId, teamId, t.compId});
            reactivate.execute();
        } else {
            registration.setParams({playerId, teamId, t.compId, playNo});
            registration.execute();
        }
    }
}

void WriteTavrixSideTotals(db::Transaction &tr, const TavrixGameTarget &t, int side)
{
    QStringList sumList;
    // Stat20 holds the minutes, and those of the team-total row are left out so that the team's
    // time is that of its players. The other columns include that row, because it may carry
    // figures credited to no player.
    for (int c : TavrixStatColumns)
        sumList << (c == 20 ? QStringLiteral("Sum(case when PlayerID<>-999 then Stat20 end)")
                            : QStringLiteral("Sum(Stat%1)").arg(c));
    const QString sums = sumList.join(QLatin1Char(','));
    db::Query q(tr, QStringLiteral("Select %1 from GamePlayers where MatchID=? and TeamID=?").arg(sums));
    q.setParams({t.matchId, t.team[side]});
    q.open();
    TavrixStats counted;
    // Sums over a side without rows are NULL and become 0, so the totals are still written as
    // zeros.
    for (int i = 0; i < int(TavrixStatColumns.size()); ++i)
        counted[TavrixStatColumns[i]] = q.eof() ? 0.0 : number(q.asVariant(i));
    q.close();
    // The derived figures are worked out from the summed values and not by adding up the players'
    // own derived figures.
    const TavrixStats totals = WithDerivedTavrixStats(counted);
    QStringList sets;
    QVariantList values;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        sets << QStringLiteral("Stat%1=?").arg(it.key());
        values << it.value();
    }
    values << t.matchId << t.team[side];
    // This is an update and adds no row: without the period-0 row from WriteTavrixPeriodScores the
    // totals would go nowhere. The match id and team id are bound last because their marks follow
    // those of the Set list.
    db::exec(tr,
             QStringLiteral("Update TeamStat Set %1 where MatchID=? and TeamID=? and PeriodNo=0").arg(sets.join(QLatin1Char(','))),
             values);
}

// ------------------------------------------------------------------ import

namespace {

// A refusal of the file: the message, and where in the file when it is about a line.
[[noreturn]] void refuse(const QString &message, const QString &fileName, int line)
{
    QString text = message;
    if (line > 0)
        text += QStringLiteral("\n\nLine %1 of %2").arg(line).arg(QDir::toNativeSeparators(fileName));
    throw EPYCException(text);
}

// The columns are in the order of the captions passed to the confirmation by ImportTavrixGameFile,
// ten of each. Adding or moving one here means changing the captions too.
QString confirmationSelect()
{
    return QStringLiteral(
        "Select m.Match_ID, t1.Name || ' vs ' || t2.Name as Details, m.RoundNo, c.Name as CompName, m.Match_Date,"
        " m.Match_Time, Coalesce(g.Name,'') as Venue, m.Played, m.Imported, m.Locked from Matches m"
        " left join Teams t1 on t1.Team_ID=m.Team_1 left join Teams t2 on t2.Team_ID=m.Team_2"
        " left join Comp c on c.Comp_ID=m.Comp_ID left join Grounds g on g.Ground_ID=m.Ground_ID"
        " where m.Match_ID=?");
}

// The target of the writing functions together with what the import must know about the match
// before it writes: whether it is played or locked, and whether its player statistics are kept.
struct ImportTarget : TavrixGameTarget
{
    bool played = false, locked = false, playerStats = false;
};

// The order matters. The period rows must exist before the side totals update them, and the totals
// must come after both line-ups, whose rows they add up. The caller supplies the transaction, so a
// failure at any step undoes the earlier ones.
void writeGame(db::Transaction &tr, const ImportTarget &t, const TavrixGame &g)
{
    WriteTavrixResult(tr, t, g);
    WriteTavrixPeriodScores(tr, t, g);
    // Called before and after the line-ups are replaced: at this call GamePlayers still holds the
    // old players, at the second one those from the file.
    results::MarkMatchSeasonStatsForRebuild(tr, t.matchId);
    WriteTavrixSide(tr, t, 0, g.teamALines);
    WriteTavrixSide(tr, t, 1, g.teamBLines);
    results::MarkMatchSeasonStatsForRebuild(tr, t.matchId);
    WriteTavrixSideTotals(tr, t, 0);
    WriteTavrixSideTotals(tr, t, 1);
    // The result's bookkeeping: descriptions, knockout sides, tournament
    // places, game payments, both teams' season statistics, ladder points.
    results::FollowMatchResult(tr, t.matchId);
}

} // namespace

TavrixImported ImportTavrixGameFile(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                                    const TavrixMatchConfirmation &confirm,
                                    const TavrixReplaceConfirmation &replacePlayed, const QString &importFolder)
{
    // A name that is not an existing file gives an empty result and no message, the same result as
    // a declined question.
    if (!QFileInfo(fileName).isFile())
        return {};
    TavrixImported imported; // set once the import has committed
    // Each step that stops the command leaves the body; a failure raises.
    [&] {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EInOutError(QStringLiteral("The file %1 cannot be read: %2")
                                  .arg(QDir::toNativeSeparators(fileName), file.errorString()));
        TavrixGame g;
        try {
            g = ReadTavrixGameFile(file.readAll());
        } catch (const TavrixFileError &e) {
            // A parser error is turned into the refusal that users see, carrying the parser's line
            // number.
            refuse(e.message(), fileName, e.line());
        }

        ImportTarget t;
        // The lookup has a read-only transaction of its own, which is done before the user is
        // asked, so none is held open while a question waits for its answer.
        db::readOnly(conn, [&](db::Transaction &rt) {
            t.team[0] = FindTeamByAlternateId(rt, g.teamA);
            t.team[1] = FindTeamByAlternateId(rt, g.teamB);
            // When neither team is known, the message points at the line of team A.
            if (t.team[0] == 0 || t.team[1] == 0)
                refuse(QStringLiteral("Invalid file, team ids do not match existing teams"), fileName,
                       t.team[0] == 0 ? g.teamALine : g.teamBLine);
            // The sides must match in the file's order: a match stored with home and away the
            // other way round is not found. Without a valid date no search is made, matchId stays
            // 0 and the refusal below follows.
            if (g.date.isValid())
                t.matchId = db::scalar(rt, QStringLiteral("Select first 1 Match_ID from Matches where Team_1=? and Team_2=?"
                                                          " and Match_Date=?"),
                                       {t.team[0], t.team[1], g.date})
                                .toInt();
            if (t.matchId == 0)
                refuse(QStringLiteral("No game between these two teams can be found on %1").arg(DisplayDate(g.date)),
                       fileName, g.dateLine);
            db::Query m(rt, QStringLiteral("Select Played, Locked, Comp_ID, Include_Player_Stats from Matches where"
                                           " Match_ID=?"));
            m.setParams({t.matchId});
            m.open();
            t.played = m.asString(0) == QLatin1String("T");
            t.locked = VarIsTrue(m.asVariant(1));
            t.compId = m.asInt(2);
            t.playerStats = m.asString(3) == QLatin1String("T");
        });

        const int chosen = confirm ? confirm(confirmationSelect(), {t.matchId},
                                             QStringLiteral("Game ID\nDetails\nRound\nCompetition\nMatch Date\nTime\n"
                                                            "Venue\nPlayed\nImported\nLocked"),
                                             ApplyTerminology(QStringLiteral("Please confirm the match to be imported")))
                                   : 0;
        // The confirmation has to return this very match. A cancelled dialog, or no confirm
        // callback, gives 0 and ends the import with nothing changed.
        if (chosen != t.matchId)
            return;
        // Checked after the confirmation and before the replacement question, so the user is not
        // asked about replacing a game that cannot be imported.
        if (t.locked)
            throw EPYCException(QStringLiteral("The game is locked and cannot be imported"));
        // A match not yet played goes on without this question. For a played one a missing
        // callback counts as no.
        if (t.played &&
            !(replacePlayed &&
              replacePlayed(QStringLiteral("This game has already been flagged as played. Proceeding with the "
                                           "import will remove all existing statistics from the game and "
                                           "replace them with what is in the import file. Proceed?"))))
            return;
        if (!importFolder.isEmpty()) {
            const QString leftOver = QDir(importFolder).filePath(QStringLiteral("%1.sql").arg(t.matchId));
            if (QFileInfo::exists(leftOver))
                QFile::remove(leftOver);
        }
        // The scores and periods are checked before the transaction starts, so a refusal here
        // leaves the match as it was.
        const QString problem = TavrixResultsProblem(g);
        if (!problem.isEmpty())
            refuse(problem, fileName, g.resultsLine);

        // The players' statistics rebuild is owed from the game's commit on
        // (noted with it), so that one cut off is finished at the next opening.
        db::inAction(conn, [&](db::Transaction &tr) {
            writeGame(tr, t, g);
            // The mark is part of the same transaction as the game, so the two are stored together
            // or not at all. If the rebuild below is interrupted, the mark is what tells that it
            // is still to be done.
            if (t.playerStats)
                MarkStatsRebuildPending(tr, t.matchId);
        });
        // Set once inAction has returned. If it throws, the exception leaves the function and no
        // match id is reported.
        imported.matchId = t.matchId;
        // Every member of both sides: the result moves on the team games of those who sat it out.
        if (t.playerStats)
            RebuildOwedMatchStats(conn, stats, t.matchId);

        QString errors, warnings;
        // The game is already committed, so what this check finds is handed back as text and
        // undoes nothing. Its return value is not needed, because the two strings are looked at
        // directly.
        ValidateTavrixGame(conn, t.matchId, errors, warnings, TavrixPoints);
        if (!errors.isEmpty() || !warnings.isEmpty())
            imported.problems =
                QStringLiteral("The following problems have been found with this game :\n%1\n%2\n").arg(errors, warnings);
    }();
    return imported;
}

} // namespace pennant::import
