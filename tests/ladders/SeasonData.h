/*
 * Turns a results file into database rows in two steps that share the Season structure. readSeason
 * parses the text into matches and numbers the teams without touching a database; enterSeason then
 * writes the competition, its teams and entrants, and last the matches, which refer to teams by
 * those numbers. Nothing is committed until the last match row has run.
 */
#pragma once
// A real season of a 20-team soccer league read from its results file
// (round,date,time,home,away,home_goals,away_goals) and entered as the
// results of a competition: teams numbered 1.. in name order, one match row
// per result, written by one prepared insert in one transaction.
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTime>

#include <stdexcept>

namespace pennant::testing {

struct SeasonMatch
{
    int round = 0;
    QDate date;
    QTime time;
    QString home, away;
    int homeGoals = 0, awayGoals = 0;
};

struct Season
{
    QList<SeasonMatch> matches;
    // Sorted by name, as a QMap keeps its keys; the numbering in readSeason relies on that order.
    QMap<QString, int> teamIds;  // name -> id
    int rounds = 0;
};

// Throws std::runtime_error when the file can't be opened or a line doesn't have 7 fields.
inline Season readSeason(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + path.toStdString());
    Season s;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // Starts at 1 because the first line holds the column names. Empty lines are dropped before
    // counting, so the line number in the error counts only the lines kept.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList c = lines[i].trimmed().split(',');
        if (c.size() != 7)
            throw std::runtime_error(QStringLiteral("%1 line %2: 7 fields expected").arg(path).arg(i + 1).toStdString());
        SeasonMatch m{c[0].toInt(), QDate::fromString(c[1], "yyyy-MM-dd"), QTime::fromString(c[2], "hh:mm"), c[3], c[4],
                      c[5].toInt(), c[6].toInt()};
        s.matches << m;
        // Only collects the name, with 0 as a placeholder: ids can't be given until every name is
        // known. Inserting a name again keeps one entry.
        s.teamIds.insert(m.home, 0);
        s.teamIds.insert(m.away, 0);
        s.rounds = qMax(s.rounds, m.round);
    }
    int id = 0;
    for (auto it = s.teamIds.begin(); it != s.teamIds.end(); ++it)
        it.value() = ++id;
    return s;
}

// Competition CompID (soccer, goal-difference template) with the season's
// teams and results.
inline void enterSeason(db::Connection &conn, const Season &s, int compId)
{
    db::Transaction tr(conn);
    {
        db::Query comp(tr, "insert into COMP (COMP_ID, NAME, SPORT_ID, LADDER_ID, COMPSTYLE, NUM_ROUNDS, WIN_PTS,"
                           " LOSS_PTS, DRAW_PTS, DRAW_PTS_NO_SCORE, BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG, RECSTATUS)"
                           " select ?, 'Premier League', ID, 3, 1, ?, WIN_PTS, LOSS_PTS, DRAW_PTS, DRAW_PTS_NO_SCORE,"
                           " BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG, 1 from SPORTS where ID=10");
        comp.setParams({compId, s.rounds});
        comp.execute();
        db::Query team(tr, "insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)");
        db::Query entrant(tr, "insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (?, ?, -1, 1)");
        for (auto it = s.teamIds.constBegin(); it != s.teamIds.constEnd(); ++it) {
            team.setParams({it.value(), it.key(), it.key().left(30)});
            team.run();
            entrant.setParams({compId, it.value()});
            entrant.run();
        }
        db::Query match(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE,"
                            " MATCH_TIME, PLAYED, WINNER, TEAM_1_SCORE, TEAM_2_SCORE, FORFEIT, WASHOUT,"
                            " INCLUDE_IN_STATS, RECSTATUS) values (?, ?, -1, ?, ?, ?, ?, ?, 'T', ?, ?, ?, 'F', 'F', 'T', 1)");
        match.prepare();
        // Match ids start at compId * 1000 + 1: competition 3 gets 3001, 3002 and on, so up to 999
        // results stay clear of competition 4's range.
        int id = compId * 1000;
        for (const SeasonMatch &m : s.matches) {
            const int h = s.teamIds.value(m.home), a = s.teamIds.value(m.away);
            // A 2-1 result gives the home team's id, 1-2 the away team's, and 1-1 gives 0 for a
            // draw.
            const int winner = m.homeGoals > m.awayGoals ? h : m.awayGoals > m.homeGoals ? a : 0;
            match.setParams({++id, compId, m.round, h, a, m.date, m.time, winner, m.homeGoals, m.awayGoals});
            match.run();
        }
    }
    // The inner block has ended the queries by now, while their transaction still stands.
    tr.commit();
}

} // namespace pennant::testing
