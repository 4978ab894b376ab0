/*
 * Builds the SQL text behind the competition wizard, runs a few single-value reads and removes
 * vote statistics. The statement functions touch no database: they return text whose named
 * parameters, such as :Low, :High and :SportID, the caller binds, and they splice in only the
 * language code, which picks a column such as Name_FR. The readers run at once on the connection
 * they are given, while RemoveVoteStats works inside the caller's transaction, so its deletes
 * stand or fall with the rest of it.
 */
#include "competitions/WizardCompQueries.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <utility>

namespace pennant::competitions {

namespace {

// The vote statistics removed again for a sport whose votes are kept secure.
const std::pair<int, const char *> VoteStatConditions[] = {
    {1, " and CodeType=-4 and CodeID=4"},
    {1, " and CodeType=-7 and CodeID=3"},
    {5, " and CodeType=-4 and CodeID=4"},
    {5, " and CodeType=-7 and CodeID=11"},
    {6, " and CodeType=-4 and CodeID=29"},
    {6, " and CodeType=-7 and CodeID=39"},
    {20, " and CodeType=-4 and (CodeID=6 or CodeID=7)"},
    {20, " and CodeType=-7 and (CodeID=3 or CodeID=2)"},
};

} // namespace

QString WizardCompStatement() { return QStringLiteral("Select * from comp c where c.comp_ID=:ParamCompID"); }

QString OtherCompetitionsStatement()
{
    // "between" takes in both ends, so binding the same value to :r1 and :r2 asks for a single
    // record status.
    return QStringLiteral("Select * from comp c where not(c.comp_id=:CurrentComp) and RecStatus between :r1 and :r2");
}

TWizardLookups WizardLookupStatements(const QString &language)
{
    const QString &lang = language;
    // Chained arg() calls fill the lowest marker first, so the language must go in before the
    // type. "order by 2" sorts on DisplayName by position; a column put in front of it would
    // change the sort. Coalesce falls back to Name only where the translation is NULL.
    const auto codes = [&](int type) {
        return QStringLiteral("Select UniqueID, Coalesce(Name_%1, Name) as DisplayName, CodeID from Codes where "
                              "CodeType=%2 and Recstatus=1 order by 2")
            .arg(lang)
            .arg(type);
    };
    TWizardLookups l;
    l.sports = QStringLiteral("Select ID, Coalesce(Name_%1, Name) as SportName from Sports order by ID").arg(lang);
    l.leagues = QStringLiteral("Select * from League");
    l.ladderTypes = QStringLiteral("Select l.Ladder_ID, Coalesce(l.Description_%1, l.Description) as "
                                   "Description from laddertypes l where l.Ladder_ID in (Select LadderID "
                                   "from LadderSports where SportID=:SportID)")
                        .arg(lang);
    l.finalsSystems = QStringLiteral("Select Coalesce(f.Name_%1,f.Name) as Fixturename,f.* from fixtures f where "
                                     "f.compstyle=4 or f.CompStyle=2 order by CompetitorNumber")
                          .arg(lang);
    // A type whose SportID is NULL counts as -1 and so passes the "< 0" test, which offers it
    // whichever sport is bound to :SportID.
    l.compTypes = QStringLiteral("Select UniqueID, Coalesce(Name_%1, Name) as DisplayName, CodeID from Codes "
                                 "where CodeType=-36 and Recstatus=1 and (SportID=:SportID or Coalesce(SportID, -1) < 0) order by 2")
                      .arg(lang);
    l.compLevels = codes(-21);
    l.venueLevels = codes(-37);
    // RDB$DATABASE is Firebird's one-row system table, so the second select adds exactly one
    // entry, with ID 0. The sort covers the whole union, so that entry stands among the names in
    // alphabetical order, not at the top.
    l.votingSystems = QStringLiteral("Select ID,Name from VoteSys union Select 0,Cast('No Voting System' as "
                                     "Varchar(50)) from RDB$DATABASE order by 2");
    l.matchFixtures = QStringLiteral("Select Coalesce(f.Name_%1,f.Name) as Fixturename,f.* from Fixtures f where "
                                     "f.CompStyle=3")
                          .arg(lang);
    l.seasons = QStringLiteral("Select Season_ID,SeasonName From Seasons where Recstatus=1 and Locked='F'");
    // Each size is shown as the range it covers, from one above half of it up to itself: 16 gives
    // 16/2+1 = 9, hence "9-16". A size of zero or less gets an empty description.
    l.knockoutSizes = QStringLiteral("Select Distinct f.CompetitorNumber, case when f.CompetitorNumber>0 then "
                                     "cast(f.CompetitorNumber/2+1 as varchar(5))||'-'||cast(f.CompetitorNumber as "
                                     "varchar(5)) else '' end as Description from FIXTURES f where "
                                     "f.COMPSTYLE=2 order by 1");
    l.statProfiles = QStringLiteral("Select Coalesce(s.Name_%1,s.Name) as ProfileName,s.* From StatProfile s "
                                    "where s.SportID=:SportID")
                         .arg(lang);
    return l;
}

QString WizardFixtureTemplatesStatement(int compStyle, const QString &language)
{
    const QString head = QStringLiteral("Select Coalesce(f.Name_%1,f.Name) as FixtureName,f.* From Fixtures f ").arg(language);
    // Style 2 takes in the templates of CompStyle 4 as well. Style 3 reads the same CompStyle 1
    // templates as the default but sets no order. Every other value falls to the default, so the
    // text returned is never empty.
    switch (compStyle) {
    case 2: return head + QStringLiteral("where (compStyle=2 or CompStyle=4) and CompetitorNumber between :Low and :High");
    case 3: return head + QStringLiteral("where (f.CompStyle=1 and f.CompetitorNumber between :Low and :High)");
    default:
        return head + QStringLiteral("where CompStyle=1 and (CompetitorNumber between :Low and :High) order by "
                                     "CompetitorNumber");
    }
}

QString WizardFinalsSystemsStatement(const QString &language)
{
    return QStringLiteral("Select Coalesce(f.Name_%1,f.Name) as Fixturename,f.* from Fixtures f "
                          "where f.CompStyle in (2,4) and f.CompetitorNumber<=:High order by "
                          "f.CompetitorNumber")
        .arg(language);
}

QString WizardFinalsFixturesStatement(int style, const QString &language)
{
    // The head stops inside the open Coalesce, and each branch goes on with ",f.Name)". A new
    // branch has to close it the same way.
    const QString head = QStringLiteral("Select Coalesce(f.Name_%1").arg(language);
    if (style == 2)
        return head + QStringLiteral(",f.Name) as Fixturename,f.* from Fixtures f where (f.CompStyle=2 or f.CompStyle=4) "
                                     "and f.CompetitorNumber between :Low and :High order by f.CompetitorNumber ASC");
    if (style == 3)
        return head + QStringLiteral(",f.Name) as Fixturename,f.* from Fixtures f where f.CompStyle=1 and "
                                     "f.CompetitorNumber between :Low and :High");
    // The caller must test for this empty text before running the statement.
    return {};
}

QString CompSizeRefusal(CompSize size, int value)
{
    // The limits are inclusive: 99 pools pass and 100 are refused. Zero and negative values pass
    // too, so an empty answer does not mean that the number is usable.
    switch (size) {
    case CompSize::Teams:
        if (value > kMaxCompTeams)
            return QStringLiteral("A competition takes at most %1 teams; %2 were entered.").arg(kMaxCompTeams).arg(value);
        break;
    case CompSize::Rounds:
        if (value > kMaxCompRounds)
            return QStringLiteral("A competition is drawn over at most %1 rounds (two years of weekly rounds); %2 "
                                  "were entered.")
                .arg(kMaxCompRounds)
                .arg(value);
        break;
    case CompSize::Pools:
        if (value > kMaxCompPools)
            return QStringLiteral("A competition takes at most %1 pools; %2 were entered.").arg(kMaxCompPools).arg(value);
        break;
    }
    return {};
}

int OtherCompetitionCount(db::Connection &conn, int compId)
{
    // There is no condition on RecStatus, so rows of every status count.
    return db::scalar(conn, QStringLiteral("Select count(Comp_ID) from Comp where Comp_ID<>?"), {compId}).toInt();
}

bool HomeGroundFlagSet(db::Connection &conn)
{
    // Trimming and upper-casing let "t" or a blank-padded "T" count as set; empty text counts as
    // not set.
    return db::scalar(conn, QStringLiteral("Select Home_Ground_Flag from IDCtrl")).toString().trimmed().toUpper()
           == QLatin1String("T");
}

int ActiveStatCount(db::Connection &conn, int compId)
{
    return db::scalar(conn, QStringLiteral("Select Count(CompID) from ActiveStats where CompID=?"), {compId}).toInt();
}

int CompStyleOf(db::Connection &conn, int compId)
{
    return db::scalar(conn, QStringLiteral("Select CompStyle from Comp where Comp_ID=?"), {compId}).toInt();
}

void RemoveVoteStats(db::Transaction &tr, int compId, int sport)
{
    // The loop must run through the whole table, since a sport has more than one row: sport 1 runs
    // two deletes, one for CodeType -4 and one for -7. A sport without a row deletes nothing. The
    // conditions are fixed text from the table; only the competition is a parameter.
    for (const auto &[s, condition] : VoteStatConditions)
        if (s == sport)
            db::exec(tr, QStringLiteral("delete from ActiveStats where CompID=?") + QString::fromLatin1(condition),
                     {compId});
}

} // namespace pennant::competitions
