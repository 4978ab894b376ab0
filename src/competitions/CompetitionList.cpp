/*
 * Lists, creates, duplicates and deletes competitions, and builds the texts and choices shown
 * around those commands. Rows travel as maps from upper-case column name to value, so whole
 * records can be read, altered and written without naming each column. RecStatus runs through all
 * of it: 1 selects current competitions, 0 archived ones, and -1 marks rows as removed. Creating,
 * duplicating and deleting each do their work inside one action on the connection, while the group
 * and display order routines join the caller's transaction.
 */
#include "competitions/CompetitionList.h"
#include "core/Language.h"

#include <core/DateHelpers.h>
#include <fixtures/CompetitorNumbers.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QVariantMap>

namespace pennant::competitions {

namespace {

// The next value of Generator that no row of Table holds in KeyColumn yet
// (rows written without the generator are stepped over).
int nextKey(db::Transaction &tr, const QString &generator, const QString &table, const QString &keyColumn)
{
    // With the generator at 40 and rows 41 and 42 already present, the loop draws 41, 42 and 43
    // and returns 43. Generator steps are not undone by a rollback, so gaps in the keys are
    // normal.
    for (;;) {
        const int id = db::scalarInt(tr, QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(generator));
        if (db::scalarInt(tr, QStringLiteral("select count(*) from %1 where %2=?").arg(table, keyColumn), {id}) == 0)
            return id;
    }
}

void insertRow(db::Transaction &tr, const QString &table, const QVariantMap &values)
{
    // One mark for each value. The map hands out keys and values in the same sorted order, which
    // is what keeps columns and parameters paired. Names go into the text because they cannot be
    // bound; values are bound.
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    db::exec(tr,
             QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values.values());
}

void updateRow(db::Transaction &tr, const QString &table, const QString &keyColumn, const QVariant &key,
               const QVariantMap &values)
{
    QStringList sets;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        sets << it.key() + QStringLiteral("=?");
    QVariantList params = values.values();
    // The key goes last because its mark stands in the where clause, after those of the set list.
    params << key;
    db::exec(tr, QStringLiteral("update %1 set %2 where %3=?").arg(table, sets.join(QLatin1Char(',')), keyColumn),
             params);
}

// Every column of the first row of Sql, by name (upper case, as selected).
QVariantMap readRow(db::Transaction &tr, const QString &sql, const QVariantList &params)
{
    db::Query q(tr, sql);
    q.setParams(params);
    q.open();
    QVariantMap row;
    // An empty map tells the caller that there was no row. A row that exists has an entry for each
    // column, null ones included, so isEmpty() cannot confuse the two.
    if (q.eof())
        return row;
    for (int i = 0; i < q.fieldCount(); ++i)
        row.insert(q.field(i).name.toUpper(), q.isNull(i) ? QVariant() : q.asVariant(i));
    return row;
}

QList<QVariantMap> readRows(db::Transaction &tr, const QString &sql, const QVariantList &params)
{
    // Reads the whole result into memory before returning, so callers can write to the same table
    // while they go through the rows.
    db::Query q(tr, sql);
    q.setParams(params);
    QList<QVariantMap> rows;
    for (q.open(); !q.eof(); q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row.insert(q.field(i).name.toUpper(), q.isNull(i) ? QVariant() : q.asVariant(i));
        rows << row;
    }
    return rows;
}

} // namespace

QString CompListWherePart(const TCompListFilter &filter)
{
    // Anything but current asks for RecStatus 0, so rows marked -1 appear in neither list.
    const int r = filter.current ? 1 : 0;
    const int s = filter.seasonId;
    const int l = filter.leagueId;
    // League 0 and season -1 mean no restriction; season 0 is a real value and does restrict.
    // Season 5 and league 2 of the current list give " where c.Season_ID_New=5 and c.RecStatus=1
    // and c.League_ID=2". The leading blank matters, as the text is appended directly to the
    // statement.
    if (l != 0 && s != -1)
        return QStringLiteral(" where c.Season_ID_New=%1 and c.RecStatus=%2 and c.League_ID=%3").arg(s).arg(r).arg(l);
    if (l != 0)
        return QStringLiteral(" where c.RecStatus=%1 and c.League_ID=%2").arg(r).arg(l);
    if (s != -1)
        return QStringLiteral(" where c.Season_ID_New=%1 and c.RecStatus=%2").arg(s).arg(r);
    return QStringLiteral(" where c.RecStatus=%1").arg(r);
}

QString CompListStatement(const TCompListFilter &filter, const QString &languageSuffix, const QStringList &styleWords)
{
    // The style words become SQL literals, so an apostrophe is doubled: Men's turns into 'Men''s'.
    // A word missing from the list gives an empty literal and the statement stays valid.
    auto quoted = [&](int i) {
        QString w = i < styleWords.size() ? styleWords.at(i) : QString();
        return QLatin1Char('\'') + w.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    const QString suffix = LanguageCode(languageSuffix);
    // The outer joins keep a competition in the list when its grade, ladder type or level is not
    // set. The five texts are filled in by a single arg call, so a percent sign and digit inside a
    // style word is not taken for a placeholder.
    return QStringLiteral("Select case c.CompStyle when 1 then %1 when 2 then %2 when 3 then %3 else %4 end as "
                          "CompType,c.*,g.Name as GradeName,l.Description as LadderType,c2.Name_%5 as "
                          "CompLevelName from Comp c  left outer join Grades g on g.Grade_ID=c.Grade left outer "
                          "join LadderTypes l on l.Ladder_ID=c.Ladder_ID left outer join codes c2 on "
                          "c.CompLevel=c2.UniqueID")
               .arg(quoted(0), quoted(1), quoted(2), quoted(3), suffix)
           + CompListWherePart(filter) + QStringLiteral(" order by c.DisplayOrder ASC");
}

QString CompetitionGenderFor(int men, int women)
{
    if (men >= 1 && women == 0)
        return QStringLiteral("Men");
    if (women >= 1 && men == 0)
        return QStringLiteral("Women");
    // One sex decides when it is more than twice the other. With 10 men and 4 women, 8 is below 10
    // and the answer is Men; with 10 and 5 neither side is below the other and it is Mixed. No
    // players at all also gives Mixed.
    if (2 * women < men)
        return QStringLiteral("Men");
    if (2 * men < women)
        return QStringLiteral("Women");
    return QStringLiteral("Mixed");
}

int AddDefaultCompetition(db::Connection &conn, int defaultSport, const TCompListFilter &filter)
{
    // The record is assembled completely in a map and inserted once at the end, so later
    // assignments may replace earlier defaults. The sport-specific parts rely on that order.
    return db::inAction(conn, [&](db::Transaction &tr) {
        // Both counts run over the whole player table, not over one sport or league; they only
        // serve to choose the default sex below.
        const int men = db::scalarInt(tr, QStringLiteral("Select count(Player_ID) from Playraw where Sex='M'"));
        const int women = db::scalarInt(tr, QStringLiteral("Select count(Player_ID) from Playraw where Sex='F'"));
        const int id = nextKey(tr, QStringLiteral("GEN_COMP_ID"), QStringLiteral("COMP"), QStringLiteral("COMP_ID"));
        QVariantMap v;
        v[QStringLiteral("COMP_ID")] = id;
        // The list sorts by this column, so using the new id places the competition after those
        // that have lower order values.
        v[QStringLiteral("DISPLAYORDER")] = id;
        v[QStringLiteral("SPORT_ID")] = defaultSport;
        // If the sport has no row the map is empty, and the points columns below are then written
        // as null rather than stopping the creation.
        const QVariantMap sport = readRow(tr, QStringLiteral("Select * from Sports where ID=?"), {defaultSport});
        // The sport's points and forfeit scores are the competition's first ones.
        for (const char *col : {"WIN_PTS", "LOSS_PTS", "DRAW_PTS", "DRAW_PTS_NO_SCORE", "BYE_PTS", "FORFEIT_PTS",
                                "FORFEIT_PTS_AG", "FORFEIT_WIN_FOR", "FORFEIT_WIN_AGST"}) {
            const QVariant x = sport.value(QString::fromLatin1(col));
            v[QString::fromLatin1(col)] = x.isNull() ? QVariant() : QVariant(x.toDouble());
        }
        // Sports in this list start with player positions in use, the others without: 2 gives "T",
        // 3 gives "F".
        static const QList<int> positionSports{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 18, 20};
        v[QStringLiteral("USEPLAYERPOSN")] = positionSports.contains(defaultSport) ? "T" : "F";
        for (const char *col :
             {"USEPLAYNO", "SATURDAY", "SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "OFF_SEASON",
              "FLOSSESTOLOSSES", "FLOSSESTOPLAYED", "AUTOADDPLAYERS", "AUTOREBUILD", "STARTED", "FINALS_DRAWN_UP",
              "USEROUNDDATES", "NEEDSREDRAW", "USEGATETAKING", "USECOURTWISE", "ARCHIVED", "SPONSORVOTEAFTERGAME",
              "MAX_AGE_COMPULSORY", "MIN_AGE_COMPULSORY", "USESEEDS", "IGNORECLASHES"})
            v[QString::fromLatin1(col)] = QStringLiteral("F");
        for (const char *col : {"IS_LADDER_PRINTED", "BATCH_RESULTS_PRINTED", "BONUS_PTS_SECOND_INNINGS",
                                "BYES_TO_PLAYED", "FWINSTOWINS", "FWINSTOPLAYED", "TEAMSTATSINLADDER", "HASRESULTS",
                                "ROUNDROBINBYES", "VOTEAFTERGAME", "UPLOADTOWEB"})
            v[QString::fromLatin1(col)] = QStringLiteral("T");
        for (const char *col : {"SCORE_FOR_BYE", "SCORE_AG_BYE", "FORFEIT_LOSS_FOR", "FORFEIT_LOSS_AGST", "PERCENTAGE_DEC_PTS",
                                "LAST_ROUND_PLAYED", "MATCHFIXTUREID", "INTERMEDIATELEVELS", "NUMSEEDS", "SEEDID"})
            v[QString::fromLatin1(col)] = 0;
        for (const char *col : {"RESULT_TYPE_NUMBER", "COMPSTYLE", "COMPETITORTYPE", "UMPIRESREQUIRED", "PROFILEID"})
            v[QString::fromLatin1(col)] = 1;
        v[QStringLiteral("BATTING_BONUS_PTS")] = 1000.0;
        v[QStringLiteral("BOWLING_BONUS_PTS")] = 2000.0;
        v[QStringLiteral("BOWLING_PTS_WKTS")] = 1;
        v[QStringLiteral("BATTING_PTS_RUNS")] = 10;
        v[QStringLiteral("STREAKTYPE")] = QStringLiteral("N");
        v[QStringLiteral("LADDER_ID")] = 2;
        v[QStringLiteral("MATCHDURATION")] = 60;
        v[QStringLiteral("SINGLESORDOUBLES")] = QStringLiteral("S");
        v[QStringLiteral("POOLFIXTURESTYLE")] = QStringLiteral("S");
        v[QStringLiteral("FINALSCOMPTYPE")] = 2;
        v[QStringLiteral("COMPAGELEVEL")] = QStringLiteral("S");
        v[QStringLiteral("DEF_START_TIME")] = QTime(14, 0);
        v[QStringLiteral("BONUS_PTS_INNINGS_SEP")] = defaultSport == 7 ? "T" : "F";
        // Without a league filter the competition goes to the league with the lowest id, since the
        // query is ordered and its first value is taken. With a filter it joins the league being
        // viewed.
        v[QStringLiteral("LEAGUE_ID")] = filter.leagueId != 0
            ? QVariant(filter.leagueId)
            : db::scalar(tr, QStringLiteral("Select Id from League order by Id"));
        v[QStringLiteral("SEASON_ID_NEW")] = filter.seasonId;
        // The lowest profile id of the sport is the default. Sport 3 overrides it in the switch
        // below with the highest, so this assignment has to come first.
        v[QStringLiteral("STATPROFILEID")] =
            db::scalar(tr, QStringLiteral("Select Min(ProfileID) from StatProfile where SportID=?"), {defaultSport});
        // Sports not named in the switch keep one set and a winning score of 1. The switch changes
        // these two locals, and they are stored once after it.
        int sets = 1, winning = 1;
        switch (defaultSport) {
        case 3:
            v[QStringLiteral("SCORESTYLE")] = QStringLiteral("R");
            v[QStringLiteral("STATPROFILEID")] = db::scalar(
                tr, QStringLiteral("Select Max(ProfileID) from StatProfile where SportID=?"), {defaultSport});
            break;
        case 6: v[QStringLiteral("PERIODTIME")] = 10; break;
        case 7: v[QStringLiteral("SCORESTYLE")] = QStringLiteral("W"); break;
        case 11: sets = 3; winning = 25; break;
        case 13: sets = 5; winning = 11; break;
        case 15: sets = 3; winning = 6; break;
        case 16:
        case 17: sets = 3; winning = 15; break;
        case 21: sets = 3; winning = 21; break;
        default: break;
        }
        v[QStringLiteral("SETSPERMATCH")] = sets;
        v[QStringLiteral("WINNINGSCORE")] = winning;
        v[QStringLiteral("SEX")] = CompetitionGenderFor(men, women);
        if (defaultSport == 3) {
            // Takes the highest value used by existing competitions of the sport, but no less than
            // the floor. For a floor of 4, an existing maximum of 6 gives 6, a maximum of 3 gives
            // 4, and no value at all gives 4. The new competition is not inserted yet, so it has
            // no part in the maximum.
            auto atLeast = [&](const char *col, double floor) {
                const QVariant x =
                    db::scalar(tr, QStringLiteral("Select Max(%1) from Comp Where Sport_ID=3").arg(QLatin1String(col)));
                const double d = x.isValid() ? x.toDouble() : floor;
                return d < floor ? floor : d;
            };
            v[QStringLiteral("USETEAMLADDERPTS")] = QStringLiteral("T");
            v[QStringLiteral("NUM_RINKS")] = int(atLeast("Num_Rinks", 4));
            v[QStringLiteral("RINK_WIN_PTS")] = atLeast("Rink_Win_Pts", 2);
            v[QStringLiteral("RINK_LOSS_PTS")] = atLeast("Rink_Loss_Pts", 0);
            v[QStringLiteral("RINK_TIE_PTS")] = atLeast("Rink_Tie_Pts", 1);
        }
        // Follows the list the command was given from, so that the new competition meets that
        // list's status condition.
        v[QStringLiteral("RECSTATUS")] = filter.current ? 1 : 0;
        insertRow(tr, QStringLiteral("COMP"), v);
        return id;
    });
}

void CreateCompGroups(db::Transaction &tr, int compId, const QString &normalSeason, const QString &pool)
{
    const QVariantMap comp = readRow(
        tr, QStringLiteral("select COMPSTYLE, NUMGROUPS, FIXTURE_ID, NUM_ROUNDS from COMP where COMP_ID=?"), {compId});
    // An unknown competition is passed over without an error and gets no groups.
    if (comp.isEmpty())
        return;
    const int style = comp.value(QStringLiteral("COMPSTYLE")).toInt();
    const QVariant fixture = comp.value(QStringLiteral("FIXTURE_ID"));
    const QVariant rounds = comp.value(QStringLiteral("NUM_ROUNDS"));
    // Writes one group, whether or not it exists. An existing group is reset as well: its started
    // flag goes back to 'F', its last round to 0, and its fixture and number of rounds are taken
    // from the competition again.
    auto put = [&](int groupNo, const QString &name, const QString &status) {
        QVariantMap v{{QStringLiteral("GROUPNAME"), name},   {QStringLiteral("STATUS"), status},
                      {QStringLiteral("STARTED"), QStringLiteral("F")}, {QStringLiteral("FIXTUREID"), fixture},
                      {QStringLiteral("LASTROUNDPLAYED"), 0}, {QStringLiteral("NUMROUNDS"), rounds}};
        if (db::scalarInt(tr, QStringLiteral("select count(*) from COMPGROUPS where COMPID=? and GROUPNO=?"),
                          {compId, groupNo}) == 0) {
            v[QStringLiteral("COMPID")] = compId;
            v[QStringLiteral("GROUPNO")] = groupNo;
            insertRow(tr, QStringLiteral("COMPGROUPS"), v);
        } else {
            // The row is identified by competition and group number together, which updateRow with
            // its single key column cannot express. The two key values follow the set values in
            // the order of their marks.
            QStringList sets;
            for (auto it = v.constBegin(); it != v.constEnd(); ++it)
                sets << it.key() + QStringLiteral("=?");
            QVariantList params = v.values();
            params << compId << groupNo;
            db::exec(tr, QStringLiteral("update COMPGROUPS set %1 where COMPID=? and GROUPNO=?").arg(sets.join(',')),
                     params);
        }
    };
    // Styles 1 and 2 have a single group numbered -1 that stands for the whole competition. A
    // style other than 1, 2 or 3 leaves the groups alone.
    if (style == 1 || style == 2) {
        put(-1, normalSeason, QStringLiteral("N"));
    } else if (style == 3) {
        // A pool competition has its groups numbered from 1, so the whole-competition group left
        // from another style must go.
        db::exec(tr, QStringLiteral("delete from COMPGROUPS where COMPID=? and GROUPNO=-1"), {compId});
        const int pools = comp.value(QStringLiteral("NUMGROUPS")).toInt();
        // With 3 groups and the word Pool this writes Pool 1, Pool 2 and Pool 3. A null or zero
        // NUMGROUPS writes none.
        for (int i = 1; i <= pools; ++i)
            put(i, pool + QLatin1Char(' ') + QString::number(i), QStringLiteral("I"));
    }
}

TCompMatchCounts CountCompMatches(db::Connection &conn, int compId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        TCompMatchCounts c;
        c.fixtured = db::scalarInt(tr, QStringLiteral("Select Count(Comp_ID) from Matches where Comp_ID=?"), {compId});
        // A subset of the count above, so played cannot be positive while fixtured is 0. The
        // wording of the delete question depends on this.
        c.played = db::scalarInt(
            tr, QStringLiteral("Select count(Comp_ID) from Matches where Comp_ID=? and Played='T'"), {compId});
        return c;
    });
}

