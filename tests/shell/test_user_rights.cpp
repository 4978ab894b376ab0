// Rights of the signed-in user: the LevelStr positions of every area, what
// grants and what refuses, and the refusals of the checks.

#include "StartupFixture.h"
#include "LevelLetters.h"

#include "core/EPYCException.h"
#include "core/Rights.h"

using namespace pennant;
using namespace pennant::test;

namespace {

struct AreaPosition {
    int area;
    int position;
};
// The rights table: area -> position in LevelStr (1 to 3: the kinds of write).
const AreaPosition Table[] = {
    {4, 4},   {5, 5},   {6, 8},   {7, 9},   {8, 7},   {9, 14},  {10, 11},
    {11, 22}, {12, 12}, {13, 13}, {14, 17}, {15, 10}, {16, 16}, {17, 18}, {18, 15}, {19, 19}, {20, 20},
    {21, 6},  {22, 21}, {23, 23}, {24, 24}, {25, 25}, {26, 26}, {27, 27}, {28, 28}, {29, 29}, {30, 30},
    {31, 31}, {32, 32}, {33, 33}, {34, 34}, {35, 35}, {36, 36}, {37, 37}, {38, 38}, {39, 39}, {40, 40},
    {41, 42}, {42, 41}, {43, 43}, {44, 44},
};

TEST(UserRights, EachAreaIsGrantedByItsOwnPositionOnly)
{
    for (const AreaPosition &row : Table) {
        SCOPED_TRACE(row.area);
        EXPECT_EQ(RightPosition(row.area), row.position);
        QString s(LevelStrLength, QLatin1Char('F'));
        s[row.position - 1] = QLatin1Char('T');
        TUserRights r;
        r.LoadFromLevelStr(s);
        for (int area = 0; area < RightAreaCount + 3; ++area)
            EXPECT_EQ(r.HasRight(TRightArea(area)), area == row.area) << "area " << area;
        for (TWriteKind kind : {wkAdd, wkEdit, wkDelete})
            EXPECT_FALSE(r.HasRight(kind)) << "kind " << kind;
    }
    // Positions 1 to 3 grant Add, Edit and Delete, each only its own kind and no area.
    const std::pair<TWriteKind, int> kinds[] = {{wkAdd, 1}, {wkEdit, 2}, {wkDelete, 3}};
    for (const auto &[kind, position] : kinds) {
        SCOPED_TRACE(position);
        EXPECT_EQ(RightPosition(kind), position);
        QString s(LevelStrLength, QLatin1Char('F'));
        s[position - 1] = QLatin1Char('T');
        TUserRights r;
        r.LoadFromLevelStr(s);
        for (TWriteKind other : {wkAdd, wkEdit, wkDelete})
            EXPECT_EQ(r.HasRight(other), other == kind) << "kind " << other;
        for (int area = 0; area < RightAreaCount + 3; ++area)
            EXPECT_FALSE(r.HasRight(TRightArea(area))) << "area " << area;
    }
    EXPECT_EQ(RightPosition(wkAll), 0);
}

TEST(UserRights, LettersThatGrantAndThatRefuse)
{
    const struct {
        QChar letter;
        bool grants;
    } cases[] = {{'T', true}, {'t', true}, {'Y', true}, {'y', true}, {'F', false}, {'N', false}, {' ', false},
                 {'1', false}};
    for (const auto &c : cases) {
        TUserRights r;
        r.LoadFromLevelStr(QString(c.letter));
        EXPECT_EQ(r.HasRight(wkAdd), c.grants) << QString(c.letter).toStdString();
    }
}

TEST(UserRights, ShortTextRefusesWhatItDoesNotReachAndAreaTwoIsNeverGranted)
{
    TUserRights r;
    r.LoadFromLevelStr(QStringLiteral("TTTTTTTT"));
    EXPECT_TRUE(r.HasRight(raCompetitions)); // position 7
    EXPECT_TRUE(r.HasRight(raClubs));        // position 8
    EXPECT_FALSE(r.HasRight(raTeams));       // position 9: not reached
    r.LoadFromLevelStr(QString(60, QLatin1Char('T')));
    // Numbers 0 to 3 are no area: the first positions grant the kinds of write.
    for (int notAnArea : {0, 1, 2, 3, 45})
        EXPECT_FALSE(r.HasRight(TRightArea(notAnArea))) << notAnArea;
    EXPECT_TRUE(r.HasRight(wkAll));
    EXPECT_FALSE(r.HasRight(NoArea));
    EXPECT_TRUE(r.HasRight(raAgeGroups));
}

TEST(UserRights, CompetitionsWithoutTeams)
{
    QString s(LevelStrLength, QLatin1Char('F'));
    s[6] = QLatin1Char('T');
    TUserRights r;
    r.LoadFromLevelStr(s);
    EXPECT_TRUE(r.HasRight(raCompetitions));
    EXPECT_FALSE(r.HasRight(raTeams));
}

TEST(UserRights, ChecksRaiseTheStandardRefusals)
{
    UserRights().Clear();
    const auto message = [](auto check) -> QString {
        try {
            check();
        } catch (const EPYCException &e) {
            return e.message();
        }
        return {};
    };
    EXPECT_EQ(message([] { CheckWrite(NoArea, wkAdd); }), "You do not have access rights to add data");
    EXPECT_EQ(message([] { CheckWrite(NoArea, wkEdit); }), "You do not have access rights to edit data");
    EXPECT_EQ(message([] { CheckWrite(NoArea, wkDelete); }), "You do not have access rights to delete data");
    EXPECT_EQ(message([] { CheckWrite(raClubs); }),
              "You do not have access rights to this area. Please contact your system administrator for more "
              "information.");
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    EXPECT_EQ(message([] { CheckWrite(raClubs); }), QString());
    EXPECT_FALSE(message([] { CheckWrite(TRightArea(2)); }).isEmpty());
    UserRights().Clear();
}

// One question for every write: the area first, then Add, Edit and Delete in
// that order; the refusal names the first right missing, or the caller's own
// wording.
TEST(UserRights, AWriteIsAskedByAreaAndKindAndRefusedWithTheFirstRightMissing)
{
    const auto level = [](const QList<TRightArea> &areas, unsigned kinds = wkNone) {
        return test::RightsOf(test::LevelGranting(areas, kinds));
    };
    const QString area = AreaRefusalText(), add = AddRefusalText(), edit = EditRefusalText(),
                  del = DeleteRefusalText();
    const struct {
        TUserRights rights;
        TRightArea area;
        unsigned kinds;
        QString refusal;
    } cases[] = {
        {level({}), raClubs, wkNone, area},
        {level({raClubs}), raClubs, wkNone, QString()},
        {level({raClubs}), raClubs, wkAdd, add},
        {level({}, wkAll), raClubs, wkAdd, area},
        {level({raClubs}, wkAdd), raClubs, wkAdd | wkEdit, edit},
        {level({raClubs}, wkAdd | wkEdit), raClubs, wkAll, del},
        {level({raClubs}, wkAll), raClubs, wkAll, QString()},
        {level({}, wkDelete), NoArea, wkDelete, QString()},
        {level({}, wkDelete), NoArea, wkAdd | wkDelete, add},
        {level({}, wkEdit), NoArea, wkNone, QString()},
        {level({}, wkEdit | wkDelete), TRightArea(2), wkNone, area},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.area);
        SCOPED_TRACE(c.kinds);
        EXPECT_EQ(WriteRefusal(c.rights, c.area, c.kinds), c.refusal);
        EXPECT_EQ(MayWrite(c.rights, c.area, c.kinds), c.refusal.isEmpty());
        QString thrown;
        try {
            CheckWrite(c.rights, c.area, c.kinds, c.refusal.isEmpty() ? QString() : QStringLiteral("own words"));
        } catch (const EPYCException &e) {
            thrown = e.message();
        }
        EXPECT_EQ(thrown, c.refusal.isEmpty() ? QString() : QStringLiteral("own words"));
    }
}

