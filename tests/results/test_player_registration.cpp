// Registering players: the eligibility rules as a table, the candidate list
// on a real database, one registration as one action; and the scorecard's
// votes and reported offences.
#include "CricketFixture.h"
#include "RegistrationFixture.h"

#include <core/EPYCException.h>
#include <results/CricketMatchExtras.h>
#include <results/PlayerRegistration.h>

#include <platform/db/DataSet.h>
#include <platform/db/Query.h>

#include <QSet>

using namespace pennant;
using namespace pennant::results;

namespace {

using Step = TEligibilityStep;

// The suspension cases are laid out around this day; the age rules carry dates of their own.
const QDate MatchDay(2024, 4, 13);

// Starts from default rules with a competition present, so that a case sets only the fields it is
// about. Without hasCompetition the age and sex rules would be skipped and a refusal could not
// show.
TCompetitionRules rulesWith(std::function<void(TCompetitionRules &)> set)
{
    TCompetitionRules r;
    r.hasCompetition = true;
    set(r);
    return r;
}

// The name matches the one in the expected messages below. An invalid date stands for a member
// without a birth date, which leaves the age rules nothing to judge.
TMemberFacts memberBorn(const QDate &born, const QString &sex = QStringLiteral("M"))
{
    TMemberFacts m;
    m.firstName = QStringLiteral("Sam");
    m.surname = QStringLiteral("Smith");
    m.dateOfBirth = born;
    m.sex = sex;
    return m;
}

// The messages are spelled out in full because the tests compare whole steps, text included. The
// minimum-age refusal ends with a full stop, while the maximum-age and junior refusals do not.
const QString MinRefused = QStringLiteral("There is a compulsory minimum age on this competition and Sam Smith is "
                                          "below it. You cannot register this player in this competition.");
const QString MinAsked = QStringLiteral("There is a non-compulsory minimum age on this competition and Sam Smith is "
                                        "below it. Do you still want to register this player?");
const QString MaxRefused = QStringLiteral("There is a compulsory maximum age on this competition and Sam Smith is "
                                          "above it. You cannot register this player in this competition");
const QString MaxAsked = QStringLiteral("There is a non-compulsory maximum age on this competition and Sam Smith is "
                                        "above it. Do you still want to register this player?");
const QString JuniorRefused =
    QStringLiteral("This is a junior age competition restricted to players under 12 and Sam Smith is too old to play "
                   "in it. You cannot register this player in this competition");
const QString FemaleRefused =
    QStringLiteral("Sam Smith is a female player and cannot be registered in a male competition");
const QString MaleRefused = QStringLiteral("Sam Smith is a male player and cannot be registered in a female competition");

} // namespace