QString DeleteCompetitionQuestion(const TCompMatchCounts &counts)
{
    QString text;
    // With 12 fixtured and 5 played the text reads "This competition has 12 fixtured games of
    // which 5 have been played." and the question follows on a new line. With no matches the
    // question stands alone.
    if (counts.fixtured > 0)
        text = QStringLiteral("This competition has %1 fixtured games").arg(counts.fixtured);
    if (counts.played > 0)
        text += QStringLiteral(" of which %1 have been played.").arg(counts.played);
    const QString question = QStringLiteral("Are you sure you want to delete this competition and all its associated data?");
    return text.isEmpty() ? question : text + QLatin1Char('\n') + question;
}

const QList<TCompDeleteStep> &HardDeleteSteps()
{
    // These two conditions find rows through the competition's matches, so every step using them
    // must stand before the step that deletes Matches; after it they would find nothing and the
    // rows would be left behind. The two spellings follow the column name in each table. Each
    // condition in the list has exactly one mark, because DeleteCompetition binds only the
    // competition id.
    static const QString byMatch = QStringLiteral("Match_ID in (Select Match_ID from Matches where Comp_ID=?)");
    static const QString byMatchId = QStringLiteral("MatchID in (Select Match_ID from Matches where Comp_ID=?)");
    // The ladder adjustments are this competition's own: a team's adjustments in
    // other competitions stay.
    static const QList<TCompDeleteStep> steps{
        {"Ladders2", "CompID=?"},
        {"CompGroups", "CompID=?"},
        {"CompGroupLevels", "CompID=?"},
        {"RoundsNotUploaded", "CompID=?"},
        {"Laddadj", "Comp_ID=?"},
        {"Ladadjhi", "Comp_ID=?"},
        {"Seasonstats", "CompID=?"},
        {"Careerstats", "CompID=? and Status='C'"},
        {"PlayerInnings", byMatch},
        {"ArchPlayerInnings", byMatch},
        {"GamePlayers", byMatchId},
        {"ArchGamePlayers", byMatchId},
        {"SponVote", byMatch},
        {"Votes", byMatch},
        {"TeamInnings", byMatch},
        {"TeamStatBowls", byMatch},
        {"TeamStat", byMatchId},
        {"MatchUmpires", byMatchId},
        {"Matches", "Comp_ID=?"},
        {"ExDate", "Comp_ID=?"},
        {"RegPlay2", "Comp_ID=?"},
        {"Officials", "EntityType=4 and EntityID=?"},
        {"RegPlay", "Comp_ID=?"},
        {"ActiveStats", "CompID=?"},
    };
    return steps;
}

