/*
 * Checks the level string that stores rights as one letter per position, from the editor's boxes
 * through to the rights a signed-in user ends up with. BuildLevelStr turns a set of positions into
 * the string, and TUserRights reads it back, so an error in either direction shows. The last test
 * takes the database path instead, where the level row is absent.
 */
#include "OrganisationFixture.h"

#include "organisation/LevelRights.h"

#include "core/EPYCException.h"
#include "core/Rights.h"

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::OrganisationTest;

namespace {

// The positions the editor has a box for, and each area they grant (1 to 3:
// no area, the kinds of write).
struct PositionArea {
    int position;
    int area;
};
// Positions count from 1. The 39 rows cover 1 to 34, 39 and 41 to 44; a new editor box needs a row
// here, or the size check in the first test fails.
const PositionArea Map[] = {
    {1, NoArea},         {2, NoArea},           {3, NoArea},             {4, raPlayers},
    {5, raClearances},   {6, raLeagues},        {7, raCompetitions},     {8, raClubs},
    {9, raTeams},        {10, raVoting},        {11, raFixtures},        {12, raResults},
    {13, raFinals},      {14, raLadders},       {15, raGrounds},         {16, raVotingSystems},
    {17, raFinalsSystems}, {18, raGrades},      {19, raCompetitionTypes}, {20, raAssociations},
    {21, raSponsors},    {22, raCustomFixtures}, {23, raRegrading},      {24, raPlayerStats},
    {25, raConfig},      {26, raReports},       {27, raArchives},        {28, raExceptionDates},
    {29, raBatchProcessing}, {30, raZones},     {31, raTribunals},       {32, raSeasons},
    {33, raSports},      {34, raSecurity},      {39, raMemberTypes},     {41, raUpload},
    {42, raExport},      {43, raEmail},         {44, raAgeGroups},
};

} // namespace

TEST(LevelRights, EachBoxGrantsExactlyItsAreaReadBackThroughTheUserRights)
{
    ASSERT_EQ(LevelEditorBoxes().size(), std::size(Map));
    for (const PositionArea &m : Map) {
        SCOPED_TRACE(m.position);
        // One box at a time, so that a right granted by the wrong position cannot hide behind
        // another.
        const QString s = BuildLevelStr({m.position});
        ASSERT_EQ(s.size(), 50);
        EXPECT_EQ(s.count(QLatin1Char('T')), 1);
        // Position 4 is character index 3, hence the minus one.
        EXPECT_EQ(s.at(m.position - 1), QLatin1Char('T'));
        TUserRights rights;
        rights.LoadFromLevelStr(s);
        for (int area = 0; area < RightAreaCount; ++area)
            EXPECT_EQ(rights.HasRight(TRightArea(area)), area == m.area) << "area " << area;
        // The write kinds have positions of their own. An area box such as 4 must therefore grant
        // none of add, edit and delete, while each of boxes 1 to 3 grants just the kind whose
        // position it is.
        for (TWriteKind kind : {wkAdd, wkEdit, wkDelete})
            EXPECT_EQ(rights.HasRight(kind), RightPosition(kind) == m.position) << "kind " << kind;
    }
}

TEST(LevelRights, PositionsWithoutABoxAreWrittenF)
{
    QSet<int> every;
    for (int p = 1; p <= 50; ++p)
        every.insert(p);
    // All 50 positions are requested, including those the editor has no box for; the builder has
    // to drop these rather than trust its input.
    const QString s = BuildLevelStr(every);
    ASSERT_EQ(s.size(), 50);
    for (int p = 1; p <= 50; ++p) {
        // The same 39 positions as in Map, written as ranges: 35 to 38, 40 and 45 to 50 stay F.
        const bool boxed = (p <= 34) || p == 39 || (p >= 41 && p <= 44);
        EXPECT_EQ(s.at(p - 1), boxed ? QLatin1Char('T') : QLatin1Char('F')) << "position " << p;
    }
    // Numbers 0 to 3 are no area, and the areas of 35 to 38 and 40 are never granted by the editor.
    TUserRights rights;
    rights.LoadFromLevelStr(s);
    for (int area : {0, 1, 2, 3, int(raFileTypes), int(raAccreditations), int(raDisciplines),
                     int(raPersonTypes), int(raVenueTypes)})
        EXPECT_FALSE(rights.HasRight(TRightArea(area))) << "area " << area;
}

TEST(LevelRights, BoxesShowTOrYInEitherCase)
{
    // Seven letters under test plus 43 fillers give the full length of 50.
    const QString s = QStringLiteral("TtYyFfN") + QString(43, QLatin1Char('F'));
    const bool expected[] = {true, true, true, true, false, false, false};
    for (int p = 1; p <= 7; ++p)
        EXPECT_EQ(LevelPositionGranted(s, p), expected[p - 1]) << p;
    // A position past the end counts as not granted, so short or empty strings are read without an
    // error.
    EXPECT_FALSE(LevelPositionGranted(QStringLiteral("TT"), 3));
    EXPECT_FALSE(LevelPositionGranted(QString(), 1));
}

TEST_F(OrganisationTest, AUserWhoseLevelIsGoneHasNoRights)
{
    exec(QStringLiteral("insert into Users (User_ID, Password_, Level_) values ('clerk', :PW, 4)"),
         {QStringLiteral("unused")});
    // Copies the stored password of admin over the placeholder, so that clerk can sign in with the
    // password the test already knows.
    exec(QStringLiteral("update Users set Password_=(select Password_ from Users where User_ID='admin') "
                        "where User_ID='clerk'"));
    // Clerk still refers to level 4 after this, which is the state under test.
    exec(QStringLiteral("delete from Levels where Level_=4"));
    // The sign-in itself goes through; the level's rights cannot be read.
    SignedInUser user;
    ASSERT_EQ(CheckUserLogin(conn(), QStringLiteral("clerk"), QStringLiteral("tulivexo"), &user), LoginSignedIn);
    UserRights().SetUserID(user.userId);
    UserRights().SetPassword(user.password);
    UserRights().SetLevel(user.level);
    EXPECT_FALSE(UserRights().LoadFromLevel(conn()));
    // A failed load must leave no area writable, whatever the rights object held before.
    for (int area = 0; area < RightAreaCount; ++area)
        EXPECT_FALSE(MayWrite(TRightArea(area))) << "area " << area;
    EXPECT_THROW(CheckWrite(NoArea, wkEdit), EPYCException);
}