TEST(Eligibility, AgesSexAndSuspensionAsATable)
{
    const QDate cutOff(2024, 1, 1);
    // The rules are built at once, and the inner lambda copies what it needs. A default argument
    // cannot name the local cutOff, so the same date is written out again.
    const auto minAge = [&](const char *compulsory, const QDate &date = QDate(2024, 1, 1)) {
        return rulesWith([=](TCompetitionRules &r) {
            r.minAge = 18;
            r.minAgeDate = date;
            r.minAgeCompulsory = QString::fromLatin1(compulsory);
        });
    };
    const auto maxAge = [&](const char *compulsory, const QDate &date = QDate(2024, 1, 1)) {
        return rulesWith([=](TCompetitionRules &r) {
            r.maxAge = 35;
            r.maxAgeDate = date;
            r.maxAgeCompulsory = QString::fromLatin1(compulsory);
        });
    };
    const auto junior = [&](const QDate &date) {
        return rulesWith([=](TCompetitionRules &r) {
            r.juniorAge = 12;
            r.juniorDate = date;
        });
    };
    const auto sex = [&](const char *s) {
        return rulesWith([=](TCompetitionRules &r) { r.sex = QString::fromLatin1(s); });
    };
    struct Case
    {
        const char *what;
        TCompetitionRules rules;
        TMemberFacts member;
        // An empty list means the player may be registered without any question.
        QList<Step> steps;
    };
    // Ages are taken on the rule's own date, not on the match day. With a minimum of 18 on
    // 1/1/2024, a birth on 1/1/2006 just passes and one on 2/1/2006 is a day short. The maximum of
    // 35 still admits 1/1/1989, and the junior age of 12 still admits 1/1/2012. A missing rule
    // date or birth date switches the age rule off. The last row fills in every limit for a
    // four-year-old girl and still expects nothing, since hasCompetition is false.
    const Case cases[] = {
        {"exactly the minimum age on its date", minAge("T"), memberBorn(QDate(2006, 1, 1)), {}},
        {"a day short of the minimum, compulsory", minAge("T"), memberBorn(QDate(2006, 1, 2)), {{Step::Refuse, MinRefused}}},
        {"a year short, compulsory", minAge("T"), memberBorn(QDate(2007, 1, 1)), {{Step::Refuse, MinRefused}}},
        {"a year short, empty flag refuses", minAge(""), memberBorn(QDate(2007, 1, 1)), {{Step::Refuse, MinRefused}}},
        {"a year short, not compulsory", minAge("F"), memberBorn(QDate(2007, 1, 1)), {{Step::Ask, MinAsked}}},
        {"no minimum-age date", minAge("T", QDate()), memberBorn(QDate(2020, 1, 1)), {}},
        {"no birth date", minAge("T"), memberBorn(QDate()), {}},
        {"exactly the maximum age on its date", maxAge("T"), memberBorn(QDate(1989, 1, 1)), {}},
        {"a year over the maximum, compulsory", maxAge("T"), memberBorn(QDate(1988, 1, 1)),
         {{Step::Refuse, MaxRefused}}},
        {"a year over, not compulsory", maxAge("F"), memberBorn(QDate(1988, 1, 1)), {{Step::Ask, MaxAsked}}},
        {"no maximum-age date", maxAge("T", QDate()), memberBorn(QDate(1900, 1, 1)), {}},
        {"exactly the junior age", junior(cutOff), memberBorn(QDate(2012, 1, 1)), {}},
        {"a year over the junior age", junior(cutOff), memberBorn(QDate(2011, 1, 1)), {{Step::Refuse, JuniorRefused}}},
        {"no junior date", junior(QDate()), memberBorn(QDate(1950, 1, 1)), {}},
        {"a woman in a \"Men\" competition", sex("Men"), memberBorn(QDate(), "F"), {{Step::Refuse, FemaleRefused}}},
        {"a woman in a \"MEN\" competition", sex("MEN"), memberBorn(QDate(), "F"), {{Step::Refuse, FemaleRefused}}},
        {"a man in a \"WOMEN\" competition", sex("WOMEN"), memberBorn(QDate(), "M"), {{Step::Refuse, MaleRefused}}},
        {"a man in a \"MEN\" competition", sex("MEN"), memberBorn(QDate(), "M"), {}},
        {"a woman in a mixed competition", sex("Mixed"), memberBorn(QDate(), "F"), {}},
        {"no competition: no age or sex rule", TCompetitionRules{false, 18, 35, 12, cutOff, cutOff, cutOff, "T", "T", "Men"},
         memberBorn(QDate(2020, 1, 1), "F"), {}},
    };
    // The label is printed on failure, so that a broken row can be found in the table.
    for (const Case &c : cases)
        EXPECT_EQ(EligibilityChecks(c.rules, c.member, RegisterFromTeam, MatchDay), c.steps) << c.what;
}

