/*
 * Fills the stored clash table, reads its pairs back, tests a new slot for one match, and builds
 * the SQL and text that show a pair. ScanClashes and ReadClashes are joined only by that table, so
 * a read shows what the last scan left there. The special flag picks the split-venue rule in the
 * scan, the slot count and the availability select; a caller passes the same value to all three to
 * stay under one rule. The functions that return SQL run nothing: the caller binds the named
 * parameters and executes it.
 */
#include "results/ClashResolution.h"

#include "core/Language.h"
#include "core/Terminology.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/VenueClashes.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

namespace pennant::results {

namespace {

// Tells the scans which table to fill. ReadClashes spells the same table out in its own SQL, so
// the two have to change together.
const QString kClashTable = QStringLiteral("Clashes");

// The first date of "every date": the scans take matches from a start date on.
const QDate kAllDates(1899, 12, 30);

// An invalid time becomes empty text instead of a made-up hour: 14:00 gives "2:00pm", and a game
// without an end time reads "2:00pm to " in ClashGameText.
QString timeText(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("h:mmap")) : QString();
}

} // namespace

QString ClashCaption(const QDate &startDate)
{
    if (!startDate.isValid())
        return QStringLiteral("Clash Resolution (Showing all Clashes)");
    return QStringLiteral("Clash Resolution (Showing clases from %1)")
        .arg(startDate.toString(QStringLiteral("dd/MM/yyyy")));
}

int ScanClashes(db::Connection &conn, bool special, const QDate &startDate, WaitProgress *progress)
{
    // Both scans get a valid date this way and need no case of their own for a missing start.
    const QDate from = startDate.isValid() ? startDate : kAllDates;
    return special ? fixtures::ScanSplitVenueClashes(conn, 0, kClashTable, from, progress)
                   : fixtures::ScanVenueClashes(conn, 0, kClashTable, from, progress);
}

// An invalid date or time leaves its part empty, but both separating spaces stay.
QString TClashPair::text() const
{
    return date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm")) +
           QLatin1Char(' ') + abbreviation;
}

// The first id is the match whose date, time and venue text() shows; the second is known by its id
// alone.
QString TClashPair::idText() const
{
    return QString::number(matchId1) + QLatin1Char(',') + QString::number(matchId2);
}

QList<TClashPair> ReadClashes(db::Connection &conn)
{
    QList<TClashPair> out;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // The left joins keep a stored pair in the list even when its first match or that match's
        // venue is gone; the joined columns are then null. The sort goes by column position
        // counted from 1, so 3,2 means Match_Date and then MatchID2, while the reads below count
        // from 0.
        db::Query q(tr, QStringLiteral("Select c.MatchID1,c.MatchID2,m.Match_Date,m.Match_Time,g.Abbreviation\n"
                                       "from clashes c\n"
                                       "left outer join matches m on c.MatchID1=m.Match_ID\n"
                                       "left outer join grounds g on m.Ground_ID=g.Ground_ID\n"
                                       "order by 3,2"));
        for (q.open(); !q.eof(); q.next()) {
            TClashPair p;
            p.matchId1 = q.asInt(0);
            p.matchId2 = q.asInt(1);
            p.date = q.asDate(2);
            p.time = q.asTime(3);
            p.abbreviation = q.asString(4);
            out << p;
        }
        return out;
    });
}

int CountSlotClashes(db::Connection &conn, bool special, int matchId, int groundId, const QDate &date,
                     const QTime &start, int durationMinutes)
{
    // The end is worked out from the proposed start and duration; the EndTime stored with the
    // match plays no part in the check.
    const QTime end = fixtures::MatchEndTime(start, durationMinutes);
    if (special) {
        // A competition without a venue level (none given, or 0) has no place
        // in the split venues: its matches are never free.
        const int level = db::scalarInt(conn,
                                        QStringLiteral("Select Coalesce(c.VenueLevel,0) from Matches m join Comp c on "
                                                       "c.Comp_ID=m.Comp_ID where m.Match_ID=?"),
                                        {matchId});
        // -1 keeps "cannot be placed" apart from 0, which means no clash. A caller looking for a
        // free slot has to compare with 0, since a test for "greater than 0" would let -1 through.
        if (level == 0)
            return -1;
    }
    return special ? fixtures::CountSplitVenueClashes(conn, matchId, groundId, start, end, date)
                   : fixtures::CountVenueClashes(conn, matchId, groundId, start, end, date);
}

QString ClashMatchesSql()
{
    // There is no sort order, so the caller has to tell the two rows apart by Match_ID and not by
    // position. The left joins keep a match whose competition, venue or team row is not found.
    return QStringLiteral("Select m.Match_Date,m.Match_Time,m.Match_ID,t1.Name as Team1\n"
                          ",t2.Name as Team2,g.VenueName as Ground,c.name as Competition,\n"
                          "m.Ground_ID ,m.EndTime,c.MatchDuration,m.RoundNo\n"
                          "from matches m\n"
                          "left outer join comp c on (m.Comp_ID=c.Comp_ID)\n"
                          "left outer join grounds g on (m.Ground_ID=g.Ground_ID )\n"
                          "left outer join teams t1 on (m.Team_1=t1.Team_ID)\n"
                          "left outer join teams t2 on  (m.Team_2=t2.Team_ID)\n"
                          "where  (m.Match_ID=:Match1 or m.Match_ID=:Match2)");
}