class LevelsFromDatabase : public StartupTest {};

TEST_F(LevelsFromDatabase, MissingRowNullTextOrFailedReadGrantNothing)
{
    exec(QStringLiteral("insert into Levels (Level_, LevelDesc, LevelStr) values (7, 'No text', null)"));
    exec(QStringLiteral("insert into Levels (Level_, LevelDesc, LevelStr) values (8, 'Only comps', 'FFFFFFT')"));
    db::Connection &c = database.connection();
    TUserRights r;
    r.SetLevel(1);
    EXPECT_TRUE(r.LoadFromLevel(c));
    EXPECT_TRUE(r.HasRight(raSecurity));
    for (int level : {7, 99}) {
        r.SetLevel(level);
        EXPECT_FALSE(r.LoadFromLevel(c)) << level;
        for (int area = 0; area < RightAreaCount; ++area)
            EXPECT_FALSE(r.HasRight(TRightArea(area))) << level << " " << area;
    }
    r.SetLevel(8);
    EXPECT_TRUE(r.LoadFromLevel(c));
    EXPECT_TRUE(r.HasRight(raCompetitions));
    EXPECT_FALSE(r.HasRight(raTeams));
    // A read that fails (the connection is closed) grants nothing either.
    r.SetLevel(1);
    c.close();
    EXPECT_FALSE(r.LoadFromLevel(c));
    EXPECT_FALSE(r.HasRight(wkAdd));
}

TEST_F(LevelsFromDatabase, CommandsCheckTheirRightBeforeSayingTheWindowIsMissing)
{
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('F')));
    EXPECT_FALSE(MainCommands().Run(MainCommand::Clubs1Click));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith("You do not have access rights to this area"));
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    EXPECT_FALSE(MainCommands().Run(MainCommand::Clubs1Click));
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked().at(1).text, "The Clubs window is not available yet.");
    int opened = 0;
    MainCommands().SetHandler(MainCommand::Clubs1Click, [&] { ++opened; });
    EXPECT_TRUE(MainCommands().Run(MainCommand::Clubs1Click));
    EXPECT_EQ(opened, 1);
    MainCommands().SetHandler(MainCommand::Clubs1Click, {});
}

} // namespace