TEST(Eligibility, QuestionsComeInOrderAndStopAtTheFirstRefusal)
{
    // Born on 1/1/2010 the member is 14 on the rule date, which breaks both age rules. He is also
    // male in a women's competition, so a third step would appear if the checks ran on after a
    // refusal.
    TCompetitionRules r = rulesWith([](TCompetitionRules &r) {
        r.minAge = 18;
        r.minAgeDate = QDate(2024, 1, 1);
        r.minAgeCompulsory = QStringLiteral("F");
        r.juniorAge = 12;
        r.juniorDate = QDate(2024, 1, 1);
        r.sex = QStringLiteral("Women");
    });
    // Under 18 (asked), over 12 (refused): the sex rule is never reached.
    EXPECT_EQ(EligibilityChecks(r, memberBorn(QDate(2010, 1, 1)), RegisterFromTeam, MatchDay),
              (QList<Step>{{Step::Ask, MinAsked}, {Step::Refuse, JuniorRefused}}));
    // With the minimum compulsory the first rule already refuses, and the junior refusal seen
    // above must disappear.
    r.minAgeCompulsory = QStringLiteral("T");
    EXPECT_EQ(EligibilityChecks(r, memberBorn(QDate(2010, 1, 1)), RegisterFromTeam, MatchDay),
              (QList<Step>{{Step::Refuse, MinRefused}}));
}

TEST(Eligibility, SuspensionIsAskedOnlyInAMatchAndOnlyWhileItRuns)
{
    const QString asked = QStringLiteral("Sam Smith is currently suspended until 20/04/2024. Do you still want to "
                                         "place this player in the match?");
    struct Case
    {
        const char *what;
        QDate from, until;
        int context;
        // True when exactly one Confirm step is expected, false when no step is.
        bool asks;
    };
    // Both ends of a suspension count: with the match on 13/4, one ending on 13/4 still asks, one
    // ending on 12/4 does not, and one starting on 14/4 does not yet. A missing start date counts
    // as already begun. The team window has no match to place the player in, so it does not ask.
    const Case cases[] = {
        {"from the match date to a later one", MatchDay, QDate(2024, 4, 20), RegisterFromEntrySide1, true},
        {"the same from the scorecard", MatchDay, QDate(2024, 4, 20), RegisterFromScorecard2, true},
        {"no start date", QDate(), QDate(2024, 4, 20), RegisterFromEntrySide2, true},
        {"from the team window", MatchDay, QDate(2024, 4, 20), RegisterFromTeam, false},
        {"ended the day before the match", QDate(2024, 3, 1), MatchDay.addDays(-1), RegisterFromEntrySide1, false},
        {"ends on the match date", QDate(2024, 3, 1), MatchDay, RegisterFromEntrySide1, true},
        {"starts the day after the match", MatchDay.addDays(1), QDate(2024, 4, 20), RegisterFromEntrySide1, false},
    };
    for (const Case &c : cases) {
        // Without a birth date and with default rules, a suspension is the only thing that can
        // produce a step here.
        TMemberFacts m = memberBorn(QDate());
        m.suspendedFrom = c.from;
        m.suspendedUntil = c.until;
        const QList<Step> steps = EligibilityChecks(TCompetitionRules{}, m, c.context, MatchDay);
        if (!c.asks) {
            EXPECT_TRUE(steps.isEmpty()) << c.what;
            // There is no step to look at, so the indexing below must be skipped.
            continue;
        }
        ASSERT_EQ(steps.size(), 1) << c.what;
        EXPECT_EQ(steps[0].kind, Step::Confirm) << c.what;
        // QString::replace changes the string it is called on, hence the copy of the constant. For
        // the case ending on the match date the text must read 13/04/2024.
        EXPECT_EQ(steps[0].text, QString(asked).replace("20/04/2024", c.until.toString("dd/MM/yyyy"))) << c.what;
    }
}

TEST(Eligibility, AgeFilterDates)
{
    // The latest birth date that makes someone 18 on 1/1/2024 is 1/1/2006.
    EXPECT_EQ(AgeFilterBirthDate(18, QDate(2024, 1, 1)), QDate(2006, 1, 1));
    EXPECT_FALSE(AgeFilterBirthDate(18, QDate()).isValid());
    // QDate::addYears would turn this into 28/02/2023; the filter must give no date instead.
    EXPECT_FALSE(AgeFilterBirthDate(1, QDate(2024, 2, 29)).isValid());   // 29/02/2023 does not exist
    // 2020 is a leap year too, so the day exists and is kept.
    EXPECT_EQ(AgeFilterBirthDate(4, QDate(2024, 2, 29)), QDate(2020, 2, 29));
}