void DeleteCompetition(db::Connection &conn, int compId, bool hard)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // A competition that does not exist ends the action quietly, before any dependent row is
        // touched.
        if (db::scalarInt(tr, QStringLiteral("select count(*) from COMP where COMP_ID=?"), {compId}) == 0)
            return;
        if (hard) {
            // Table and condition come from the fixed list, and only the id is bound. All steps
            // share the transaction, so a failing step does not leave a half-deleted competition.
            for (const TCompDeleteStep &step : HardDeleteSteps())
                db::exec(tr, QStringLiteral("delete from %1 where %2").arg(step.table, step.where), {compId});
            // Competitors are marked as removed even in a hard delete, not erased like the rows in
            // the list.
            db::exec(tr, QStringLiteral("update Competitors set Recstatus=-1 where CompID=?"), {compId});
            // The competition itself goes last, after the rows that refer to it.
            db::exec(tr, QStringLiteral("delete from COMP where COMP_ID=?"), {compId});
        } else {
            // The soft delete keeps officials, registrations, matches and the competition, with
            // status -1. The season statistics and the career statistics of status 'C' are erased
            // here too, so resetting the status alone would not bring them back.
            db::exec(tr, QStringLiteral("update Officials set Recstatus=-1 where EntityType=4 and EntityID=?"),
                     {compId});
            db::exec(tr, QStringLiteral("update RegPlay set Recstatus=-1 where Comp_ID=?"), {compId});
            db::exec(tr, QStringLiteral("update Matches set Recstatus=-1 where Comp_ID=?"), {compId});
            db::exec(tr, QStringLiteral("delete from Seasonstats where CompID=?"), {compId});
            db::exec(tr, QStringLiteral("delete from Careerstats where CompID=? and Status='C'"), {compId});
            db::exec(tr, QStringLiteral("update COMP set RECSTATUS=-1 where COMP_ID=?"), {compId});
        }
    });
}

