/*
 * Builds the SQL, captions, hints and help entries of a competition picker, and reads the
 * competition a caller names by id. A list statement is put together in a fixed order: the select
 * part with its joins, the mode's where clause with the filters appended, then the order part;
 * values for its placeholders gather in a parameter list returned beside the text. Mode decides
 * which competitions qualify, while tag decides how the window is set up, and the two are separate
 * numberings. The functions keep no state between calls and write nothing to the database.
 */
#include "competitions/CompetitionPicker.h"

#include <platform/db/DbError.h>
#include <platform/sys/MessageText.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Hooks.h>

namespace pennant::competitions {

namespace {

// Makes an SQL text literal. Each apostrophe is doubled before the outer pair goes on, so Women's
// becomes 'Women''s' and a translated word cannot end the literal early.
QString quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace

// The position in the table is the mode number, so the order of the clauses must not change. Each
// clause opens with where because PickWherePart appends its filters with and; a clause that
// contains or keeps it inside brackets, otherwise those filters would bind to its last alternative
// alone.
QString PickModeWhere(int mode)
{
    static const char *const clauses[PickerModeCount] = {
        // 0 result entry
        " where c.Started='T'",
        // 1 generate
        " where ((c.Started='F' and c.Num_Teams>=c.Teams_Registered and c.CompStyle=1) or (c.Started='T' and "
        "c.CompStyle=1 and c.Last_Round_Played<Num_Rounds) or (c.CompStyle=2 and c.Started='F') or (c.CompStyle=3 "
        "and c.Finals_Drawn_Up='F'))",
        // 2 re-draw
        " where (c.Started='T' and c.CompStyle=1)",
        // 3 edit fixture
        " where c.Started='T'",
        // 4 generate finals
        " where (c.CompStyle=1 or c.CompStyle=3) and c.Started='T'",
        // 5 edit finals matches
        " where c.Finals_Drawn_Up='T'",
        // 6 ladders
        " where (c.Started='T' and c.CompStyle<>2)",
        // 7 player statistics
        " where (c.Started='T')",
        // 8 finals results
        " where c.Finals_Drawn_Up='T'",
        // 9 every competition
        " where c.Comp_ID>0",
        // 10 undo the fixture
        " where (c.Started='T' and ((c.Last_Round_Played=0) or (c.Last_Round_Played=c.Num_Rounds and "
        "c.Finals_Drawn_Up='T')) and c.CompStyle=1)",
        // 11 add a round
        " where ((c.CompStyle=1  and (c.Finals_Drawn_Up='F' or (c.Finals_Drawn_Up='T' and "
        "c.Last_Round_Played<=Num_Rounds))) or (c.CompStyle=3))",
        // 12 votes
        " where c.Started='T' and c.CompetitorType=1",
        // 13 sponsor votes
        " where c.Started='T' and c.CompetitorType=1",
        // 14 tallies
        " where c.Started='T' and c.CompetitorType=1",
        // 15 sponsor tallies
        " where c.Started='T' and c.CompetitorType=1",
        // 16 delete a round
        " where c.Started='T' and (c.Last_Round_Played<c.Num_Rounds and c.CompStyle in (1,3)) ",
        // 17 round statistics
        " where (c.Started='T')",
        // 18 team statistics
        " where (c.Started='T')",
        // 19 fair-play table
        " where c.Started='T' and c.Sport_ID=10",
    };
    // The empty text for a mode out of range carries no where keyword, so PickWherePart needs a
    // mode from 0 to PickerModeCount - 1.
    if (mode < 0 || mode >= PickerModeCount)
        return {};
    return QString::fromLatin1(clauses[mode]);
}

// Day indexes run from 1 for Sunday to 7 for Saturday, and the day's name is itself the column
// tested: 2 gives Monday='T'. Any other index gives an empty text, which PickWherePart takes as no
// day filter.
QString PickDayFilter(int dayIndex)
{
    static const char *const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    if (dayIndex < 1 || dayIndex > 7)
        return {};
    return QString::fromLatin1(days[dayIndex - 1]) + QStringLiteral("='T'");
}

// StyleWords are taken by position: the words for styles 1, 2 and 3, then the text for a
// competition without a ladder type. They become literals in the statement, not parameters, so
// they add nothing to the parameter list.
QString PickSelectPart(const QStringList &styleWords)
{
    // A missing position falls back to its English word: with two words given, Round Robin and No
    // ladder type are filled in here.
    const auto word = [&](int i, const char *fallback) {
        return quoted(i < styleWords.size() ? styleWords.at(i) : QString::fromLatin1(fallback));
    };
    return QStringLiteral("Select c.Comp_ID,c.DisplayOrder,c.Name,Ladder_Name,c.Compstyle,c.Competitortype,"
                          "c.Started,c.Num_Teams,c.Teams_Registered,c.Num_Rounds,c.Last_Round_Played,"
                          "c.Finals_Drawn_Up,c.Sex,c.HasResults,c.Start_Date,Case c.compStyle when 1 then ")
        + word(0, "Normal") + QStringLiteral(" when 2 then ") + word(1, "Knockout") + QStringLiteral(" when 3 then ")
        + word(2, "Round Robin")
        + QStringLiteral(" end as CompetitionStyle,c.Sport_ID,c.SinglesorDoubles,c.UseCourtwise,c.Ladder_ID,"
                         "f.CompStyle as FinalsCompStyle,Coalesce(l.Description,")
        + word(3, "No ladder type")
        + QStringLiteral(") LadderType,g.Name as GradeName,c.OnlineGroup,s.SeasonName as Season,c.UploadtoWeb"
                         " from Comp c"
                         " left outer join Fixtures f on c.Finals_System=f.FixtureID"
                         " left outer join LadderTypes l on c.Ladder_ID=l.Ladder_ID"
                         " left outer join Grades g on c.Grade=g.Grade_ID"
                         " left outer join Seasons s on c.Season_ID_New=s.Season_ID");
}

QString PickSelectPart()
{
    return PickSelectPart({ui::applyTerminology(QStringLiteral("Normal")), ui::applyTerminology(QStringLiteral("Knockout")),
                           ui::applyTerminology(QStringLiteral("Round Robin")),
                           ui::applyTerminology(QStringLiteral("No ladder type"))});
}

// Appends the filters to the mode's clause and their values to params. Mode 0 with day 2, current
// competitions and season 5 gives where c.Started='T' and Monday='T' and c.RecStatus=1 and
// (Season_ID_New=?), with 5 added to params. The status test is present whatever the other filters
// are.
QString PickWherePart(int mode, const TPickFilters &filters, QVariantList &params)
{
    QString where = PickModeWhere(mode);
    const QString status = filters.historical ? QStringLiteral(" and c.RecStatus=0") : QStringLiteral(" and c.RecStatus=1");
    const QString day = PickDayFilter(filters.dayIndex);
    if (!day.isEmpty())
        where += QStringLiteral(" and ") + day + QLatin1Char(' ') + status;
    else
        where += QLatin1Char(' ') + status;
    // Zero and negative ids, such as the -1 choice from PickerSeasons, mean no season filter. The
    // placeholder and its value are added together, so their numbers stay equal.
    if (filters.seasonId > 0) {
        where += QStringLiteral(" and (Season_ID_New=?)");
        params << filters.seasonId;
    }
    return where;
}

TPickStatement PickListStatement(int mode, const TPickFilters &filters, const QStringList &styleWords)
{
    TPickStatement s;
    // This call fills s.params while it builds the text, so the statement and its parameters must
    // be used as a pair.
    const QString where = PickWherePart(mode, filters, s.params);
    s.sql = PickSelectPart(styleWords) + QLatin1Char('\n') + where + QLatin1Char('\n') + PickOrderPart;
    return s;
}

TPickStatement PickListStatement(int mode, const TPickFilters &filters)
{
    TPickStatement s;
    const QString where = PickWherePart(mode, filters, s.params);
    s.sql = PickSelectPart() + QLatin1Char('\n') + where + QLatin1Char('\n') + PickOrderPart;
    return s;
}

// Looks the competition up by id alone, without mode or filters, so it also finds one the current
// list leaves out. For an unknown id the row comes back as it was initialised.
TPickerRow ReadPickerRow(db::Connection &conn, int compId)
{
    TPickerRow row;
    return db::readOnly(conn, [&](db::Transaction &tr) -> TPickerRow {
        db::Query q(tr, QStringLiteral("Select c.Comp_ID,c.Name,c.Ladder_Name,c.CompStyle,c.CompetitorType,c.Started,"
                                       "c.Num_Teams,c.Teams_Registered,c.Num_Rounds,c.Last_Round_Played,"
                                       "c.Finals_Drawn_Up,c.Sport_ID,c.SinglesorDoubles,c.Ladder_ID,"
                                       "f.CompStyle as FinalsCompStyle from Comp c left outer join Fixtures f on "
                                       "c.Finals_System=f.FixtureID where c.Comp_ID=?"));
        q.setParams({compId});
        q.open();
        if (q.eof())
            return row;
        row.compId = q.asInt("COMP_ID");
        row.name = q.asString("NAME");
        row.ladderName = q.asString("LADDER_NAME");
        row.compStyle = q.asInt("COMPSTYLE");
        row.competitorType = q.asInt("COMPETITORTYPE");
        // Flags are stored as text and compared exactly: T is true, anything else, a small t
        // included, is false.
        row.started = q.asString("STARTED") == QLatin1String("T");
        row.numTeams = q.asInt("NUM_TEAMS");
        row.teamsRegistered = q.asInt("TEAMS_REGISTERED");
        row.numRounds = q.asInt("NUM_ROUNDS");
        row.lastRoundPlayed = q.asInt("LAST_ROUND_PLAYED");
        row.finalsDrawnUp = q.asString("FINALS_DRAWN_UP") == QLatin1String("T");
        row.sportId = q.asInt("SPORT_ID");
        row.singlesOrDoubles = q.asString("SINGLESORDOUBLES");
        row.ladderId = q.asInt("LADDER_ID");
        row.finalsCompStyle = q.asInt("FINALSCOMPSTYLE");
        return row;
    });
}

// Decides between bracket and ordinary display, which is a question only for result entry (0) and
// finals results (8). A style 2 competition is a bracket from the start.
bool PickerShowsBracket(int mode, const TPickerRow &row)
{
    if (mode != 0 && mode != 8)
        return false;
    if (row.compStyle == 2)
        return true;
    // Style 3 turns into a bracket only once its finals are drawn up and their own style is 2 or
    // 4. With finals style 1 the answer stays false, and so it does for a style 1 competition
    // whatever its finals are.
    return row.compStyle == 3 && row.finalsDrawnUp && (row.finalsCompStyle == 2 || row.finalsCompStyle == 4);
}

QString LadderRebuildHint(bool includeAllRounds)
{
    return includeAllRounds ? QStringLiteral("Rebuild ladders for all rounds in the selected competition\n"
                                             "Does not include Round Robin competitions.")
                            : QStringLiteral("Rebuild ladder for the last played round in the selected competition\n"
                                             "Does not include Round Robin competitions.");
}

QString LadderBuildAllHint(bool includeAllRounds)
{
    return includeAllRounds ? QStringLiteral("Rebuild ladders for all rounds for all competitions.\n"
                                             "Does not include Round Robin competitions.")
                            : QStringLiteral("Rebuild ladders for the last played round for all competitions\n"
                                             "Does not include Round Robin competitions.");
}

// Starts from the defaults of TPickerTagSetup and changes only what a tag needs, so an unlisted
// tag gets a plain picker. IncludeAllRounds affects the two ladder hints of tag 8 and nothing
// else; they have to be fetched again when that choice changes.
TPickerTagSetup PickerSetupForTag(int tag, bool includeAllRounds)
{
    TPickerTagSetup s;
    s.ladderOptions = tag == 8;
    // Tag 11 also chooses a statistic type below, yet these options belong to tag 10 alone.
    s.statsOptions = tag == 10;
    switch (tag) {
    case 1:
        s.caption = QStringLiteral("Fixture Generation");
        break;
    case 3:
        s.caption = QStringLiteral("Undoing Fixture");
        break;
    case 5:
        s.caption = QStringLiteral("Generate Finals Fixture");
        break;
    case 8:
        s.caption = QStringLiteral("Ladder Administration");
        s.printMenu = true;
        s.showRebuild = s.showBuildAll = s.showAdjust = s.showPrint = true;
        s.rebuildHint = LadderRebuildHint(includeAllRounds);
        s.buildAllHint = LadderBuildAllHint(includeAllRounds);
        s.printHint = QStringLiteral("Print Last Completed Round for all Competitions");
        s.multiSelect = true;
        break;
    case 10:
        s.caption = QStringLiteral("Player Statistics Administration");
        s.showRebuild = s.showBuildAll = true;
        s.rebuildHint = QStringLiteral("Rebuild Player Stats for selected competition");
        s.buildAllHint = QStringLiteral("Rebuild Player Stats for all competitions.");
        s.statisticType = true;
        break;
    case 11:
        s.caption = QStringLiteral("Player Round Statistics Administration");
        s.showRebuild = s.showBuildAll = true;
        s.rebuildHint = QStringLiteral("Rebuild Player Round Stats for selected competition");
        s.buildAllHint = QStringLiteral("Rebuild Player Round Stats for all competitions.");
        s.statisticType = true;
        // Sets tag 11 apart from tag 10, which leaves the index at its default.
        s.statisticIndex = 1;
        break;
    case 12:
        s.showRebuild = s.showBuildAll = true;
        s.rebuildHint = QStringLiteral("Rebuild Team Statistics");
        s.buildAllHint = QStringLiteral("Rebuild Team Statistics for all listed competitions");
        break;
    default:
        break;
    }
    return s;
}

// Modes 1, 2 and 10 share one help entry and ignore the tag. Otherwise the tag is the help number,
// and modes 4 and 8 add a page of their own; the remaining modes leave the page empty.
TPickerHelp PickerHelp(int mode, int tag)
{
    if (mode == 1 || mode == 2 || mode == 10)
        return {17, QStringLiteral("Fixture Generation")};
    if (mode == 4)
        return {tag, QStringLiteral("compsetup\\generate-finals-matches.htm")};
    if (mode == 8)
        return {tag, QStringLiteral("compsetup\\finals-match-results.htm")};
    return {tag, {}};
}

QString PickerCountText(int count)
{
    return sys::countOf(count, ui::applyTerminology(QStringLiteral("competitions")));
}

// Only the word goes through the terminology, so the number is never altered by it.
QString PickerSelectedText(int count)
{
    return QString::number(count) + QLatin1Char(' ') + ui::applyTerminology(QStringLiteral("selected"));
}

// The union adds the no-filter choice as a row with id -1, which PickWherePart treats as no
// season. Sorting is by name over both halves, so that choice stands wherever its text falls, not
// necessarily first.
QList<TPickerSeason> PickerSeasons(db::Connection &conn, const QString &noFilterText)
{
    return db::readOnly(conn, [&](db::Transaction &t) -> QList<TPickerSeason> {
        // IDCtrl serves only to supply a row for the constants, and Union would merge repeats of
        // it. The cast gives the parameter a type, which a bare placeholder in a select list
        // lacks.
        db::Query q(t, QStringLiteral("Select Season_ID,SeasonName from Seasons where Recstatus=1 Union Select -1,"
                                      "Cast(? as VarChar(60)) from IDCtrl order by 2"));
        q.setParams({noFilterText});
        QList<TPickerSeason> seasons;
        for (q.open(); !q.eof(); q.next())
            seasons.append({q.asInt(0), q.asString(1)});
        return seasons;
    });
}

// A database error counts as career statistics not being kept, so callers need no handling of
// their own for it; other exceptions still pass through.
bool CareerStatsKept(db::Connection &conn)
{
    try {
        // Trimming and upper case make a padded or small t count as yes, unlike the exact
        // comparison in ReadPickerRow.
        return db::scalar(conn, QStringLiteral("Select DoCareer from IDCtrl")).toString().trimmed().toUpper() ==
               QLatin1String("T");
    } catch (const db::DbError &) {
        return false;
    }
}

} // namespace pennant::competitions