namespace {

// Runs the candidate select and the registration itself against the database rows that the two
// fixtures set up. Each test changes those rows first where it needs another situation.
class Registration : public pennant::testing::RegistrationTest<pennant::testing::CricketTest>
{
protected:
    // The player ids the candidate select gives for Filter.
    QList<int> candidates(const TCandidateFilter &filter)
    {
        // The query comes as SQL text with a map of named parameters, and all of them are bound
        // before the data set is opened.
        const TSqlWithParams q = CandidateQuery(filter);
        db::DataSet d(conn());
        d.setSelectSql(q.sql);
        for (auto it = q.params.cbegin(); it != q.params.cend(); ++it)
            d.setParam(it.key(), it.value());
        d.open();
        // The ids keep the order of the rows, so comparing with a QList checks the sorting as well
        // as who is listed.
        QList<int> ids;
        for (int r = 0; r < d.recordCount(); ++r)
            ids << d.value(r, d.fieldIndex("PLAYER_ID")).toInt();
        return ids;
    }

    // Sets only the club, competition, team and match date; the sex, season, age and status
    // filters stay at their defaults for a test to change.
    TCandidateFilter homeFilter()
    {
        TCandidateFilter f;
        f.clubId = HomeClub;
        f.compId = Comp;
        f.teamId = Team1;
        f.matchDate = matchDate();
        return f;
    }
};

} // namespace

TEST_F(Registration, CandidatesAreTheClubsMembersAndCurrentPermitHoldersNotRegistered)
{
    TCandidateFilter f = homeFilter();
    // Eve is registered; Olly's permit ended the day before the match.
    EXPECT_EQ(candidates(f), (QList<int>{9001, 9002, 9003, 9004, 9010}));
    {
        // The query is run again here because candidates() returns ids only, and the permit
        // columns have to be read as well.
        const TSqlWithParams q = CandidateQuery(f);
        db::DataSet d(conn());
        d.setSelectSql(q.sql);
        for (auto it = q.params.cbegin(); it != q.params.cend(); ++it)
            d.setParam(it.key(), it.value());
        d.open();
        // 9010 is listed through a permit and must carry the club that gave it, while 9001 is an
        // ordinary member. The assertion on locate matters, since the values are then read from
        // the row it finds.
        ASSERT_TRUE(d.locate("PLAYER_ID", 9010));
        EXPECT_EQ(d.value("ON_PERMIT").toString(), "T");
        EXPECT_EQ(d.value("PERMITCLUBNAME").toString(), "Away Club");
        ASSERT_TRUE(d.locate("PLAYER_ID", 9001));
        EXPECT_EQ(d.value("ON_PERMIT").toString(), "F");
        // Ids, dates and filters travel as parameters.
        for (const QString &literal : QStringList{"4711", "701", "2024-01", "06.01.2024", QString::number(Comp)})
            EXPECT_FALSE(q.sql.contains(literal)) << qPrintable(literal);
    }
    // A permit is current on the match date: a later date leaves Olly out, an earlier one takes him in.
    f.matchDate = matchDate().addDays(-2);
    // 9011 is Olly. Two days before the match is one day before his permit ends, so it still runs.
    EXPECT_TRUE(candidates(f).contains(9011));
    // An inactive registration does not count; without a competition only the team-wide rows do.
    exec("update REGPLAY set IS_ACTIVE='F' where REGPLAY_ID=90050");
    f.matchDate = matchDate();
    // 90050 is the registration of 9005, who comes back to the list once it is inactive.
    EXPECT_TRUE(candidates(f).contains(9005));
    f.compId = 0;
    exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS) values (90020, 9002, ?, 0, 1)",
         {Team1});
    // The new row has competition 0, which makes it the team's own registration, so it takes 9002
    // out when no competition is given.
    EXPECT_FALSE(candidates(f).contains(9002));
    EXPECT_TRUE(candidates(f).contains(9005));
}