namespace {

// Copies the rows of a child table keyed by CompID to the new competition.
void copyChildRows(db::Transaction &tr, const QString &table, int source, int target, const QStringList &skip,
                   const QVariantMap &overrides)
{
    // Selecting every column means that a column added to the table is copied without a change
    // here, unless it is named in skip.
    const QList<QVariantMap> rows =
        readRows(tr, QStringLiteral("select * from %1 c where c.CompID=?").arg(table), {source});
    // Each row is a copy to be altered. Skipped columns are left out of the insert altogether,
    // then the new competition id is set, and overrides come last and win. Names in skip and
    // overrides must be in upper case, as readRows stores them; another spelling would not match
    // the existing entry.
    for (QVariantMap row : rows) {
        for (const QString &col : skip)
            row.remove(col);
        row[QStringLiteral("COMPID")] = target;
        for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it)
            row[it.key()] = it.value();
        insertRow(tr, table, row);
    }
}

void duplicateTeams(db::Transaction &tr, int source, int target, const TDuplicateOptions &options)
{
    // Mode 1 creates new teams with the details of the old ones. Any other mode enters the same
    // teams in the new competition.
    if (options.teamMode == 1) {
        // Only current competitors in groups below 100 are taken. The statement has two marks for
        // the source id, which is why it is passed twice.
        const QList<QVariantMap> rows = readRows(
            tr,
            QStringLiteral(
                "Select t.Name,c.CompetitorNo,t.Ground_ID,t.Ladder_Name,t.NickName,t.teamIsPlayer,"
                "t.IncludeinChamp,t.Club_ID,t.PointsPerWin,t.PlayerID,t.Player2ID,t.RecStatus from teams t "
                "join Competitors c on c.Recstatus=1 and t.Team_ID=c.CompetitorID and c.GroupNo<100 "
                "where c.CompID=? and t.Team_ID in (Select Distinct CompetitorID from Competitors where Recstatus=1 "
                "and CompID=?) order by c.CompetitorNo"),
            {source, source});
        for (QVariantMap row : rows) {
            // The number is taken out of the row because it is stored under another column name in
            // the team table. The insert into Competitors below reads it back from there.
            const QVariant number = row.take(QStringLiteral("COMPETITORNO"));
            row[QStringLiteral("TEAM_NUMBER")] = number;
            row[QStringLiteral("COMP_ID")] = target;
            row[QStringLiteral("TEAM_ID")] =
                nextKey(tr, QStringLiteral("GEN_TEAM_ID"), QStringLiteral("TEAMS"), QStringLiteral("TEAM_ID"));
            insertRow(tr, QStringLiteral("TEAMS"), row);
        }
        // Builds the competitors from the teams just written, so it must run after the loop. All
        // of them start in group -1 with group number -1; the source's division into pools is not
        // carried over in this mode.
        db::exec(
            tr,
            QStringLiteral("Insert into Competitors (CompID,CompetitorID,CompetitorNo,GroupNo,GroupCompetitorNo,"
                           "RecStatus) Select t.Comp_ID,t.Team_ID,cast(t.Team_Number as Integer),-1,-1,t.RecStatus "
                           "from teams t where t.Comp_ID=?"),
            {target});
        // Registrations belong to the old teams, so this mode ends before they are looked at,
        // whatever the players option says.
        return;
    }
    // The team ids stay the same, and group, group number and points settings come along with
    // them. The first mark is the new competition, the second the source.
    db::exec(tr,
                 QStringLiteral("Insert into Competitors (CompID,CompetitorID,CompetitorNo,GroupNo,GroupCompetitorNo,"
                            "IncludeinChamp,PointsPerWin,PointsPerLoss,PointsPerDraw,PointsPerBye,RecStatus) "
                            "Select ?,c.CompetitorID,c.CompetitorNo,c.GroupNo,c.GroupCompetitorNo,c.IncludeinChamp,"
                            "c.PointsPerWin,c.PointsPerLoss,c.PointsPerDraw,c.PointsPerBye,c.RecStatus "
                            "from Competitors c where c.Recstatus=1 and c.CompID=? and c.GroupNo<100"),
             {target, source});
    if (!options.duplicateRegisteredPlayers)
        return;
    // A registration the new competition already holds (player and team) is
    // revived; every other one is added once.
    db::exec(tr,
             QStringLiteral("update RegPlay n set n.RecStatus=1 where n.Comp_ID=? and exists (select 1 from RegPlay s "
                            "where s.Comp_ID=? and s.Recstatus=1 and s.Player_ID is not distinct from n.Player_ID and "
                            "s.Team_ID is not distinct from n.Team_ID)"),
             {target, source});
    // New keys come from the generator (the insert trigger); rows written
    // without it must not be met, so the generator is moved past them.
    const qint64 current =
        db::scalar(tr, QStringLiteral("select gen_id(GEN_REGPLAY_ID, 0) from RDB$DATABASE")).toLongLong();
    // With the generator at 100 and the highest key at 130, it is moved by 30 and the next
    // registration gets 131. If the generator is level or ahead it is not moved, as a negative
    // step would hand out keys already used.
    const qint64 highest = db::scalar(tr, QStringLiteral("select max(RegPlay_ID) from RegPlay")).toLongLong();
    if (highest > current)
        db::scalar(tr, QStringLiteral("select gen_id(GEN_REGPLAY_ID, %1) from RDB$DATABASE").arg(highest - current));
    // The not exists condition leaves out the registrations revived above, so a player is not
    // entered twice for a team. The comparison "is not distinct from" treats two nulls as equal,
    // which lets registrations without a team match as well; a plain = would not.
    db::exec(
        tr,
        QStringLiteral("insert into RegPlay (Player_ID,Comp_ID,Team_ID,PlayNo,PlayPos,Status,Is_Active,RecStatus) "
                       "select s.Player_ID,?,s.Team_ID,s.PlayNo,s.PlayPos,s.Status,s.Is_Active,s.RecStatus "
                       "from RegPlay s where s.Comp_ID=? and s.Recstatus=1 and not exists (select 1 from RegPlay n "
                       "where n.Comp_ID=? and n.Player_ID is not distinct from s.Player_ID and "
                       "n.Team_ID is not distinct from s.Team_ID)"),
        {target, source, target});
}