QString ClashGameHeader(int index, int matchId)
{
    return ApplyTerminology(QStringLiteral("Game ") + QString::number(index + 1) + QStringLiteral(" - Game #") +
                            QString::number(matchId));
}

QString ClashGameText(const TClashGame &game)
{
    // ClashGameHtml searches for exactly these marker strings, so a change here has to be made
    // there too. Values go in unescaped; escaping is left to that function.
    auto line = [](const QString &label, const QString &value) {
        return QStringLiteral("<B>") + label + QStringLiteral(" : </B>") + value;
    };
    const QStringList lines{
        line(QStringLiteral("Competition"), game.competition),
        line(QStringLiteral("Game"), game.team1 + QStringLiteral(" vs ") + game.team2),
        line(QStringLiteral("Venue"), game.ground),
        line(QStringLiteral("Round"), QString::number(game.roundNo)),
        line(QStringLiteral("Time"), timeText(game.start) + QStringLiteral(" to ") + timeText(game.end)),
    };
    return ApplyTerminology(lines.join(QLatin1Char('\n')));
}

QString ClashGameHtml(const QString &text)
{
    // Each line is "<B>label : </B>value"; only the markers become markup.
    QStringList lines;
    const QString open = QStringLiteral("<B>"), close = QStringLiteral(" : </B>");
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // For "<B>Venue : </B>Oval" the closing marker is found at 8, the label is the 5
        // characters from 3, and the value starts at 8 + 7 = 15. A line without both markers, such
        // as the rest of a value that holds a line break, is escaped whole.
        const int end = line.indexOf(close);
        if (line.startsWith(open) && end > 0)
            lines << QStringLiteral("<b>") + line.mid(open.size(), end - open.size()).toHtmlEscaped() +
                         QStringLiteral(" : </b>") + line.mid(end + close.size()).toHtmlEscaped();
        else
            lines << line.toHtmlEscaped();
    }
    return lines.join(QStringLiteral("<br>"));
}

QString VenueAvailabilitySql(bool special, const QString &language)
{
    // The fragment starts inside a Case that the caller has opened and closes both levels itself.
    // In the first branch the team id is looked up as a player, with negative ids shown as Bye and
    // 0 as Undecided. A missing first name makes the joined name null, so Coalesce falls back on
    // the surname. One arg() call fills each %1.
    auto side = [](const QString &n) {
        return QStringLiteral("Case when Team_%1<0 then 'Bye' when Team_%1=0 then 'Undecided' else "
                              "Coalesce(p%1.First_Name||' '||p%1.Surname,p%1.Surname)  end\n"
                              "else Case m.Team_%1 when 0 then 'Undecided' else t%1.Name end end Team%1Name")
            .arg(n);
    };
    QString sql = QStringLiteral("Select case when (CompetitorType=2) and (CompStyle=2) then ") +
                  side(QStringLiteral("1")) + QStringLiteral(",\ncase when (CompetitorType=2) and (CompStyle=2) then ") +
                  side(QStringLiteral("2")) + QStringLiteral(",m.match_time,m.endtime,m.Match_ID\n,c.Name as CompName");
    // The language column comes from a fixed list.
    if (special)
        sql += QStringLiteral(",Coalesce(c2.name_%1,c2.Name) as VenueType,g.number").arg(LanguageCode(language));
    sql += QStringLiteral("\nfrom Matches m\n"
                          "join Comp c on (c.Comp_ID=m.Comp_ID)\n"
                          "Left outer join Teams t1 on m.Team_1=t1.Team_ID\n"
                          "Left outer join Teams t2 on m.Team_2=t2.Team_ID\n"
                          "Left outer join Playraw p1 on m.Team_1=p1.Player_ID\n"
                          "Left outer join Playraw p2 on m.Team_2=p2.Player_ID");
    // These joins supply the c2 and g aliases that the special columns above select, so the two
    // blocks belong together. A match without a matching split row is still listed, with a null
    // number.
    if (special)
        sql += QStringLiteral("\nleft outer join Codes c2 on c.venuelevel=c2.uniqueid\n"
                              "left outer join groundSplit g on m.ground_id=g.groundid and c.venuelevel=g.subvenuelevel");
    // Deleted matches take no time at the venue (as in the clash scan).
    sql += QStringLiteral("\nwhere m.Ground_ID=:GID and m.Match_Date=:MDate and m.Recstatus=1\n"
                          "Order by m.Match_Time ASC");
    return sql;
}

QString ClashGroundsSql()
{
    // The sort is by VenueName and then LevelNo; a venue without a car park figure counts as 0.
    return QStringLiteral("Select Ground_ID,VenueName,Coalesce(Car_Park_Spaces,0) as LevelNo\n"
                          "from grounds\nwhere Recstatus in (0,1)\norder by 2,3");
}

QString ClashMatchUpdateSql()
{
    // The key itself is among the written columns: :OLD_MATCH_ID finds the row and :MATCH_ID is
    // stored in it. Both have to be bound, with the same id when the match keeps its number.
    return QStringLiteral("Update Matches set MATCH_DATE=:MATCH_DATE,MATCH_TIME=:MATCH_TIME,"
                          "MATCH_ID=:MATCH_ID,GROUND_ID=:GROUND_ID,ENDTIME=:ENDTIME\n"
                          "where MATCH_ID=:OLD_MATCH_ID");
}

} // namespace pennant::results