TEST_F(Registration, EachFilterNarrowsTheList)
{
    struct Case
    {
        const char *what;
        std::function<void(TCandidateFilter &)> set;
        QList<int> ids;
    };
    // The permit holder 9010 stays under either season and under the age group, so those filters
    // do not narrow the permit part. Sex and birth date do apply to him: he is missing from the
    // female list and from those born on or after 1/5/2000.
    const Case cases[] = {
        {"female", [](TCandidateFilter &f) { f.sex = TCandidateFilter::Female; }, {9001, 9004}},
        {"male", [](TCandidateFilter &f) { f.sex = TCandidateFilter::Male; }, {9002, 9003, 9010}},
        {"season 45", [](TCandidateFilter &f) { f.seasonId = Season; }, {9001, 9002, 9003, 9010}},
        {"season 44", [](TCandidateFilter &f) { f.seasonId = OldSeason; }, {9004, 9010}},
        {"age group Juniors", [](TCandidateFilter &f) { f.ageGroupId = Juniors; }, {9003, 9010}},
        {"born on or before 1/1/2000", [](TCandidateFilter &f) { f.bornOnOrBefore = QDate(2000, 1, 1); },
         {9002, 9010}},
        {"born on or after 1/5/2000", [](TCandidateFilter &f) { f.bornOnOrAfter = QDate(2000, 5, 1); },
         {9001, 9003}},
        {"inactive members only", [](TCandidateFilter &f) { f.recordStatus = TCandidateFilter::InactiveOnly; }, {}},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh filter, otherwise the conditions would pile up from row to
        // row.
        TCandidateFilter f = homeFilter();
        c.set(f);
        EXPECT_EQ(candidates(f), c.ids) << c.what;
    }
    // An archived member shows with "Active and Inactive" and "Inactive Only".
    exec("update PLAYRAW set RECSTATUS=0 where PLAYER_ID=9002");
    // 9002 is archived only after the table has run, because the table expects him as active and
    // expects nobody under InactiveOnly. The default status now hides him, Both shows him, and
    // InactiveOnly shows him alone.
    TCandidateFilter f = homeFilter();
    EXPECT_FALSE(candidates(f).contains(9002));
    f.recordStatus = TCandidateFilter::Both;
    EXPECT_TRUE(candidates(f).contains(9002));
    f.recordStatus = TCandidateFilter::InactiveOnly;
    EXPECT_EQ(candidates(f), QList<int>{9002});
    // Without a club: members of any club with player details, the permit part left out.
    TCandidateFilter any;
    // The competition and team stay set, so the registered 9005 is still left out. 9002 is missing
    // because he is still archived, and 9011 appears although his permit has ended, since here he
    // counts as a member of his own club.
    any.compId = Comp;
    any.teamId = Team1;
    EXPECT_EQ(candidates(any), (QList<int>{9001, 9003, 9004, 9011, 9010}));
}