// Whether the competition update trigger leaves the columns of a row as
// written, for the rest of the transaction.
void setCompFillsSkipped(db::Transaction &tr, bool skipped)
{
    // The variable belongs to the transaction and disappears with it. Setting it to null removes
    // it, which turns the fills back on.
    db::exec(tr, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'PENNANT_SKIP_FILLS', ?) from rdb$database"),
             {skipped ? QVariant(QStringLiteral("1")) : QVariant()});
}

} // namespace

int DuplicateComp(db::Connection &conn, int sourceCompId, const TDuplicateOptions &options, int newCompId,
                  const QString &copyOf)
{
    return db::inAction(conn, [&](db::Transaction &tr) {
        // A missing source gives 0, and nothing has been written at that point.
        QVariantMap row = readRow(tr, QStringLiteral("Select * from Comp c where c.Comp_ID=?"), {sourceCompId});
        if (row.isEmpty())
            return 0;
        // These columns identify the source itself. Left in, the id would clash on insert or
        // overwrite the key on update, and the copy would carry the source's outside identifiers.
        for (const char *col : {"COMP_ID", "ONLINEID", "TAVRIXID", "CATEGORYTAVRIXID", "LASTUPDATED"})
            row.remove(QString::fromLatin1(col));
        // A pattern "Copy of %s" with the name Under 12 gives "Copy of Under 12". The result is
        // cut to 60 characters, so a long name loses its end.
        QString name = copyOf;
        name.replace(QStringLiteral("%s"), row.value(QStringLiteral("NAME")).toString());
        row[QStringLiteral("NAME")] = name.left(60);
        // The copy begins unplayed: no fixture, no rounds and no finals, whatever the state of the
        // source.
        row[QStringLiteral("STARTED")] = QStringLiteral("F");
        row[QStringLiteral("NEEDSREDRAW")] = QStringLiteral("F");
        row[QStringLiteral("LAST_ROUND_PLAYED")] = 0;
        row[QStringLiteral("FINALS_DRAWN_UP")] = QStringLiteral("F");
        row[QStringLiteral("LASTUPDATED")] = QDateTime::currentDateTime();
        int target = newCompId;
        // The copy keeps the source's columns as they are: the update
        // trigger's fills (ladder name, display order) stay out of it. Every
        // other trigger runs, the change log's among them, so that the
        // warehouse gets the new competition before its pools.
        setCompFillsSkipped(tr, true);
        // An id that already has a record is overwritten with the copied values. An id of 0, or
        // one without a record, leads to a new key, so callers must use the returned id and not
        // the one they passed in.
        if (target != 0 &&
            db::scalarInt(tr, QStringLiteral("select count(*) from COMP where COMP_ID=?"), {target}) > 0) {
            updateRow(tr, QStringLiteral("COMP"), QStringLiteral("COMP_ID"), target, row);
        } else {
            target = nextKey(tr, QStringLiteral("GEN_COMP_ID"), QStringLiteral("COMP"), QStringLiteral("COMP_ID"));
            row[QStringLiteral("COMP_ID")] = target;
            insertRow(tr, QStringLiteral("COMP"), row);
        }
        // Switched back before the child rows are written, so that only the competition row itself
        // is exempt from the fills.
        setCompFillsSkipped(tr, false);
        copyChildRows(tr, QStringLiteral("COMPGROUPLEVELS"), sourceCompId, target, {}, {});
        // The groups are copied as they stand in the source, but as not started and with no round
        // played, in keeping with the competition row above.
        copyChildRows(tr, QStringLiteral("COMPGROUPS"), sourceCompId, target, {QStringLiteral("TAVRIXID")},
                      {{QStringLiteral("STARTED"), QStringLiteral("F")}, {QStringLiteral("LASTROUNDPLAYED"), 0}});
        if (options.duplicateRoundDates)
            copyChildRows(tr, QStringLiteral("COMPDATES"), sourceCompId, target, {}, {});
        if (options.duplicateTeams) {
            duplicateTeams(tr, sourceCompId, target, options);
            // Each copied competitor holds a number of its own, so the copy's draw
            // places every one (of two sharing a number, the first keeps it).
            // One look finds whether any number is shared or missing at all.
            db::Query look(tr, QStringLiteral(
                                   "Select count(distinct CompetitorID), count(distinct CompetitorNo), "
                                   "sum(iif(coalesce(CompetitorNo, 0) < 1, 1, 0)), sum(iif(GroupNo >= 1, 1, 0)), "
                                   "count(distinct iif(GroupNo >= 1, GroupNo * 100000 + GroupCompetitorNo, null)), "
                                   "sum(iif(GroupNo >= 1 and coalesce(GroupCompetitorNo, 0) < 1, 1, 0)) "
                                   "from Competitors where CompID=? and Recstatus=1 and GroupNo between -1 and 99"));
            // The numbers are settled when four things hold: as many distinct numbers as
            // competitors, no number missing or below 1, as many distinct group positions as
            // grouped rows, and no such position missing or below 1. Eight competitors with seven
            // distinct numbers fail the first test. Group and position are joined into one value,
            // group 2 position 3 being 200003, which stays distinct while positions are below
            // 100000.
            look.setParams({target});
            look.open();
            const bool settled = look.asInt(0) == look.asInt(1) && look.asInt(2) == 0 &&
                                 look.asInt(3) == look.asInt(4) && look.asInt(5) == 0;
            look.close();
            // Most of the work below can be left out then; this return ends the action normally
            // and keeps everything copied so far.
            if (settled)
                return target;
            // The order is by descending id, so of two competitors sharing a number the one with
            // the higher id is dealt with first.
            db::Query copied(tr, QStringLiteral("Select CompetitorID,GroupNo from Competitors where CompID=? and "
                                                "Recstatus=1 and GroupNo between -1 and 99 order by "
                                                "CompetitorID desc"));
            copied.setParams({target});
            // The rows are collected and the query closed before any number is settled, so the
            // loop does not walk over a result that its own changes affect.
            std::vector<std::pair<int, int>> competitors;
            for (copied.open(); !copied.eof(); copied.next())
                competitors.emplace_back(copied.asInt(0), copied.asInt(1));
            copied.close();
            for (const auto &[id, group] : competitors)
                fixtures::SettleCompetitorNumber(tr, target, id, group);
        }
        return target;
    });
}

