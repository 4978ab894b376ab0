// The selects of the statistics views (see StatsViewSQL.h).
#include "ladders/StatsViewSQL.h"

#include <core/Language.h>
#include <platform/db/Query.h>

#include <stdexcept>

namespace pennant {

// Turns a competition's active statistics into select texts, with captions and display formats
// matched to the columns by position. The statistics are read first in display order, and that one
// list then drives the selected columns, the captions and the formats, so the three stay aligned.
// The builder that takes a transaction does this reading and passes the list to the one that only
// assembles text. Select and Order stay apart until fullSelect joins them, and orders given as
// numbers depend on the column positions. Some texts have their ids written in; others leave named
// parameters that must be bound before opening.
QList<TActiveStatColumn> ReadActiveStatColumns(db::Transaction &tr, int compId, int kind, const QString &lang)
{
    // The code becomes part of the column names Name_ and Abbrev_, which a bound parameter cannot
    // supply. Where the translated column is null, Coalesce falls back to the plain one.
    const QString sfx = LanguageCode(lang);
    db::Query q(tr, QStringLiteral("Select d1.CompID,d1.CodeType,d1.CodeID,d.StatID,Coalesce(d.Name_%1,d.Name) as "
                                   "StatName,Coalesce(d.Abbrev_%1,d.abbrev) as StatAbbrev,d.datatype,d.Fieldsize,"
                                   "d1.DisplayOrder,d1.DefaultSort,d1.SortDir\nfrom Statcodes d\n"
                                   "join activestats d1 on d.UniqueID=d1.UniqueID\n"
                                   "join Comp d2 on d1.compid=d2.Comp_ID and d2.Sport_ID=d.SportID\n"
                                   "where d.codetype=:Kind and d2.Comp_id=:CID\norder by d1.DisplayOrder")
                        .arg(sfx));
    // Any kind other than -7 is read as team statistics, the same split BuildStatsSQL makes, so
    // the columns read always suit the table selected from.
    q.setParam(QStringLiteral("Kind"), kind == PlayerSeasonStatsKind ? PlayerSeasonStatsKind : TeamSeasonStatsKind);
    q.setParam(QStringLiteral("CID"), compId);
    QList<TActiveStatColumn> out;
    for (q.open(); !q.eof(); q.next()) {
        TActiveStatColumn c;
        c.StatId = q.asInt("STATID");
        c.Name = q.asString("STATNAME");
        c.Abbrev = q.asString("STATABBREV");
        c.DataType = q.asString("DATATYPE");
        // A null size becomes 0, which for a numeric statistic means a format without decimals.
        c.FieldSize = q.isNull("FIELDSIZE") ? 0 : q.asInt("FIELDSIZE");
        c.DefaultSort = q.asString("DEFAULTSORT").trimmed().toUpper() == QLatin1String("T");
        // A null direction becomes 0, which BuildStatsSQL treats as ascending.
        c.SortDir = q.isNull("SORTDIR") ? 0 : q.asInt("SORTDIR");
        out.append(c);
    }
    return out;
}

// Only the first letter of the type counts, in either case. The size means different things by
// type: for A it is returned as it stands, for N it is the number of zeros after the point. So A
// with 20 gives "20" and N with 2 gives "0.00".
QString StatDisplayFormat(const QString &dataType, int fieldSize)
{
    // The empty test must come first, since at(0) needs at least one character. An empty type
    // leaves a null character, which matches no case and ends at the final "50".
    const QChar kind = dataType.trimmed().isEmpty() ? QChar() : dataType.trimmed().at(0).toUpper();
    if (kind == QLatin1Char('A'))
        return QString::number(fieldSize);
    if (kind == QLatin1Char('B'))
        return QStringLiteral("7");
    if (kind == QLatin1Char('D'))
        return QStringLiteral("15");
    // Without the test, a size of 0 would give "0." with a dangling point.
    if (kind == QLatin1Char('N'))
        return fieldSize > 0 ? QStringLiteral("0.") + QString(fieldSize, QLatin1Char('0')) : QStringLiteral("0");
    if (kind == QLatin1Char('T'))
        return QStringLiteral("10");
    return QStringLiteral("50");
}

TStatsViewSQL BuildStatsSQL(const QList<TActiveStatColumn> &stats, int compId, int kind, const QString &extraSelect,
                            const QStringList &extraCaptions)
{
    TStatsViewSQL v;
    // Column 3 is the name in both shapes: PlayerName for players, TeamName for teams.
    v.Order = QStringLiteral("Order by 3 ASC");
    QStringList cols;
    if (kind == PlayerSeasonStatsKind) {
        // One caption for each of the eight leading columns of the select below, the first blank
        // for Team_ID. A column added to one must be added to the other at the same place.
        v.Captions = QStringList{QString(),        QStringLiteral("Player ID"),  QStringLiteral("Player Name"),
                                 QStringLiteral("Team Name"), QStringLiteral("Games"), QStringLiteral("Team Games"),
                                 QStringLiteral("Finals Games"), QStringLiteral("Last Played")};
        int i = 0;
        for (const auto &s : stats) {
            ++i;
            v.Captions << s.Abbrev;
            v.Formats << StatDisplayFormat(s.DataType, s.FieldSize);
            cols << QStringLiteral("s.Stat%1").arg(s.StatId);
            // SQL counts columns from 1 and eight come before the statistics, so statistic i is
            // column 8 + i. The second statistic with SortDir 1 gives "Order by 10 DESC". Each
            // further default-sort statistic overwrites the order.
            if (s.DefaultSort)
                v.Order = QStringLiteral("Order by %1%2").arg(8 + i).arg(s.SortDir != 0 ? " DESC" : " ASC");
        }
        // These captions follow the statistics, as NeedsRebuild and extraSelect do in the select.
        // extraSelect is appended directly, so it must start with a comma and bring as many
        // columns as extraCaptions has entries.
        v.Captions << QStringLiteral("Needs Rebuild") << extraCaptions;
        // With no active statistics the joined list is empty, and the first text would contain two
        // commas in a row. The other branch therefore leaves the list out.
        if (!cols.isEmpty())
            v.Select = QStringLiteral("Select t.Team_ID,s.PlayerID,p.Surname||', ' ||p.First_Name as PlayerName,"
                                      "t.Name as TeamName,s.GamesPlayed as Games,s.TeamGames,s.FinalsGamesPlayed as "
                                      "FinalsGames,s.LastPlayedDate as Last_Played,") +
                       cols.join(QLatin1Char(',')) + QStringLiteral(",s.NeedsRebuild") + extraSelect +
                       QStringLiteral(" from seasonstats s  join  Playraw p on s.PLAYERID=p.Player_id join "
                                      "PlayerDetails d on s.PlayerID=d.Player_ID join teams t on "
                                      "s.teamID=t.Team_ID join Comp c on s.CompID=c.Comp_ID ");
        else
            v.Select = QStringLiteral("Select t.Team_ID,s.PlayerID,p.Surname||', ' ||p.First_Name as PlayerName,"
                                      "t.Name as TeamName,s.GamesPlayed as Games,s.TeamGames,s.FinalsGamesPlayed as "
                                      "FinalsGames,s.LastPlayedDate as Last_Played,s.NeedsRebuild") +
                       extraSelect +
                       QStringLiteral(" from Seasonstats s join Playraw p on s.PlayerID=p.Player_ID join "
                                      "PlayerDetails d on s.PlayerID=d.Player_ID join teams t on "
                                      "s.TeamID=t.Team_ID Join Comp c on s.CompID=c.Comp_ID ");
        // Also the zero-based position of the first statistic, so Formats entry k belongs to
        // column FixedColumns + k.
        v.FixedColumns = 8;
    } else {
        // Team rows ignore extraSelect, extraCaptions and the default-sort flags, so they stay
        // ordered by team name. Team_ID is selected twice, and the first copy has the blank
        // caption.
        v.Captions = QStringList{QString(), QStringLiteral("Team ID"), QStringLiteral("Team Name"),
                                 QStringLiteral("Games"), QStringLiteral("Finals Games"), QStringLiteral("Last Played")};
        for (const auto &s : stats) {
            v.Captions << s.Abbrev;
            v.Formats << StatDisplayFormat(s.DataType, s.FieldSize);
            cols << QStringLiteral("s.Stat%1").arg(s.StatId);
        }
        if (!cols.isEmpty())
            v.Select = QStringLiteral("Select t.Team_ID as Team1ID,t.Team_ID as Team_ID,t.Name as TeamName,"
                                      "s.GamesPlayed as Games,s.FinalsGamesPlayed as FinalsGames,s.LastPlayedDate as "
                                      "Last_Played,") +
                       cols.join(QLatin1Char(',')) +
                       QStringLiteral(" from Teamseasonstats s  join teams t on s.teamID=t.Team_ID join Comp c on "
                                      "s.CompID=c.Comp_ID ");
        else
            v.Select = QStringLiteral("Select t.Team_ID as Team1ID,t.Team_ID as Team_ID,t.Name as TeamName,"
                                      "s.GamesPlayed as Games,s.FinalsGamesPlayed as FinalsGames,s.LastPlayedDate as "
                                      "Last_Played from TeamSeasonstats s join Teams t on s.TeamID=t.Team_ID  Join "
                                      "Comp c on s.CompID=c.Comp_ID ");
        v.FixedColumns = 6;
    }
    // The id is written into the text, so nothing needs binding. For -1 there is no where clause
    // at all, which matters to anyone appending a further condition.
    if (compId != -1)
        v.Select += QStringLiteral(" where s.compid=%1").arg(compId);
    return v;
}

TStatsViewSQL BuildStatsSQL(db::Transaction &tr, int compId, int sportId, int kind, const QString &extraSelect,
                            const QStringList &extraCaptions, const QString &lang)
{
    // The result is a default object whose isEmpty() is true. Test that before running it, because
    // fullSelect() would return just a space.
    if (sportId >= 23)
        return {};
    return BuildStatsSQL(ReadActiveStatColumns(tr, compId, kind, lang), compId, kind, extraSelect, extraCaptions);
}

TStatsViewSQL BuildTopNSQL(db::Transaction &tr, int compId, int sportId, int statNo, int topN, bool showEqual,
                           const QString &lang)
{
    // Both range checks run before the database is read, so a bad argument throws without starting
    // a query.
    if (topN <= 0)
        throw std::invalid_argument("The number of leaders must be a whole number above 0.");
    if (statNo < 1 || statNo > 50)
        throw std::invalid_argument("The leaders need a statistic column (Stat1 to Stat50).");
    TStatsViewSQL v;
    // The rows come from the GetTopNCompStats procedure, whose arguments are passed by position:
    // competition, number of leaders, statistic, then 1 or 0 for showEqual.
    v.Select = QStringLiteral("Select TeamID,PlayerID,PlayerName,TeamName,Stat,Recno from GetTopNCompStats(%1,%2,%3,%4)")
                   .arg(compId)
                   .arg(topN)
                   .arg(statNo)
                   .arg(showEqual ? 1 : 0);
    // Column 6 is Recno, shown under the caption "Order".
    v.Order = QStringLiteral("order by 6");
    QString abbrev, dataType;
    int fieldSize = 0;
    {
        // This lookup supplies only the heading and format of the Stat column. CodeType -7 limits
        // it to player season statistics.
        db::Query q(tr, QStringLiteral("Select Coalesce(Abbrev_%1,Abbrev),DataType,FieldSize from Statcodes where "
                                       "SportID=:SID and CodeType=-7 and StatID=:SNo")
                            .arg(LanguageCode(lang)));
        q.setParams({sportId, statNo});
        q.open();
        // When no code matches, the heading stays blank and the empty type gives the format "50";
        // the leaders select is still returned.
        if (!q.eof()) {
            abbrev = q.asString(0);
            dataType = q.asString(1);
            fieldSize = q.isNull(2) ? 0 : q.asInt(2);
        }
    }
    v.Captions = QStringList{QString(),           QStringLiteral("Player ID"), QStringLiteral("Player Name"),
                             QStringLiteral("Team Name"), abbrev,         QStringLiteral("Order")};
    v.Formats << StatDisplayFormat(dataType, fieldSize);
    v.FixedColumns = 4;
    return v;
}

bool IsTopNSelect(const QString &select)
{
    // The procedure name is looked for anywhere in the text and in either case, so clauses added
    // around it do not matter.
    return select.toUpper().contains(QLatin1String("GETTOPNCOMPSTATS"));
}

int FilterStatNumber(const QString &fieldName, bool isNumberOrDate)
{
    const QString up = fieldName.toUpper();
    // Only the first "STAT" in the name is examined. "Stat12" gives 12, while "State_Stat5" gives
    // 0 because an E follows the first match.
    const int at = up.indexOf(QLatin1String("STAT"));
    if (at < 0 || !isNumberOrDate)
        return 0;
    QString digits;
    for (int i = at + 4; i < up.size() && up.at(i).isDigit(); ++i)
        digits += up.at(i);
    // With no digits collected, toInt() on the empty string returns 0, the same answer as for a
    // column that is no statistic.
    return digits.toInt();
}

QString PlayerGamesSQL(bool singlePlayerKnockout, bool onePlayer)
{
    // In a single-player knockout Team_1 and Team_2 are matched to player ids, so the names come
    // from Playraw. Both shapes return Team1Name and Team2Name, so the reader of the rows need not
    // distinguish them.
    const QString sides = singlePlayerKnockout
                              ? QStringLiteral("p1.First_Name||' '||p1.Surname as Team1Name,"
                                               "p2.First_Name||' '||p2.Surname as Team2Name")
                              : QStringLiteral("t1.Name as Team1Name,t2.Name as Team2Name");
    // These aliases must match the ones chosen in sides. Left joins keep a game whose opponent or
    // ground has no row, with the name null.
    const QString joins = singlePlayerKnockout
                              ? QStringLiteral(" left join Playraw p1 on m.Team_1=p1.Player_ID"
                                               " left join Playraw p2 on m.Team_2=p2.Player_ID")
                              : QStringLiteral(" left join Teams t1 on m.Team_1=t1.Team_ID"
                                               " left join Teams t2 on m.Team_2=t2.Team_ID");
    return QStringLiteral("Select g.PlayerID,g.TeamID,m.Match_Date,m.Match_Time,") + sides +
           QStringLiteral(",m.ResultDesc1 as Result,gr.Name as Venue from GamePlayers g join Matches m on "
                          "g.MatchID=m.Match_ID and m.RecStatus=1") +
           joins +
           QStringLiteral(" left join Grounds gr on m.Ground_ID=gr.Ground_ID where m.Comp_ID=:CompID ") +
           (onePlayer ? QStringLiteral("and g.PlayerID=:PlayerID and g.TeamID=:TeamID ") : QString()) +
           QStringLiteral("order by g.PlayerID,g.TeamID,m.Match_Date");
}

bool IsSinglePlayerKnockout(db::Transaction &tr, int compId)
{
    db::Query q(tr, QStringLiteral("Select CompStyle,CompetitorType,SinglesOrDoubles from Comp where Comp_ID=:CID"));
    q.setParams({compId});
    q.open();
    // An unknown competition counts as no knockout.
    if (q.eof())
        return false;
    // All three settings must match, and a null in either number gives false.
    return !q.isNull(0) && q.asInt(0) == 2 && !q.isNull(1) && q.asInt(1) == 2 &&
           q.asString(2).trimmed().toUpper() == QLatin1String("S");
}

QString RoundStatsSQL(int compId, int roundNo, bool allRounds, const QString &unknownText)
{
    QString unknown = unknownText;
    // The text goes inside a quoted SQL literal, so a single quote is doubled: "Can't say" becomes
    // "Can''t say".
    unknown.replace(QLatin1Char('\''), QLatin1String("''"));
    // The arg call applies only to the last piece, before the pieces are joined, so a percent sign
    // in the caller's text is left alone. The Case picks the other side's name: a row of Team_1
    // shows the name of Team_2.
    QString sql = QStringLiteral(
                      "Select r.PlayerID,p.First_name,p.Surname,r.statid,r.roundno,r.GroupNo,\n"
                      "r.statvalue,r.posn ,c2.groupname,s.Name,a.displayorder,t.Name as TeamName,r.DisplayValue,\n"
                      "Case r.TeamID when m.Team_1 then t2.Ladder_Name when m.Team_2 then t1.Ladder_Name else '") +
                  unknown +
                  QStringLiteral("' end Opponent\nfrom RoundStats r\n"
                                 "join activestats a on a.compid=r.compid and a.uniqueid=r.statid\n"
                                 "join comp c1 on r.CompID=c1.Comp_ID\njoin Playraw p on r.playerid=p.player_id\n"
                                 "join Teams t on r.TeamID=t.Team_ID\n"
                                 "join CompGroups c2 on r.GroupNo=c2.groupno and r.compid=c2.compid\n"
                                 "join statcodes s on r.statid=s.uniqueid\njoin Matches m on r.MatchID=m.Match_ID\n"
                                 "join Teams t1 on m.Team_1=t1.Team_ID\njoin Teams t2 on m.Team_2=t2.Team_ID\n"
                                 "where r.Compid=%1\n")
                      .arg(compId);
    // With allRounds set, roundNo is ignored and the rows run round by round.
    if (!allRounds)
        sql += QStringLiteral("and r.RoundNo=%1\n").arg(roundNo);
    sql += QStringLiteral("and r.GroupNo=:GroupNo\nand r.StatID=:StatID\nOrder by r.RoundNo,r.Posn");
    return sql;
}

QString VoteTallySQL(bool sponsor)
{
    // Votes are summed per player and team. A player with 3 votes for one team and 2 for another
    // gets two rows, not one of 5.
    return QStringLiteral("SELECT v.Player_ID, v.Comp_ID,v.Team_ID,p.Surname,p.First_Name,t.Name as TeamName, "
                          "SUM(v.Votes) AS TotalVotes\n") +
           (sponsor ? QStringLiteral("FROM SponVote v\n") : QStringLiteral("FROM Votes v\n")) +
           QStringLiteral("join Playraw p on p.Player_ID=v.Player_ID\njoin teams t on v.Team_ID=t.Team_ID\n"
                          "where v.Comp_ID=:CompID\n"
                          "GROUP BY v.Player_ID, v.Comp_ID,v.Team_ID,p.Surname,p.First_Name,t.Name\n"
                          "ORDER BY TotalVotes desc");
}

QString VoteMatchesSQL(bool sponsor)
{
    const QString head = QStringLiteral("Select Match_Date,Match_Time,RoundNo,t1.Name as Team1Name,t2.Name as "
                                        "Team2Name,v.Votes,v.Player_ID,v.Team_ID\nfrom Matches m\n");
    // Sponsor votes are limited to the competition on the vote row and run by date alone, newest
    // first. The others are limited on the match row and grouped by player and team before the
    // date.
    if (sponsor)
        return head + QStringLiteral("join Sponvote v on v.Match_ID=m.Match_ID and v.Comp_ID=:Comp_ID\n"
                                     "join Teams t1 on m.Team_1=t1.Team_ID\njoin Teams t2 on m.Team_2=t2.Team_ID\n"
                                     "order by m.Match_Date Desc");
    return head + QStringLiteral("join Votes v on v.Match_ID=m.Match_ID\njoin Teams t1 on m.Team_1=t1.Team_ID\n"
                                 "join Teams t2 on m.Team_2=t2.Team_ID\nwhere m.Comp_ID=:Comp_ID\n"
                                 "order by v.Player_ID,v.Team_ID,m.Match_Date Desc");
}

} // namespace pennant