// The three registrations use three different players, so the counts for one are not disturbed by
// the rows of another.
TEST_F(Registration, ARegistrationWritesItsRowsAsOneAction)
{
    // From the scorecard: the row and his two innings rows.
    TRegistrationResult r = RegisterPlayer(conn(), {RegisterFromScorecard1, 9001, Comp, Team1, Match});
    ASSERT_EQ(r.outcome, RegistrationOutcome::Registered) << qPrintable(r.error);
    // Searching by the returned id together with every column shows that the id belongs to the row
    // just written and that its defaults are right.
    EXPECT_EQ(count("select count(*) from REGPLAY where REGPLAY_ID=? and PLAYER_ID=9001 and TEAM_ID=? and COMP_ID=?"
                    " and PLAYPOS=0 and STATUS=0 and IS_ACTIVE='T' and FINALS='T' and FINALSQUAL=0 and RECSTATUS=1"
                    " and PLAYNO is null",
                    {r.regPlayId, Team1, Comp}),
              1);
    EXPECT_EQ(count("select count(*) from PLAYERINNINGS where MATCH_ID=? and PLAYER_ID=9001 and TEAM_ID=?",
                    {Match, Team1}),
              2);
    // The scorecard writes innings rows and no season row; the full entry further down does the
    // reverse.
    EXPECT_EQ(count("select count(*) from SEASONSTATS where PLAYERID=9001"), 0);

    // From the full entry: the row and his empty season row; Finals follows the competition.
    exec("update COMP set FINALS_QUALS=3 where COMP_ID=?", {Comp});
    r = RegisterPlayer(conn(), {RegisterFromEntrySide1, 9002, Comp, Team1, Match});
    ASSERT_EQ(r.outcome, RegistrationOutcome::Registered);
    // The first registration got FINALS 'T'; with FINALS_QUALS now at 3 the new row must start as
    // 'F'.
    EXPECT_EQ(scalar("select FINALS from REGPLAY where REGPLAY_ID=?", {r.regPlayId}).toString(), "F");
    EXPECT_EQ(count("select count(*) from SEASONSTATS where PLAYERID=9002 and TEAMID=? and COMPID=? and"
                    " GAMESPLAYED=0",
                    {Team1, Comp}),
              1);
    EXPECT_EQ(count("select count(*) from PLAYERINNINGS where PLAYER_ID=9002"), 0);

    // A failure keeps nothing: neither the registration nor the season row.
    exec("create exception E_NO_STATS 'no season rows today'");
    exec("create trigger T_NO_STATS for SEASONSTATS before insert as begin exception E_NO_STATS; end");
    // The trigger makes the season row fail, so the registration must vanish with it. The database
    // error comes back in the result as an outcome and a text, not as an exception.
    r = RegisterPlayer(conn(), {RegisterFromEntrySide1, 9003, Comp, Team1, Match});
    EXPECT_EQ(r.outcome, RegistrationOutcome::Failed);
    EXPECT_TRUE(r.error.contains("no season rows today")) << qPrintable(r.error);
    EXPECT_EQ(count("select count(*) from REGPLAY where PLAYER_ID=9003"), 0);
}

TEST_F(Registration, TheTeamWindowReactivatesADeletedRowAndRefusesAnActiveOne)
{
    struct Case
    {
        int status;
        RegistrationOutcome outcome;
    };
    // The first column is the RECSTATUS the existing row is given. Both -1 and 0 count as deleted
    // and are brought back; 1 counts as registered even though the pass sets IS_ACTIVE to 'F'.
    const Case cases[] = {{-1, RegistrationOutcome::Registered},
                          {0, RegistrationOutcome::Registered},
                          {1, RegistrationOutcome::AlreadyRegistered}};
    for (const Case &c : cases) {
        // All passes reuse the one row, so its state is put back each time before registering.
        exec("update REGPLAY set RECSTATUS=?, IS_ACTIVE='F' where REGPLAY_ID=90050", {c.status});
        const TRegistrationResult r = RegisterPlayer(conn(), {RegisterFromTeam, 9005, Comp, Team1, 0});
        EXPECT_EQ(r.outcome, c.outcome) << c.status;
        // The existing row's id is returned even when the registration is refused, and the count
        // below shows that no second row was added.
        EXPECT_EQ(r.regPlayId, 90050);
        EXPECT_EQ(count("select count(*) from REGPLAY where PLAYER_ID=9005"), 1);
        // Joining the two columns checks both in one read. A revived row gives "1T", while the
        // refused one stays "1F", which shows that a refusal writes nothing.
        EXPECT_EQ(scalar("select RECSTATUS||IS_ACTIVE from REGPLAY where REGPLAY_ID=90050").toString(),
                  c.status == 1 ? "1F" : "1T");
    }
    // Without a competition the row is the team's own (competition 0).
    const TRegistrationResult r = RegisterPlayer(conn(), {RegisterFromTeam, 9001, -1, Team1, 0});
    ASSERT_EQ(r.outcome, RegistrationOutcome::Registered);
    // The -1 passed in is stored as 0, and such a row starts with FINALS 'F'.
    EXPECT_EQ(scalar("select COMP_ID||FINALS from REGPLAY where REGPLAY_ID=?", {r.regPlayId}).toString(), "0F");
}