QString DuplicationMessage(const TDuplicateOptions &options)
{
    QString text = QStringLiteral("Competition duplicated");
    // The order of the tests mirrors duplicateTeams: without teams nothing else counts, and mode 1
    // comes before the players option because registrations are not copied in that mode.
    if (!options.duplicateTeams)
        text += QStringLiteral(" without any teams.");
    else if (options.teamMode == 1)
        text += QStringLiteral(" with the same team names, but different teams.");
    else if (options.duplicateRegisteredPlayers)
        text += QStringLiteral(" with the same teams and registered players.");
    else
        text += QStringLiteral(" with the same teams but not the players.");
    return text + QStringLiteral("\nYou may need to edit the competition details before drawing a fixture.");
}

QList<TCompChoice> ArchiveChoices(db::Connection &conn, int mode, const QString &startDateWord)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        QList<TCompChoice> out;
        // Mode 1 offers the archived competitions with their start date; any other mode offers the
        // current ones with their progress.
        if (mode == 1) {
            for (const QVariantMap &r :
                 readRows(tr, QStringLiteral("Select Comp_ID,Name,Abbreviation,Start_Date from Comp where Recstatus=0"), {})) {
                const int id = r.value(QStringLiteral("COMP_ID")).toInt();
                const QDate d = r.value(QStringLiteral("START_DATE")).toDate();
                // The id fills the first place, then the four texts fill the rest in one call,
                // startDateWord being the label in front of the date.
                out.append({id, QStringLiteral("%1,%2,%3 (%4:%5)")
                                    .arg(id)
                                    .arg(r.value(QStringLiteral("NAME")).toString(),
                                         r.value(QStringLiteral("ABBREVIATION")).toString(), startDateWord,
                                         DisplayDate(d))});
            }
        } else {
            for (const QVariantMap &r : readRows(
                     tr, QStringLiteral("Select Comp_ID,Name,Abbreviation,Last_Round_Played,Num_Rounds from Comp where Recstatus=1"), {})) {
                const int id = r.value(QStringLiteral("COMP_ID")).toInt();
                // Competition 7 after 3 of 18 rounds reads "7,Winter League,WIN (3 of 18 rounds)".
                // Null round values show as 0.
                out.append({id, QStringLiteral("%1,%2,%3 (%4 of %5 rounds)")
                                    .arg(id)
                                    .arg(r.value(QStringLiteral("NAME")).toString(),
                                         r.value(QStringLiteral("ABBREVIATION")).toString())
                                    .arg(r.value(QStringLiteral("LAST_ROUND_PLAYED")).toInt())
                                    .arg(r.value(QStringLiteral("NUM_ROUNDS")).toInt())});
            }
        }
        return out;
    });
}

