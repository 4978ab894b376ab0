// The member routines that work on plain values: e-mail syntax, title case,
// lines of a text, the defaults of a new member, the junior and senior flags,
// re-activation and id lists.

#include <members/Archiving.h>
#include <members/MemberRecord.h>
#include <members/MemberServices.h>

#include <gtest/gtest.h>

namespace pennant::testing {
namespace {

TEST(EmailAddress, Syntax)
{
    const struct {
        const char *address;
        bool valid;
    } cases[] = {
        {"john.smith@example.com", true},
        {"j@mail.club.org.au", true},
        {"x1@a1.b2", true},
        {"\"John Smith\"@example.com", true},      // a quoted local part may hold blanks
        {"\"a\\\"b\".c@example.com", true},         // a quoted pair inside the quotes
        {"john@-example.com", true},                // a domain label may begin with "-"
        {"john@ex--ample.com", true},
        {"john@example", false},                    // a single-label domain
        {"john..smith@example.com", false},         // two dots in a row
        {"john@example.com.", false},               // a trailing dot after the domain
        {"john smith@example.com", false},          // a blank outside quotes
        {"", false},
        {"john@example.com-", false},
        {"john@exa_mple.com", false},
        {"@example.com", false},
        {"john@@example.com", false},
        {".john@example.com", false},
        {"john.@example.com", false},
        {"\"john\r\"@example.com", false},          // CR inside quotes
        {"j\xc3\xa9@example.com", true},            // a Latin-1 letter is an atom character
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidEmailAddress(QString::fromUtf8(c.address)), c.valid) << c.address;
}

TEST(TitleCase, Text)
{
    const struct {
        const char *text, *expected;
    } cases[] = {
        {"o'BRIEN-SMITH", "O'Brien-Smith"},
        {"MACDONALD", "MacDonald"},
        {"mcgee", "McGee"},
        {"MACK", "MacK"},                      // the prefix rule looks only at the first letters
        {"john  SMITH", "John  Smith"},        // two blanks stay two blanks
        {"   ", "   "},                        // blanks only: unchanged
        {"", ""},
        {"a b", "A B"},
        {"mary jane ", "Mary Jane"},           // a blank at the very end is dropped
        {"ANNE\nLEE", "Anne Lee"},             // a line break separates words too
        {"mc", "Mc"},
        {"d'", "D'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TitleCaseText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(TitleCase, UpperCaseCharAt)
{
    QString r;
    UpperCaseCharAt(3, QStringLiteral("macdonald"), r);
    EXPECT_EQ(r, QStringLiteral("maCdonald"));
    UpperCaseCharAt(12, QStringLiteral("short"), r);
    EXPECT_EQ(r, QStringLiteral("short"));
    UpperCaseCharAt(0, QStringLiteral("short"), r);
    EXPECT_EQ(r, QStringLiteral("short"));
}

TEST(ReadLineValue, TypedLines)
{
    const QString text = QStringLiteral("12\n3.5\n25/12/2024\nab\tc\nnot a number");
    const struct {
        int index;
        char type;
        QVariant defaultValue, expected;
    } cases[] = {
        {0, 'I', 0, 12},
        {4, 'I', QStringLiteral("7"), 7},            // not a whole number: the default as an integer
        {9, 'I', QStringLiteral("x"), QStringLiteral("x")},  // no such line: the default
        {1, 'N', 0.0, 3.5},
        {4, 'N', -1.0, -1.0},
        {2, 'D', QVariant(), QDate(2024, 12, 25)},
        {4, 'D', QDate(2000, 1, 1), QDate(2000, 1, 1)},
        {3, 'S', QString(), QStringLiteral("ab c")},  // control characters become blanks
        {9, 'S', QStringLiteral("none"), QStringLiteral("none")},
        {-1, 'S', QStringLiteral("none"), QStringLiteral("none")},
    };
    for (const auto &c : cases) {
        QVariant v = QStringLiteral("unset");
        ReadLineValue(text, c.index, QLatin1Char(c.type), v, c.defaultValue);
        EXPECT_EQ(v, c.expected) << c.index << " " << c.type;
    }
    QVariant untouched = QStringLiteral("unset");
    ReadLineValue(text, 0, QLatin1Char('X'), untouched, 1);
    EXPECT_EQ(untouched, QStringLiteral("unset"));
}

TEST(NewMember, Defaults)
{
    const struct {
        const char *title;
        char sex;
    } cases[] = {{"Ms.", 'F'}, {"Mr", 'M'}, {"", 'M'}, {"mrs", 'F'}, {"Miss", 'F'}, {"Dr.", 'M'}};
    for (const auto &c : cases) {
        NewMemberSettings s;
        s.PlayerbyDefault = true;
        s.VolunteerbyDefault = true;
        s.MAIDefault = QStringLiteral("C");
        s.RegistrationSeasonID = 9;
        s.PlayerTitleDefault = QString::fromUtf8(c.title);
        NewMemberRecord rec;
        rec.ClubID = 44;
        InitNewMemberRecord(rec, s);
        EXPECT_EQ(rec.Sex, QLatin1Char(c.sex)) << c.title;
        EXPECT_EQ(rec.Title, QString::fromUtf8(c.title));
        EXPECT_EQ(rec.ClubID, -1);
        EXPECT_EQ(rec.SeasonID, 9);
        EXPECT_EQ(rec.MemberTypeID, -1);
        EXPECT_EQ(rec.AgeGroupID, -1);
        EXPECT_TRUE(rec.IsPlayer);
        EXPECT_TRUE(rec.IsVolunteer);
        EXPECT_FALSE(rec.IsCoach || rec.IsUmpire || rec.IsOfficial || rec.IsMisc || rec.IsOther1 || rec.IsOther2);
        EXPECT_EQ(rec.MAI, QLatin1Char('C'));
    }
}

TEST(NewMember, MatchOfficialListMakesUmpires)
{
    NewMemberSettings s;
    s.MatchOfficialMode = true;
    NewMemberRecord rec;
    InitNewMemberRecord(rec, s);
    EXPECT_TRUE(rec.IsUmpire);
    EXPECT_EQ(rec.MAI, QLatin1Char('P'));  // no MAIDefault: Player
}

TEST(MemberRecord, JuniorAndSeniorOnTheFirstSave)
{
    const JuniorRule rule{18, QDate(2024, 6, 30)};
    const struct {
        QDate born;
        JuniorRule rule;
        const char *junior, *senior;
    } cases[] = {
        {QDate(2006, 6, 30), rule, "T", "F"},
        {QDate(2006, 6, 29), rule, "F", "T"},
        {QDate(), rule, "F", "F"},                               // no birth date
        {QDate(2010, 1, 1), JuniorRule{std::nullopt, QDate(2024, 6, 30)}, "F", "T"},  // setting missing
        {QDate(2010, 1, 1), JuniorRule{18, QDate()}, "F", "T"},
    };
    for (const auto &c : cases) {
        const AgeLevelFlags f = NewPlayerDetailsAgeFlags(c.born, c.rule);
        EXPECT_EQ(f.Junior, QString::fromLatin1(c.junior)) << c.born.toString().toStdString();
        EXPECT_EQ(f.Senior, QString::fromLatin1(c.senior)) << c.born.toString().toStdString();
    }
}

TEST(MemberRecord, ReactivationOfAnArchivedMember)
{
    const struct {
        QVariant oldActive, newActive;
        int oldStatus, newStatus, expected;
    } cases[] = {
        {"F", "T", 0, 0, 1},   // archived and financial again: current
        {"F", "T", -1, -1, -1}, // deleted stays deleted
        {"T", "T", 0, 0, 0},
        {"F", "F", 0, 0, 0},
        {QVariant(), "T", 0, 0, 0},
        {"F", "T", 1, 1, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecStatusAfterPost(c.oldActive, c.newActive, c.oldStatus, c.newStatus), c.expected)
            << c.oldActive.toString().toStdString() << c.newActive.toString().toStdString() << c.oldStatus;
}

TEST(IdList, WholeNumbersOnly)
{
    EXPECT_EQ(ParseIdList(QStringLiteral("12\nabc\n14")), (QList<int>{12, 14}));
    EXPECT_EQ(ParseIdList(QStringLiteral("5\r\n7\r\n")), (QList<int>{5, 7}));
    EXPECT_EQ(ParseIdList(QStringLiteral("0\n3"), true), (QList<int>{3}));
    EXPECT_EQ(ParseIdList(QStringLiteral("1; drop table PLAYRAW\n2.5")), QList<int>{});
}

TEST(Texts, JoinAndReplace)
{
    QString t = QStringLiteral("old");
    JoinWithCommas({QStringLiteral("a"), QStringLiteral("b c")}, t);
    EXPECT_EQ(t, QStringLiteral("a,b c"));
    JoinWithCommas({}, t);
    EXPECT_EQ(t, QString());
    EXPECT_EQ(ReplaceAllNoCase(QStringLiteral("Club CLUB club"), QStringLiteral("club"), QStringLiteral("Team")),
              QStringLiteral("Team Team Team"));
}

} // namespace
} // namespace pennant::testing