TEST_F(Registration, RulesAndFactsComeFromTheDatabase)
{
    exec("update COMP set MIN_AGE=18, MIN_AGE_DATE='2024-01-01', MIN_AGE_COMPULSORY='F', SEX='MEN' where COMP_ID=?",
         {Comp});
    // The suspension starts on the match day itself, so it already applies to the check below.
    suspend(9001, matchDate(), matchDate().addDays(14));
    const TCompetitionRules rules = ReadCompetitionRules(conn(), Comp);
    const TMemberFacts ann = ReadMemberFacts(conn(), 9001);
    EXPECT_EQ(ann.name(), "Ann Adams");
    const QList<Step> steps = EligibilityChecks(rules, ann, RegisterFromEntrySide1, matchDate());
    // The suspension question comes before the competition's rules, and the refusal for her sex
    // ends the list. Two steps in all also mean that the minimum age of 18 raised no question for
    // her.
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].kind, Step::Confirm);
    EXPECT_EQ(steps[1], (Step{Step::Refuse, "Ann Adams is a female player and cannot be registered in a male "
                                            "competition"}));
    // Neither competition 0 nor an unknown id is an error; both read as no competition, which
    // turns the age and sex rules off.
    EXPECT_FALSE(ReadCompetitionRules(conn(), 0).hasCompetition);
    EXPECT_FALSE(ReadCompetitionRules(conn(), 999).hasCompetition);
}

// ------------------------------------------------------------------ cricket votes and offences

namespace {

// Puts players into the match through their innings rows, the source from which the vote
// candidates are drawn, and collects ids for comparison.
class CricketExtras : public pennant::testing::CricketTest
{
protected:
    // Writes a row for each of the two innings, so every player given here has the first-innings
    // row that makes him a candidate.
    void intoMatch(int team, QList<int> players)
    {
        for (int p : players)
            for (int innings = 1; innings <= 2; ++innings)
                exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM) values (?, ?, ?, ?)",
                     {Match, p, team, innings});
    }
    // Returns a set, so the comparisons do not depend on the order of the rows.
    QSet<int> ids(db::DataSet &d, const char *field)
    {
        QSet<int> out;
        for (int r = 0; r < d.recordCount(); ++r)
            out << d.value(r, d.fieldIndex(field)).toInt();
        return out;
    }
};

} // namespace