QList<TCompChoice> GroupSelectionChoices(db::Connection &conn)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        QList<TCompChoice> out;
        // There is no condition on RecStatus, so current, archived and removed competitions are
        // all offered, sorted by name.
        for (const QVariantMap &r : readRows(tr, QStringLiteral("Select * from comp order by Name"), {})) {
            const int id = r.value(QStringLiteral("COMP_ID")).toInt();
            // Here the id comes third, after name and abbreviation, unlike in ArchiveChoices where
            // it leads. Code that needs the id should take it from the choice and not from the
            // text.
            out.append({id, QStringLiteral("%1,%2,%3 (played %4 of %5 rounds)")
                                .arg(r.value(QStringLiteral("NAME")).toString(),
                                     r.value(QStringLiteral("ABBREVIATION")).toString())
                                .arg(id)
                                .arg(r.value(QStringLiteral("LAST_ROUND_PLAYED")).toInt())
                                .arg(r.value(QStringLiteral("NUM_ROUNDS")).toInt())});
        }
        return out;
    });
}

QList<TLeagueChoice> LeagueFilterChoices(db::Connection &conn, const QString &allLeaguesText)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // The second half adds the entry for all leagues under id 0, the value that
        // TCompListFilter treats as no league restriction. IDCtrl only provides a row to select
        // from; the union removes duplicates, so several rows there still give one entry. The cast
        // gives the parameter a type, which the server cannot derive from a bare mark in a select
        // list. Sorting is by name, so this entry takes its place alphabetically.
        db::Query q(tr, QStringLiteral("Select ID,Name From League Union Select 0,cast(? as varchar(60)) "
                                       "from IDCtrl Order by 2"));
        q.setParams({allLeaguesText});
        QList<TLeagueChoice> out;
        for (q.open(); !q.eof(); q.next())
            out.append({q.asInt(0), q.asString(1)});
        return out;
    });
}

void SetCompDisplayOrder(db::Transaction &tr, int compId, int displayOrder)
{
    // Changes this one competition and does not renumber the others, so a caller that moves an
    // entry has to set the order of each competition affected.
    db::exec(tr, QStringLiteral("update COMP set DISPLAYORDER=? where COMP_ID=?"), {displayOrder, compId});
}

int CountArchivedCompetitions(db::Transaction &tr)
{
    // Uses the same condition as mode 1 of ArchiveChoices, so the count agrees with the number of
    // choices offered there.
    return scalarInt(tr, QStringLiteral("Select count(*) from Comp where Recstatus=0"));
}

} // namespace pennant::competitions