TEST_F(CricketExtras, AVotedPlayerLeavesTheCandidatesAndReturnsWhenHisVotesGo)
{
    intoMatch(Team1, {70101, 70102});
    intoMatch(Team2, {70201});
    exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM) values (?, 70103, ?, 2)",
         {Match, Team1});   // a second-innings row alone is no candidate
    TMatchVotes votes(conn());
    // The switch to cricket innings is made before Open, so that the first load of candidates
    // already draws on PLAYERINNINGS.
    UseCricketInnings(votes);
    votes.Open(Match, Comp);
    EXPECT_EQ(ids(votes.Candidates, "PLAYERID"), (QSet<int>{70101, 70102, 70201}));
    // GiveVotes works on the current candidate, so the row has to be found first. The answer is
    // scripted beforehand because the prompt is answered inside the call.
    ASSERT_TRUE(votes.Candidates.locate("PLAYERID", 70102));
    script.answerText("3", "Votes for Sur70102, First70102");
    EXPECT_TRUE(votes.GiveVotes());
    EXPECT_EQ(ids(votes.Candidates, "PLAYERID"), (QSet<int>{70101, 70201}));
    // The test gives no team; the stored row must carry the side the player appeared for, here
    // Team1.
    EXPECT_EQ(count("select VOTES from VOTES where MATCH_ID=? and PLAYER_ID=70102 and COMP_ID=? and TEAM_ID=?",
                    {Match, Comp, Team1}),
              3);
    ASSERT_EQ(votes.Assigned.recordCount(), 1);
    // 0 and text give nothing.
    for (const char *typed : {"0", "three", ""}) {
        ASSERT_TRUE(votes.Candidates.locate("PLAYERID", 70201));
        script.answerText(QString::fromLatin1(typed));
        EXPECT_FALSE(votes.GiveVotes()) << typed;
    }
    // The single row left is the one with 3 votes for 70102, so none of the rejected entries
    // stored anything.
    EXPECT_EQ(count("select count(*) from VOTES"), 1);
    // His votes deleted, he is a candidate again.
    script.answer(ui::Button::Yes, "Are you sure you wish to delete the votes for Sur70102, First70102?");
    // Deleting asks first, naming the player. Only one row is assigned, so no locate is needed
    // before the call.
    EXPECT_TRUE(votes.DeleteVotes());
    EXPECT_EQ(ids(votes.Candidates, "PLAYERID"), (QSet<int>{70101, 70102, 70201}));
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(CricketExtras, AReportedOffenceStaysOnlyWhenTheTribunalWindowEndsWithOk)
{
    const TReportedOffence offence{70101, Team1, Comp, Match, QDate(2024, 1, 6), QDate(2024, 2, 1)};
    // Filled in by the window callback, to show both that it ran and how many matching cases it
    // could see.
    int seen = 0;
    // Builds a callback that ends with the given answer. The flag is captured by value because the
    // returned lambda outlives this parameter; a reference to it would dangle.
    const auto window = [&](bool ok) {
        return [&, ok](db::Transaction &tr, int id) {
            // The window finds the case written in the action's transaction.
            db::Query q(tr, "select count(*) from TRIBUNAL where TRIBUNAL_ID=? and PLAYER_ID=70101 and TEAM_ID=? and"
                            " COMP_ID=? and MATCH_ID=? and CHARGE_DATE='2024-01-06' and HEARING_DATE='2024-02-01'");
            q.setParams({id, Team1, Comp, Match});
            q.open();
            seen = q.asInt(0);
            return ok;
        };
    };
    QString error;
    // Ending without OK gives 0 and removes the case, although the window did see one row. The
    // error text stays empty, as a cancelled window is not a failure.
    EXPECT_EQ(ReportOffence(conn(), offence, window(false), &error), 0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(count("select count(*) from TRIBUNAL"), 0);
    EXPECT_TRUE(error.isEmpty());

    // An exception from the window reaches the caller, and the case written before it must be gone
    // as well.
    EXPECT_THROW(ReportOffence(conn(), offence,
                               [](db::Transaction &, int) -> bool { throw EPYCException("window failed"); }),
                 EPYCException);
    EXPECT_EQ(count("select count(*) from TRIBUNAL"), 0);

    const int kept = ReportOffence(conn(), offence, window(true));
    EXPECT_GT(kept, 0);
    // The returned id is that of the stored case, which is still there after the call.
    EXPECT_EQ(count("select count(*) from TRIBUNAL where TRIBUNAL_ID=?", {kept}), 1);

    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('F')));
    // The query could only set a count of 0 or more, so a value still at -1 proves the window was
    // not opened. With these rights the call must throw before that point.
    seen = -1;
    EXPECT_THROW(ReportOffence(conn(), offence, window(true)), EPYCException);
    EXPECT_EQ(seen, -1);
    // This is the case kept above; the refused call added none.
    EXPECT_EQ(count("select count(*) from TRIBUNAL"), 1);
}
