// The member list without its window: the query of both views, the where
// line, the filters run against a real database, the sort order and the
// stored grid, the custom field captions and the label sheet.
#include "MemberFixture.h"
#include "ScratchSettings.h"

#include "members/LabelSheet.h"
#include "members/MemberFilterBuilder.h"
#include "members/MemberList.h"
#include "core/EPYCException.h"

#include <QFile>
#include <cmath>
#include <QPdfWriter>
#include <QFontMetricsF>
#include <QBuffer>
#include <QTemporaryDir>

namespace pennant::testing {
namespace {

using namespace members;

// 12 members in 3 clubs; a current season 7 and an old season 6.
class MemberListTest : public MemberTest {
protected:
    // The expected ID lists below are worked out from these rows. Member 12 is inactive, so a list
    // with the default options holds members 1 to 11 at most. Changing a surname, flag, club or
    // date here changes expected lists across the tests.
    void SetUp() override
    {
        for (int c = 1; c <= 3; ++c)
            exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (?, ?, 1)", {c, QStringLiteral("Club %1").arg(c)});
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (7, '2024', 1)");
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (6, '2023', 1)");
        const char *surnames[] = {"O'Brien", "Smith", "Jones", "Brown", "Obst", "White",
                                  "Green", "Black", "Grey",  "Young", "Old",  "Zed"};
        // The member number drives the other values: club (i - 1) % 3 + 1, Custom7 equal to i,
        // birth date i January 1990. Member 5, for example, is Obst in club 2, with Custom7 5.0,
        // the flag 'F' and 5 January 1990. The flag is 'T' for members 1 to 4, 'F' for 5 to 8 and
        // null from 9 on, so that null and 'F' can be told apart.
        for (int i = 1; i <= 12; ++i)
            exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, CLUB_ID, CUSTOM7, IS_ACTIVE, "
                 "DATE_OF_BIRTH) values (?, ?, ?, ?, ?, ?, ?, ?)",
                 {i, QString::fromUtf8(surnames[i - 1]), QStringLiteral("F%1").arg(i), i == 12 ? 0 : 1, (i - 1) % 3 + 1,
                  double(i), i <= 4 ? QVariant(QStringLiteral("T")) : i <= 8 ? QVariant(QStringLiteral("F")) : QVariant(),
                  QDate(1990, 1, i)});
        // Member 2 has two current season rows, member 3 one, member 4 only an old one.
        seasonRow(1, 2, 1, 7, "T", "F", "F", 1);
        // The second row puts member 2 in another club and in another role, coach instead of
        // player. A query that joins the season rows directly therefore shows this member twice.
        seasonRow(2, 2, 2, 7, "F", "T", "F", 1);
        seasonRow(3, 3, 3, 7, "T", "F", "T", 1);
        // RECSTATUS 0 keeps this row out of the season view's join and out of the season
        // subselect, which both ask for Recstatus=1.
        seasonRow(4, 4, 1, 6, "T", "F", "F", 0);
    }
    // p, c and u are the 'T' or 'F' flags for PLAYER, COACH and UMPIRE. The view kinds 2, 4 and 3
    // filter on these three columns.
    void seasonRow(int id, int player, int club, int season, const char *p, const char *c, const char *u, int rec)
    {
        exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, PLAYER, COACH, UMPIRE, "
             "RECSTATUS) values (?, ?, ?, ?, ?, ?, ?, ?)",
             {id, player, club, season, QString::fromLatin1(p), QString::fromLatin1(c), QString::fromLatin1(u), rec});
    }

    // The member IDs the list shows for a filter, in the list's order.
    QList<int> ids(const TBoundSql &filter, const TMemberQueryOptions &options = {}, const QString &order = "Order by 1 ASC")
    {
        // MemberQueryWhere adds the status and season clauses to the given filter, so an empty
        // filter still leaves out member 12. The filter must begin with "where " or be empty,
        // because the further clauses are appended with "and".
        const TBoundSql where = MemberQueryWhere(filter, options);
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        // The select list and the joins must be built for the same view: the season view selects
        // columns of the alias ms, which its own joins alone bring in. "Order by 1" sorts by the
        // first selected column, p.Player_ID.
        db::Query q(tr, MemberListSelectText(BuildMemberSelectList(options.seasonView, "EN"),
                                             MemberListJoinsText(options.seasonView), where.Text, order));
        where.bindTo(q);
        QList<int> out;
        for (q.open(); !q.eof(); q.next())
            out << q.asInt("PLAYER_ID");
        return out;
    }
    // Runs a typed search through the same steps as a stored one: ApplyFilterSearch writes a bare
    // condition, ComposeMemberFilter turns it into the where line, and ids() runs it. Text that
    // the search does not accept leaves the condition empty, so the result is then the whole
    // active list and not an empty one.
    QList<int> search(int fieldNo, const QString &text, int op)
    {
        TBoundSql w;
        ApplyFilterSearch(fieldNo, text, op, "EN", w);
        TMemberFilterState s;
        s.SearchWhere = w;
        ComposeMemberFilter(s);
        return ids(s.MemberListWhere);
    }
};

// The sort clause names columns by position, so the field table and both select lists must agree
// on the order. A column added in the middle of one of them would sort the list by the wrong field
// without an SQL error.
TEST_F(MemberListTest, EveryFieldIsAtItsPositionInBothViews)
{
    ASSERT_EQ(MemberListFields().size(), 140u);
    for (bool season : {false, true}) {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, MemberListSelectText(BuildMemberSelectList(season, "EN"), MemberListJoinsText(season),
                                             "where p.Player_ID=1", {}));
        // Preparing is enough to learn the column names and their count; no row is fetched.
        q.prepare();
        // The season view has four columns more than the other: ms.Season_ID and the three role
        // flags SeasonPlayer, SeasonCoach and SeasonMatchOfficial.
        EXPECT_EQ(q.fieldCount(), season ? 143 : 139);
        // Field numbers start at 1 and query columns at 0, hence no - 1. Since this range must
        // match in both views, the extra Season_ID column has to stand after position 119.
        for (int no = 1; no <= 119; ++no) // the positions "Order by" names
            EXPECT_EQ(q.field(no - 1).name.toUpper(), QString::fromUtf8(MemberListField(no).name).toUpper())
                << "field " << no << (season ? " (season view)" : "");
        EXPECT_EQ(q.fieldIndex("Season_ID") >= 0, season);
    }
}

TEST_F(MemberListTest, SelectTextsOfBothViews)
{
    // The language code picks the name columns. For countries, Coalesce falls back to the plain
    // Name when Name_FR is null; the occupation and ethnicity columns have no such fallback in the
    // expected text.
    const QString single = BuildMemberSelectList(false, "FR");
    EXPECT_TRUE(single.startsWith("SELECT p.Player_ID,p.Alternate_ID,p.Surname,p.First_Name,c.Name as ClubName,"
                                  "m.Description as MemberType,g.Name as GradeName,p.Sex, p.Title,p.Age,"));
    EXPECT_TRUE(single.contains(",p.Custom4,p.custom5,p.Custom6,"));
    EXPECT_TRUE(single.contains(",Coalesce(ct1.Name_FR,ct1.Name) as MemCountry,"));
    EXPECT_TRUE(single.contains(",c3.Name_FR as Occupation,c4.Name_FR as Ethnicity,"));
    EXPECT_TRUE(single.contains(",Cast(Case p.RecStatus when 1 then 'Record Active' when 0 then 'Record Inactive' "
                                "when -1 then 'Deleted' end as Varchar(20)) Status,"));
    EXPECT_TRUE(single.contains(",p.CountryID,p.PassportCountryID,p.CountryOBID,p.CustomLUF4,"));
    EXPECT_TRUE(single.endsWith(",p.CustomLUF10 From Playraw p"));
    const QString season = BuildMemberSelectList(true, "EN");
    // In the season view the club comes from the season row, ms.Club_ID, and not from the member.
    // Member 2 can so appear once under club 1 and once under club 2.
    EXPECT_TRUE(season.contains(",p.RecStatus,d.Default_Grade,ms.Club_ID,p.MemberTypeID,"));
    EXPECT_TRUE(season.contains(",p.CountryOBID,ms.Season_ID,p.CustomLUF4,"));
    EXPECT_TRUE(season.endsWith(",p.CustomLUF10,ms.Player as SeasonPlayer,ms.Coach as SeasonCoach,"
                                "ms.Umpire as SeasonMatchOfficial From Playraw p"));
    // An outer join keeps members without a club in the list. The members inserted later without a
    // CLUB_ID depend on this.
    EXPECT_TRUE(MemberListJoinsText(false).startsWith(" left outer Join Clubs c on p.Club_ID=c.Club_ID left outer join "
                                                      "PlayerDetails d on p.Player_ID=d.Player_ID"));
    // Here the joins to MemberSeasons and Clubs are inner joins: a member without a current season
    // row drops out, and one with two such rows is listed twice.
    EXPECT_TRUE(MemberListJoinsText(true).startsWith(" Join MemberSeasons ms on p.Player_ID=ms.Player_ID and "
                                                     "ms.Recstatus=1 Join Clubs c on ms.Club_ID=c.Club_ID left outer "
                                                     "join PlayerDetails d"));
    EXPECT_TRUE(MemberListJoinsText(false).endsWith(
        " left outer join Countries ct3 on p.PassportCountryID=ct3.CountryID"));
}

// A season above 0 is needed for a season or role clause; -1 and 0 mean no season. The season view
// tests the joined row directly, while the other view uses a subselect on MemberSeasons, so that a
// member with several season rows is still listed once.
TEST_F(MemberListTest, WhereLinesByStatusSeasonViewAndViewKind)
{
    struct Case {
        MemberStatusFilter status;
        int season;
        bool seasonView;
        int kind;
        const char *filter;
        const char *where;
    };
    // The texts are compared character by character, spacing included: "RecStatus =1" after a
    // filter but "RecStatus=1" without one, and two spaces after ms.Coach='T'. Kind 2 asks for
    // Player, 3 for Umpire and 4 for Coach; kinds 0 and 1 name no role. The third case has kind 2
    // but season -1, and so gets no role clause.
    const Case cases[] = {
        {MemberStatusFilter::Active, -1, false, 0, "", "Where (p.Player_ID>0 and p.RecStatus=1)"},
        {MemberStatusFilter::Inactive, -1, false, 0, "", "Where (p.Player_ID>0 and p.RecStatus=0)"},
        {MemberStatusFilter::All, -1, true, 2, "", "Where (p.Player_ID>0 and p.RecStatus in (0,1))"},
        {MemberStatusFilter::Active, -1, false, 0, "where x=1", "where x=1 and (p.Player_ID>0 and p.RecStatus =1)"},
        {MemberStatusFilter::Inactive, -1, false, 0, "where x=1", "where x=1 and (p.Player_ID>0 and p.RecStatus=0)"},
        {MemberStatusFilter::All, 0, false, 0, "where x=1", "where x=1 and (p.Player_ID>0 and p.RecStatus in (0,1))"},
        {MemberStatusFilter::Active, 7, true, 0, "",
         "Where (p.Player_ID>0 and p.RecStatus=1) and ms.Season_ID=:SS1"},
        {MemberStatusFilter::Active, 7, true, 2, "",
         "Where (p.Player_ID>0 and p.RecStatus=1) and ms.Player='T' and ms.Season_ID=:SS1"},
        {MemberStatusFilter::Active, 7, true, 3, "",
         "Where (p.Player_ID>0 and p.RecStatus=1) and ms.Umpire='T' and ms.Season_ID=:SS1"},
        {MemberStatusFilter::Active, 7, true, 4, "",
         "Where (p.Player_ID>0 and p.RecStatus=1) and ms.Coach='T'  and ms.Season_ID=:SS1"},
        {MemberStatusFilter::Active, 7, false, 1, "",
         "Where (p.Player_ID>0 and p.RecStatus=1) and p.Player_ID in (Select Player_ID from MemberSeasons where "
         "Recstatus=1 and Season_ID=:SS1)"},
        {MemberStatusFilter::All, 7, false, 2, "where x=1",
         "where x=1 and (p.Player_ID>0 and p.RecStatus in (0,1)) and p.Player_ID in (Select Player_ID from "
         "MemberSeasons where Recstatus=1 and Player='T' and Season_ID=:SS1)"},
        {MemberStatusFilter::Active, 7, false, 3, "",
         "Where (p.Player_ID>0 and p.RecStatus=1) and p.Player_ID in (Select Player_ID from MemberSeasons where "
         "Recstatus=1 and Umpire='T' and Season_ID=:SS1)"},
        {MemberStatusFilter::Active, 7, false, 4, "",
         "Where (p.Player_ID>0 and p.RecStatus=1) and p.Player_ID in (Select Player_ID from MemberSeasons where "
         "Recstatus=1 and Coach='T' and Season_ID=:SS1)"},
    };
    for (const Case &c : cases) {
        TMemberQueryOptions o;
        o.status = c.status;
        o.seasonId = c.season;
        o.seasonView = c.seasonView;
        o.viewKind = c.kind;
        const TBoundSql w = MemberQueryWhere(TBoundSql(c.filter), o);
        EXPECT_EQ(w.Text, QString::fromUtf8(c.where)) << c.where;
        // Looking up a key that is not there gives an invalid QVariant, so this also checks that a
        // query without a season binds no SS1.
        EXPECT_EQ(w.Params.value("SS1"), c.season > 0 ? QVariant(c.season) : QVariant());
    }
    // A custom filter gets neither clause.
    TMemberQueryOptions custom;
    custom.customFilter = true;
    // With a season set, the missing season clause can come only from the custom flag.
    custom.seasonId = 7;
    // Status -1 is shown as "Deleted". Adding the usual RecStatus=1 to this filter would leave it
    // without a single match.
    EXPECT_EQ(MemberQueryWhere(TBoundSql("where p.RecStatus=-1"), custom).Text, "where p.RecStatus=-1");
}

TEST_F(MemberListTest, SeasonViewListsOneRowPerCurrentSeasonRow)
{
    TMemberQueryOptions season;
    season.seasonView = true;
    // Member 2 has current rows for clubs 1 and 2 and member 3 has one. Member 4's row has
    // RECSTATUS 0, and the other members have no season row.
    EXPECT_EQ(ids({}, season), (QList<int>{2, 2, 3}));
    season.seasonId = 7;
    season.viewKind = 2;
    // Kind 2 keeps rows with Player 'T': the first row of member 2 and the row of member 3. Member
    // 2's coach row falls away, so the member is listed once.
    EXPECT_EQ(ids({}, season), (QList<int>{2, 3}));
    TMemberQueryOptions single;
    single.seasonId = 7;
    single.viewKind = 4;
    // Only member 2 has a current coach row in season 7.
    EXPECT_EQ(ids({}, single), (QList<int>{2}));
    single.status = MemberStatusFilter::Inactive;
    single.seasonId = -1;
    // Without a season the kind, still 4 here, has no effect. The status clause alone decides, and
    // member 12 is the one inactive member.
    EXPECT_EQ(ids({}, single), (QList<int>{12}));
}

TEST_F(MemberListTest, TypedSearches)
{
    struct Case {
        int field;
        const char *text;
        int op;
        QList<int> expected;
    };
    // This list stands for two outcomes: the condition matches the 11 active members, or the
    // search wrote no condition at all.
    const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Field 3 is the surname, 1 the member ID, 43 the number column Custom7, 72 the status text
    // and 69 the Is_Active flag. A starts-with search on the ID works on its digits, so "1" finds
    // 1, 10 and 11. For 43 a value that cannot be read drops the condition: "3 5" and "3,5" are
    // lists, but "3, 5" with comma and space is not. "_r%" means any one letter, then r: Brown,
    // Green and Grey.
    const Case cases[] = {
        {3, "O'Br", StartsWith, {1}},
        {3, "o'b", StartsWith, {1}},
        {3, "ob", StartsWith, {5}},
        {3, "RE", Contains, {7, 9}},
        {3, "n", EndsWith, {1, 4, 7}},
        {3, "grey", EqualTo, {9}},
        {3, "_r%", StartsWith, {4, 7, 9}}, // the pattern characters keep their meaning
        {3, "", StartsWith, all},
        {1, "1", StartsWith, {1, 10, 11}},
        {43, "3", EqualTo, {3}},
        {43, "3", LessThan, {1, 2}},
        {43, "10", GreaterThan, {11}},
        {43, "3", NotEqualTo, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {43, "3 5", Between, {3, 4, 5}},
        {43, "3,5", Between, {3, 4, 5}},
        {43, "3", Between, all},
        {43, "3 x", Between, all},
        {43, "3,5", InTheList, {3, 5}},
        {43, "3 5", InTheList, {3, 5}},
        {43, "3, 5", InTheList, all},
        {43, "3,x", InTheList, all},
        {43, "x", EqualTo, all},
        // An empty value searches nothing: every operator shows the whole list.
        {43, "", EqualTo, all},
        {43, "", InTheList, all},
        {43, "", Between, all},
        {72, "", Contains, all},
        // The status column compares its text (the cast inside its expression stays whole).
        {72, "record a", StartsWith, all},
        {72, "inactive", Contains, {}},
        // A one-letter flag column takes a text of any length.
        {69, "t", StartsWith, {1, 2, 3, 4}},
        {69, "f", EqualTo, {5, 6, 7, 8}},
        {69, "tt", StartsWith, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(search(c.field, QString::fromUtf8(c.text), c.op), c.expected)
            << "field " << c.field << " '" << c.text << "' op " << c.op;
    // A date field has no typed filter search.
    TBoundSql w("kept");
    // A refusal is the return value false with the condition left as it was, so a condition that
    // was already in place survives.
    EXPECT_FALSE(ApplyFilterSearch(11, "1990", StartsWith, "EN", w));
    EXPECT_EQ(w.Text, "kept");
}

// A search text longer than its column matches nothing (the engine never
// refuses it), and names match in the database's own upper case whatever
// letters they hold, in the search box and in the grid's filter row alike.
TEST_F(MemberListTest, SearchTextsOfAnyLengthAndAnyLetters)
{
    // GridFilterCondition gives a bare condition. "where " may be put before it only when it is
    // not empty; otherwise the appended status clause would follow as "where and (...)", which is
    // not valid SQL.
    const auto gridIds = [this](const TGridFilterCell &cell) {
        TBoundSql where = GridFilterCondition({cell}, "EN");
        if (!where.isEmpty())
            where.wrap("where ", {});
        return ids(where);
    };
    // 9000 is also above the 8191 characters at which the filter builder refuses a value. The
    // typed search has no such refusal and has to return an empty list.
    const int longest[] = {16, 256, 9000};
    for (int field : {1, 2, 3, 8, 15, 26, 69, 115, 118}) {
        for (int length : longest) {
            for (int op : {StartsWith, Contains, EndsWith, EqualTo}) {
                SCOPED_TRACE(::testing::Message() << "field " << field << ", " << length << " characters, op " << op);
                EXPECT_EQ(search(field, QString(length, QLatin1Char('7')), op), QList<int>{});
            }
            // The filter row reads the ID as a number, and a run of 16 sevens does not fit an
            // integer column. It would filter nothing and list everyone, not nobody.
            if (field != 1 && field != 69) { // a number and a yes/no column: the filter row reads them
                EXPECT_EQ(gridIds({field, QString(length, QLatin1Char('7'))}), QList<int>{}) << field << " " << length;
            }
        }
    }
    const char *names[] = {"Großmann", "Işıkoğlu", "İnci", "ﬁnnegan", "Élodie", "STRASSE"};
    // The names get the IDs 20 to 25 in array order. They have no club, which the outer join
    // allows, and no Custom7 or flag.
    for (int i = 0; i < int(std::size(names)); ++i)
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, ?, 'X', 1)",
             {20 + i, QString::fromUtf8(names[i])});
    struct Case { const char *typed; QList<int> found; } cases[] = {
        {"groß", {20}}, {"GROßMANN", {20}}, {"gross", {}},     // ß is not "SS"
        {"işık", {21}}, {"IŞIK", {21}}, {"işik", {21}},        // ı and i are both I
        {"İnci", {22}}, {"inci", {}},                          // İ has no plain I
        {"ﬁnn", {23}}, {"finn", {}},                           // a ligature is one letter
        {"élodie", {24}}, {"ÉLO", {24}}, {"elo", {}},          // accents stay
        {"strasse", {25}}, {"straße", {}},
    };
    // Three paths must give the same answer for a typed text: the typed search, the filter row on
    // the server, and the filter row applied to values in memory.
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(search(3, typed, StartsWith), c.found);
        const TGridFilterCell cell{3, typed};
        EXPECT_EQ(gridIds(cell), c.found);
        // This path does not ask the database, so the upper case used in GridFilterCellMatches has
        // to follow the database's rules. QString::toUpper turns ß into "SS"; with it, "gross"
        // would find Großmann in the grid but not on the server.
        QList<int> matched;
        for (int i = 0; i < int(std::size(names)); ++i)
            if (GridFilterCellMatches(cell, QString::fromUtf8(names[i])))
                matched << 20 + i;
        EXPECT_EQ(matched, c.found);
    }
}

// The range ends on the birth date of someone who turns that age today and starts one day after
// the birth date of someone who turns a year older today. For 35 on 15 June 2025 that is 15 June
// 1990 back to 16 June 1989. Both ends belong to the range, as the age filter uses it with
// Between.
TEST_F(MemberListTest, AgeBirthDateRanges)
{
    struct Case {
        QDate today;
        int age;
        QDate from, to;
    };
    const Case cases[] = {
        {QDate(2025, 6, 15), 35, QDate(1989, 6, 16), QDate(1990, 6, 15)},
        {QDate(2025, 1, 1), 35, QDate(1989, 1, 2), QDate(1990, 1, 1)},
        {QDate(2025, 12, 31), 0, QDate(2024, 12, 31).addDays(1), QDate(2025, 12, 31)},
        {QDate(2024, 2, 29), 35, QDate(1988, 2, 29), QDate(1989, 2, 28)},
        {QDate(2024, 2, 29), 4, QDate(2019, 3, 1), QDate(2020, 2, 28)},
    };
    for (const Case &c : cases) {
        const TDateRange r = AgeBirthDateRange(c.age, c.today);
        EXPECT_EQ(r.from, c.from) << c.today.toString(Qt::ISODate).toStdString() << " age " << c.age;
        EXPECT_EQ(r.to, c.to) << c.today.toString(Qt::ISODate).toStdString() << " age " << c.age;
    }
}

TEST_F(MemberListTest, CellFiltersCombineInvertAndRemove)
{
    // Plays the part of a grid row: it looks a column up by name in capitals, so the keys of the
    // map must be in capitals. A name that is not in the map gives an invalid QVariant, the same
    // as an empty cell.
    auto rowOf = [](QVariantMap values) {
        return [values](const QString &name) { return values.value(name.toUpper()); };
    };
    // The date is fixed at 3 January 2025, so the age filter below gives the same birth dates on
    // whatever day the test runs.
    auto filter = [&](int field, QVariantMap row) {
        return CellFilterCondition(field, rowOf(std::move(row)), false, "EN", QDate(2025, 1, 3));
    };
    // Flag "F" also lists the empty ones; an empty flag lists empty and 'F'.
    const TCellFilter financialF = filter(69, {{"IS_ACTIVE", "F"}});
    EXPECT_EQ(financialF.where.Text, "(Upper(p.Is_Active)=:FF1 or p.Is_Active is null)");
    EXPECT_EQ(financialF.report, "(IsNull({Playraw.IS_ACTIVE}) or {Playraw.IS_ACTIVE}=\"F\")");
    TMemberFilterState s;
    AddFieldFilter(s, financialF, "Financial = No");
    ComposeMemberFilter(s);
    // Members 5 to 8 hold 'F' and 9 to 11 hold null. Without the "is null" part the last three
    // would be lost, since a comparison with null is not true. Member 12 is also null, but
    // inactive.
    EXPECT_EQ(ids(s.MemberListWhere), (QList<int>{5, 6, 7, 8, 9, 10, 11}));
    // The status column's filter compares the status text of the row.
    TMemberFilterState byStatus;
    AddFieldFilter(byStatus, filter(72, {{"STATUS", "Record Active"}}), "Status = Record Active");
    ComposeMemberFilter(byStatus);
    EXPECT_EQ(ids(byStatus.MemberListWhere), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    const TCellFilter financialEmpty = filter(69, {{"IS_ACTIVE", QVariant()}});
    EXPECT_EQ(financialEmpty.where.Text, "(p.Is_Active is null or p.Is_Active='F')");
    // A second cell filter (club 2) joins with "and"; both parameters keep their values.
    AddFieldFilter(s, filter(5, {{"CLUB_ID", 2}}), "Club Name = Club 2");
    ComposeMemberFilter(s);
    // Each cell filter numbers its parameters from :FF1. Joining them renames the second to :FF2;
    // without that the club number and the flag would share one name and one value.
    EXPECT_EQ(s.MemberListWhere.Text, "where (Upper(p.Is_Active)=:FF1 or p.Is_Active is null) and p.Club_ID=:FF2");
    EXPECT_EQ(s.FieldFilterText, "Financial = No and Club Name = Club 2");
    EXPECT_EQ(s.MemberReportFilter,
              "(IsNull({Playraw.IS_ACTIVE}) or {Playraw.IS_ACTIVE}=\"F\") and {Playraw.Club_ID}=2");
    // Club 2 holds members 2, 5, 8 and 11. The flag filter, still in force, removes member 2.
    EXPECT_EQ(ids(s.MemberListWhere), (QList<int>{5, 8, 11}));
    // Invert: the rest, status clause untouched.
    s.Invert = true;
    ComposeMemberFilter(s);
    // The inversion covers the field filter alone. The status clause is added later by
    // MemberQueryWhere, outside it, and so inactive member 12 does not come back.
    EXPECT_EQ(ids(s.MemberListWhere), (QList<int>{1, 2, 3, 4, 6, 7, 9, 10}));
    EXPECT_TRUE(s.ListFilterTitle.endsWith(" (Reversed)"));
    // Remove Filter.
    s.Invert = false;
    // The state keeps the parts of the filter, and ComposeMemberFilter works the where line,
    // titles and report filter out of them again. Clearing a part has no effect on MemberListWhere
    // until it is called.
    s.FieldFilterWhere.clear();
    s.FieldFilterText.clear();
    ComposeMemberFilter(s);
    EXPECT_TRUE(s.MemberListWhere.isEmpty());
    EXPECT_EQ(ids(s.MemberListWhere).size(), 11);
    // A surname with a quote and a double quote: bound, and quoted in the formula.
    const TCellFilter name = filter(3, {{"SURNAME", "O'Brien \"OB\""}});
    // The value is bound in upper case, so the lower-case letters of the row do not matter. No
    // quote is doubled here, because the value is not part of the SQL text.
    EXPECT_EQ(name.where.Params.value("FF1"), "O'BRIEN \"OB\"");
    // The report formula does hold the value in its text. Its strings stand in double quotes, so a
    // double quote inside is written twice while the apostrophe stays as it is.
    EXPECT_EQ(name.report, "{Playraw.SURNAME}=\"O'Brien \"\"OB\"\"\"");
    // The where text is put together by hand, without ComposeMemberFilter. The text and its
    // parameters must be passed on together, or :FF1 would have no value.
    EXPECT_EQ(ids(TBoundSql("where " + filter(3, {{"SURNAME", "O'Brien"}}).where.Text,
                            filter(3, {{"SURNAME", "O'Brien"}}).where.Params)),
              (QList<int>{1}));
    // Age 35 on 3/1/2025: born 4/1/1989 to 3/1/1990 (members 1 to 3).
    const TCellFilter age = filter(10, {{"DATE_OF_BIRTH", QDate(1990, 1, 2)}, {"AGE", 35}});
    EXPECT_EQ(age.where.Text, "p.Date_of_Birth Between :FF1 and :FF2");
    EXPECT_TRUE(age.report.isEmpty());
    EXPECT_EQ(ids(TBoundSql("where " + age.where.Text, age.where.Params)), (QList<int>{1, 2, 3}));
    // A date column: "On or Before".
    const TBoundSql before = DateCellCondition(11, "<=", QDate(1990, 1, 2), "EN");
    EXPECT_EQ(ids(TBoundSql("where " + before.Text, before.Params)), (QList<int>{1, 2}));
}

TEST_F(MemberListTest, DateSearches)
{
    struct Case {
        DateSearch kind;
        QDate start, end;
        QList<int> expected;
    };
    // Between includes both ends, and Outside excludes both: 2 to 10 January leaves members 1 and
    // 11. After 9 January gives 10 and 11, as member 12 is inactive. Birthday compares day and
    // month only, so the year 2030 still finds the member born on 5 January 1990.
    const Case cases[] = {
        {DateSearch::On, QDate(1990, 1, 3), {}, {3}},
        {DateSearch::Before, QDate(1990, 1, 3), {}, {1, 2}},
        {DateSearch::After, QDate(1990, 1, 9), {}, {10, 11}},
        {DateSearch::Between, QDate(1990, 1, 2), QDate(1990, 1, 4), {2, 3, 4}},
        {DateSearch::Outside, QDate(1990, 1, 2), QDate(1990, 1, 10), {1, 11}},
        {DateSearch::Birthday, QDate(2030, 1, 5), {}, {5}},
    };
    for (const Case &c : cases) {
        TMemberFilterState s;
        // Kinds that need one date are given a null QDate as the end.
        s.SearchWhere = DateSearchCondition(c.kind, 11, c.start, c.end, "EN");
        ComposeMemberFilter(s);
        EXPECT_EQ(ids(s.MemberListWhere), c.expected) << int(c.kind);
    }
}

TEST_F(MemberListTest, TwoTagsAndAPickListView)
{
    exec("insert into TAGS (TAG_ID, TAGID, ENTITYID, RECSTATUS) values (1, 100, 3, 1)");
    exec("insert into TAGS (TAG_ID, TAGID, ENTITYID, RECSTATUS) values (2, 101, 5, 1)");
    // Member 6 has the tag too, but with RECSTATUS -1. The filter must not count such a row.
    exec("insert into TAGS (TAG_ID, TAGID, ENTITYID, RECSTATUS) values (3, 101, 6, -1)");
    TMemberFilterState s;
    s.TagWhere = TagFilterWhere({100, 101});
    s.TagFilterActive = true;
    s.TagFilterText = "Filtering by A,B";
    ComposeMemberFilter(s);
    // The tags combine as "or": member 3 has tag 100 alone and member 5 has tag 101 alone, and
    // both are listed.
    EXPECT_EQ(ids(s.MemberListWhere), (QList<int>{3, 5}));
    EXPECT_EQ(s.ListFilterTitle, "All Members (Tag: Filtering by A,B)");
    // A tag filter narrows the list but adds nothing to the report filter.
    EXPECT_TRUE(s.MemberReportFilter.isEmpty());
    // A view with a pick list: the key is bound where ":" + pick SQL stood.
    const TViewFilter v = ParseViewFilter("p.Club_ID=:Select Club_ID,Name from Clubs:;Club ID,Club Name;2;Pick a club");
    EXPECT_TRUE(v.hasPick);
    EXPECT_EQ(v.pickSql, "Select Club_ID,Name from Clubs");
    EXPECT_EQ(v.captions, "Club ID\nClub Name");
    EXPECT_EQ(v.sortColumn, "2");
    EXPECT_EQ(v.description, "Pick a club");
    s.ViewWhere = ViewWhereForKey(v, 3);
    s.ViewName = "Club members";
    s.ViewReportFilter = ViewReportFilterForKey("{Playraw.Club_ID}=:pick", 3);
    // View parameters have their own prefix, VW, and so cannot clash with the FF parameters of
    // field filters or with SS1 of the season.
    EXPECT_EQ(s.ViewWhere.Text, "p.Club_ID=:VW1");
    EXPECT_EQ(s.ViewReportFilter, "{Playraw.Club_ID}=3");
    ComposeMemberFilter(s);
    // The view and the tag filter both apply. The tags give members 3 and 5, and of these only
    // member 3 is in club 3.
    EXPECT_EQ(ids(s.MemberListWhere), (QList<int>{3}));
    EXPECT_EQ(s.ListFilterTitle, "Club members (Tag: Filtering by A,B)");
    // A plain view and the read-only check of a pick SQL.
    EXPECT_FALSE(ParseViewFilter("Is_Active='T'").hasPick);
    // The check returns a message, and an empty one means that the SQL may be used.
    EXPECT_TRUE(CheckReadOnlySql(conn(), "Select Club_ID,Name from Clubs").isEmpty());
    EXPECT_FALSE(CheckReadOnlySql(conn(), "Select Nothing from Nowhere").isEmpty());
    // The count is compared before and after, since a message alone would not show whether the
    // delete had run.
    const int clubs = scalar("select count(*) from CLUBS").toInt();
    EXPECT_FALSE(CheckReadOnlySql(conn(), "delete from CLUBS").isEmpty());
    EXPECT_EQ(scalar("select count(*) from CLUBS").toInt(), clubs);
}

TEST_F(MemberListTest, BoundPiecesAppendAndShowLiterals)
{
    TBoundSql a;
    // bind() stores the value and returns the placeholder to write into the text, here ":FF1".
    a.Text = "x=" + a.bind("FF", "O'B");
    TBoundSql b;
    b.Text = "y=" + b.bind("FF", QDate(2024, 2, 29)) + " and z=" + b.bind("FF", 3);
    a.append(b, " and ");
    // Both pieces started at :FF1. On appending, b's :FF1 and :FF2 move up to :FF2 and :FF3, and
    // their values move with them.
    EXPECT_EQ(a.Text, "x=:FF1 and y=:FF2 and z=:FF3");
    // The literal form doubles the apostrophe, writes a date as year-month-day in quotes and
    // leaves a number bare.
    EXPECT_EQ(a.literalText(), "x='O''B' and y='2024-02-29' and z=3");
    TBoundSql c("w=':FF1' and v=" + QString(":FF1"), {{"FF1", 5}});
    // A placeholder name inside a quoted string is plain text and must stay. Replacing it would
    // change what the condition compares.
    EXPECT_EQ(c.literalText(), "w=':FF1' and v=5");
}

// The grid's filter row: what the server lists for the condition, and what
// the grid keeps of the rows it holds, agree case by case.
TEST_F(MemberListTest, GridFilterRowOnTheServerAndInTheGrid)
{
    const QList<int> everyone{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    struct Case {
        QList<TGridFilterCell> cells;
        QList<int> expected;
    };
    // An expected empty list and everyone are different outcomes. A value that fits the column is
    // compared even if nobody has it, as with 2147483647 for the ID; a value that does not fit
    // leaves its cell out of the condition, as with 2147483648.
    const QList<Case> cases{
        {{{3, "o"}}, {1, 5, 11}},                 // starts with, any case
        {{{3, "o'Br"}}, {1}},                     // an apostrophe as typed
        {{{3, "%e%"}}, {1, 3, 6, 7, 9}},          // a pattern keeps its meaning
        {{{3, "_r%"}}, {4, 7, 9}},
        {{{5, "club 2"}}, {2, 5, 8, 11}},         // a joined column
        {{{43, "3"}}, {3}},                       // a number field
        {{{43, "three"}}, everyone},              // not a number: no filter
        {{{1, "7"}}, {7}},                        // the member ID
        // A text that does not fit the column's type filters nothing.
        {{{1, "nan"}}, everyone},
        {{{1, "inf"}}, everyone},
        {{{1, "1e308"}}, everyone},
        {{{1, "9223372036854775807"}}, everyone},
        {{{1, "2147483648"}}, everyone},          // one past the largest integer
        {{{1, "2147483647"}}, {}},                // the largest: a number, no member
        {{{43, "nan"}}, everyone},
        {{{43, "-inf"}}, everyone},
        {{{43, "1e308"}}, everyone},
        {{{17, "9223372036854775807"}}, everyone}, // NUMERIC(18,4)
        {{{11, "03/01/1990"}}, {3}},              // a date, dd/mm/yyyy
        {{{11, "31/02/1990"}}, everyone},         // not a date: no filter
        {{{69, "yes"}}, {1, 2, 3, 4}},            // Financial shows Yes for 'T'
        {{{69, "N"}}, {5, 6, 7, 8, 9, 10, 11}},   // and No for 'F' and empty
        {{{3, "o"}, {5, "Club 2"}}, {5, 11}},     // cells combine with "and"
        {{{3, ""}, {4, "  "}}, everyone},         // empty cells filter nothing
    };
    // Every row of the list with the values of the fields the cells name.
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    // The empty filter and default options give the 11 active members, the same set the server
    // side starts from.
    const TBoundSql all = MemberQueryWhere({}, {});
    db::Query rows(tr, MemberListSelectText(BuildMemberSelectList(false, "EN"), MemberListJoinsText(false), all.Text,
                                            "Order by 1"));
    all.bindTo(rows);
    QList<QVariantList> values; // PLAYER_ID, then the value of each field 1..MemberGridFieldCount
    // Position no - 1 in a row holds field no, which is how the cells are looked up below. All
    // rows are read once, and each case then filters them in memory.
    for (rows.open(); !rows.eof(); rows.next()) {
        QVariantList row;
        for (int no = 1; no <= MemberGridFieldCount; ++no)
            row << rows.asVariant(QString::fromUtf8(MemberListField(no).name));
        values << row;
    }
    for (const Case &c : cases) {
        const TBoundSql condition = GridFilterCondition(c.cells, "EN");
        // wrap() changes the text it is called on, so the bare condition is kept for the checks
        // and the messages.
        TBoundSql where = condition;
        if (!where.isEmpty())
            where.wrap("where ", {});
        EXPECT_EQ(ids(where), c.expected) << condition.Text.toStdString();
        // Values travel as typed, never in the text.
        for (const TGridFilterCell &cell : c.cells)
            if (!cell.text.trimmed().isEmpty() && cell.fieldNo == 3) {
                // The surname is bound just as typed, "o" and not "O". This differs from the cell
                // filter, which binds its value in upper case.
                EXPECT_TRUE(condition.Params.values().contains(QVariant(cell.text))) << cell.text.toStdString();
            }
        // Repeats the server's "and" in memory: a row stays when each cell of the case accepts its
        // value. Comparing the result with the same expected list holds both sides to one
        // behaviour.
        QList<int> kept;
        for (const QVariantList &row : values) {
            bool pass = true;
            for (const TGridFilterCell &cell : c.cells)
                pass = pass && GridFilterCellMatches(cell, row[cell.fieldNo - 1]);
            if (pass)
                kept << row[0].toInt();
        }
        EXPECT_EQ(kept, c.expected) << condition.Text.toStdString();
    }
    EXPECT_TRUE(GridFilterCondition({{3, "x"}}, "EN").literalText().contains("'x'"));
    // The typed searches take the same numbers: nothing that does not fit.
    for (const QString &text : {QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("1e308"),
                                QStringLiteral("9223372036854775807")}) {
        for (const int op : {EqualTo, LessThan, InTheList}) {
            TBoundSql w;
            ApplyFilterSearch(43, text, op, "EN", w);
            // One value that does not fit empties the condition; nothing of it may reach the SQL
            // text.
            EXPECT_TRUE(w.isEmpty()) << text.toStdString() << " " << w.literalText().toStdString();
        }
    }
    // A NaN has no SQL number literal, so it is written as NULL.
    EXPECT_EQ(SqlLiteral(QVariant(std::nan(""))), "NULL");
}

// A number typed into a condition is compared as typed, on every path: a
// fraction never rounds to a neighbouring whole number ("= 1.5" lists nobody,
// "> 1.5" keeps 2), and a text longer than its column is compared, never
// refused by the engine. What no column can hold is refused by the builder
// naming its condition, and filters nothing in the filter row.
TEST_F(MemberListTest, TypedNumbersAndLongTextsAreComparedAsTyped)
{
    using Op = TFilterOperator;
    const QList<int> everyone{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The letter Z matters as well as the length: this text sorts after every active surname, so
    // "less than" must list everyone.
    const QString longText(54, QLatin1Char('Z'));
    // Pairs a field number with the caption that a refusal quotes, as in "Condition 1 (Member
    // ID)".
    const QList<TFilterColumn> columns = {{1, "Member ID"}, {3, "Surname"}, {43, "Custom Number Field 1"}};
    struct BuilderCase {
        int field;
        Op op;
        QString typed;
        QList<int> listed;
        QString refusal; // empty: accepted
    };
    const auto listed = [this](TBoundSql condition) {
        if (!condition.isEmpty())
            condition.wrap("where ", {});
        return ids(condition);
    };
    const QString noColumn = QStringLiteral("is not a number the column can hold.");
    // The fractions show what rounding would do: "<= 2.5" lists 1 and 2, while a bound rounded to
    // 3 would add member 3. "2.0" and " 3 " are whole numbers once read and match normally. The
    // last text has 8192 characters, one more than the limit in its message.
    const QList<BuilderCase> builder{
        {1, Op::Equal, "1.5", {}, {}},
        {1, Op::NotEqual, "1.5", everyone, {}},
        {1, Op::Greater, "1.5", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}},
        {1, Op::LessOrEqual, "2.5", {1, 2}, {}},
        {1, Op::Less, "-0.5", {}, {}},
        {1, Op::Equal, "2.0", {2}, {}},
        {1, Op::Equal, " 3 ", {3}, {}},
        {43, Op::Equal, "3.5", {}, {}},
        {43, Op::Greater, "10.5", {11}, {}},
        {43, Op::Equal, "3", {3}, {}},
        {3, Op::Equal, longText, {}, {}},
        {3, Op::NotEqual, longText, everyone, {}},
        {3, Op::Less, longText, everyone, {}},
        {3, Op::StartsWith, longText, {}, {}},
        {3, Op::Contains, longText, {}, {}},
        {3, Op::EndsWith, longText, {}, {}},
        {3, Op::Equal, "smith", {2}, {}},
        {1, Op::Equal, "nan", {}, "Condition 1 (Member ID): \"nan\" " + noColumn},
        {1, Op::Greater, "1e308", {}, "Condition 1 (Member ID): \"1e308\" " + noColumn},
        {1, Op::Less, "inf", {}, "Condition 1 (Member ID): \"inf\" " + noColumn},
        {1, Op::Equal, "2147483648", {}, "Condition 1 (Member ID): \"2147483648\" " + noColumn},
        {43, Op::Equal, "1e308", {}, "Condition 1 (Custom Number Field 1): \"1e308\" " + noColumn},
        {3, Op::Equal, QString(8192, QLatin1Char('x')), {},
         "Condition 1 (Surname): the value is too long to compare (8191 characters at most)."},
    };
    for (const BuilderCase &c : builder) {
        SCOPED_TRACE(QStringLiteral("builder: field %1 op %2 \"%3\"").arg(c.field).arg(int(c.op)).arg(c.typed.left(20)).toStdString());
        TMemberFilter f{false, {{c.field, c.op, c.typed}}};
        // Both wrong outcomes are caught. A condition that comes back where a refusal was expected
        // fails the first check, and an unexpected refusal fails in the handler, where its message
        // is compared with an empty text.
        try {
            const TBoundSql condition = MemberFilterCondition(f, columns, "EN");
            EXPECT_TRUE(c.refusal.isEmpty()) << condition.Text.toStdString();
            EXPECT_EQ(listed(condition), c.listed) << condition.Text.toStdString();
        } catch (const EPYCException &e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
    }

    // The filter row (on the server, in the grid, and written out for "Edit filter").
    struct RowCase {
        int field;
        QString typed;
        QList<int> listed;
    };
    const QList<RowCase> row{
        {1, "1.5", {}}, {1, "2.0", {2}}, {1, "2", {2}}, {1, "-1.5", {}}, {43, "3.5", {}}, {43, "3.0", {3}},
        {3, longText, {}}, {1, "nan", everyone}, {1, "1e308", everyone},
    };
    for (const RowCase &c : row) {
        SCOPED_TRACE(QStringLiteral("filter row: field %1 \"%2\"").arg(c.field).arg(c.typed.left(20)).toStdString());
        const TBoundSql condition = GridFilterCondition({{c.field, c.typed}}, "EN");
        EXPECT_EQ(listed(condition), c.listed) << condition.Text.toStdString();
        // The condition written with its values in the text must list the same members as the
        // bound one. A literal that lost its fraction or its quoting would show here.
        EXPECT_EQ(listed(TBoundSql(condition.literalText())), c.listed) << condition.literalText().toStdString();
        QList<int> kept;
        // The value has the type of its column, an int for the ID and a double for Custom7; for
        // these members both equal the member number.
        for (int id : everyone)
            if (GridFilterCellMatches({c.field, c.typed}, c.field == 1 ? QVariant(id) : c.field == 43 ? QVariant(double(id)) : QVariant()))
                kept << id;
        // The surname case was given an empty value above, so its result in memory says nothing
        // and is not compared.
        if (c.field != 3) {
            EXPECT_EQ(kept, c.listed);
        }
    }
    // The cast makes the comparison run in floating point. The fraction is then not rounded to fit
    // the integer column.
    EXPECT_EQ(GridFilterCondition({{1, "1.5"}}, "EN").literalText(), "(p.Player_ID=Cast(1.5 as Double Precision))");

    // The typed searches on a number column.
    struct SearchCase {
        const char *typed;
        int op;
        QList<int> listed;
    };
    // Between 1.5 and 3.5 lie 2 and 3. In "2.5,3" the fraction matches nobody, but it does not
    // spoil the list, so 3 is still found.
    const SearchCase searches[] = {
        {"3.5", EqualTo, {}},     {"3.5", NotEqualTo, everyone}, {"10.5", GreaterThan, {11}}, {"1.5", LessThan, {1}},
        {"1.5 3.5", Between, {2, 3}}, {"2.5,3", InTheList, {3}}, {"3.0", EqualTo, {3}},
    };
    for (const SearchCase &c : searches)
        EXPECT_EQ(search(43, QString::fromLatin1(c.typed), c.op), c.listed) << c.typed << " op " << c.op;
}

TEST_F(MemberListTest, MergeNameQuestions)
{
    // The arguments are surname and first name of one member, then of the other. An empty message
    // means that there is nothing to ask before merging.
    EXPECT_EQ(MergeNamesMessage("SMITH", "JO", "SMITH", "JO"), "");
    EXPECT_EQ(MergeNamesMessage("SMITH", "JO", "SMITH", "JOE"),
              "The first names do not match. Do you wish to continue to merge these members?");
    EXPECT_EQ(MergeNamesMessage("SMITH", "JO", "SMYTH", "JO"),
              "The surnames do not match Do you wish to continue to merge these members?");
    EXPECT_EQ(MergeNamesMessage("SMITH", "JO", "SMYTH", "JOE"),
              "The surnames do not match and the first names do not match. Do you wish to continue to merge these "
              "members?");
}

TEST(MemberListSort, HeaderClicksAndOrderClauses)
{
    // A level is a field number and a direction, 0 for ascending and 1 for descending. A level
    // with field 0 is unused and left out of the clause.
    TSortFields l{TSortLevel{1, 0}, TSortLevel{4, 1}, TSortLevel{0, 0}};
    EXPECT_EQ(BuildOrderByClause(l), "Order by 1 ASC,4 DESC");
    // A click on a new header replaces the first level, ascending, and keeps the others. Another
    // click on the same header turns the direction round, so three clicks on field 3 give ASC,
    // DESC, ASC.
    SortByHeader(l, 3);
    EXPECT_EQ(BuildOrderByClause(l), "Order by 3 ASC,4 DESC");
    SortByHeader(l, 3);
    EXPECT_EQ(BuildOrderByClause(l), "Order by 3 DESC,4 DESC");
    SortByHeader(l, 3);
    EXPECT_EQ(BuildOrderByClause(l), "Order by 3 ASC,4 DESC");
    EXPECT_EQ(BuildOrderByClause({}), "");
    // The dialog's list: "(None)" and the entries up to "Status"; with the extra
    // IDs left out the entry of Status still gives field 119.
    QStringList entries;
    QList<int> fields;
    // Leaves out the four fields 115 to 118. The captions and field numbers are added in step, so
    // entry n of the dialog, counted from 1, belongs to fields[n - 1].
    for (int no = 1; no <= 140; ++no)
        if (no < 115 || no > 118) {
            entries << QString::fromUtf8(MemberListField(no).caption);
            fields << no;
        }
    const QStringList choices = SortChoiceList(entries);
    EXPECT_EQ(choices.first(), "(None)");
    EXPECT_EQ(choices.last(), "Status");
    // "(None)" is one entry. Of the 136 captions, the 21 for fields 120 to 140 come after Status
    // and are cut off, which leaves 116.
    EXPECT_EQ(choices.size(), 1 + 136 - 21);
    TSortFields s{TSortLevel{119, 1}, TSortLevel{3, 0}, TSortLevel{0, 0}};
    const TSortChoice sortChoice = SortChoiceFromFields(s, fields);
    // Status is field 119 but choice 115, because four fields before it are missing. Field 3 lies
    // before the gap and keeps its number, and 0 stays "(None)".
    EXPECT_EQ(sortChoice, (TSortChoice{115, 1, 3, 0, 0, 0}));
    EXPECT_EQ(choices.at(sortChoice.Field1), "Status");
    // Going back through the same field list must restore the levels exactly; using the choice
    // number as a field number would sort by field 115.
    EXPECT_EQ(SortFieldsFromChoice(sortChoice, fields), s);
}

TEST(MemberListSort, SortOrderAndGridColumnsPersist)
{
    pennant::test::ScratchSettings settings;
    // With nothing stored, the argument becomes the first sort level, ascending. After the save
    // below, the argument 1 is ignored in favour of the stored order.
    EXPECT_EQ(LoadSortOrder(3), (TSortFields{TSortLevel{3, 0}, TSortLevel{}, TSortLevel{}}));
    SaveSortOrder({TSortLevel{3, 1}, TSortLevel{4, 0}, TSortLevel{5, 1}});
    EXPECT_EQ(LoadSortOrder(1), (TSortFields{TSortLevel{3, 1}, TSortLevel{4, 0}, TSortLevel{5, 1}}));
    // A column without a stored entry reads as field -1 and width -2. These are distinct from a
    // stored width of -1, which has to come back as it was written.
    EXPECT_EQ(ReadMemberGridColumns(2).at(1).field, -1);
    EXPECT_EQ(ReadMemberGridColumns(2).at(1).width, -2);
    WriteMemberGrid({{0, 50}, {2, -1}}, 900, 600, 10, 20, false);
    const auto cols = ReadMemberGridColumns(3);
    EXPECT_EQ(cols.at(0).width, 50);
    EXPECT_EQ(cols.at(1).field, 2);
    EXPECT_EQ(cols.at(1).width, -1);
    // Two columns were written and three are asked for, so the third shows the values for "not
    // stored".
    EXPECT_EQ(cols.at(2).width, -2);
    EXPECT_EQ(ReadSetting("MemberGrid\\ScreenWidth", 0, "I", false, MemberGridKey()).toInt(), 900);
    // The default set: 118 columns, Date of Birth before Age.
    const auto defaults = DefaultMemberGridColumns();
    ASSERT_EQ(defaults.size(), 118);
    // Grid columns count fields from 0, one less than the field numbers of the list: 10 here is
    // field 11, Date of Birth, and 9 is field 10, Age.
    EXPECT_EQ(defaults.at(9).field, 10);
    EXPECT_EQ(defaults.at(10).field, 9);
    QList<int> seen;
    for (const auto &c : defaults)
        seen << c.field;
    // After sorting, the list must read 0 to 117. That shows each field to be present once, which
    // the size alone would not.
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < 118; ++i)
        EXPECT_EQ(seen.at(i), i);
}

TEST_F(MemberListTest, CustomFieldCaptions)
{
    exec("update CUSTOMFIELDS set CUSTOMNAME = 'Shirt', SHOWFIELD = 'T', TABLENAME = 'Playraw' where FIELDID = 1");
    exec("update CUSTOMFIELDS set CUSTOMNAME = 'Hidden', SHOWFIELD = 'F' where FIELDID = 16");
    exec("update CUSTOMFIELDS set CUSTOMNAME = 'Passport', SHOWFIELD = 'F' where FIELDID = 0");
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    const auto list = ReadCustomFieldCaptions(tr);
    ASSERT_EQ(list.size(), 46); // FIELDID 0 to 45 of PLAYRAW, nothing of other tables
    // The list is in FIELDID order, so the index is the FIELDID. The list fields it maps to are
    // not in one run: 0 gives 49, 1 gives 37, 13 gives 78 and 45 gives 114.
    EXPECT_EQ(list[0].fieldNo, 49);
    EXPECT_EQ(list[0].caption, "Passport");
    EXPECT_TRUE(list[0].captionOnly);
    // FIELDID 0 only supplies a caption. Its SHOWFIELD is 'F', yet the column stays visible,
    // unlike FIELDID 16 below.
    EXPECT_TRUE(list[0].visible);
    EXPECT_EQ(list[1].fieldNo, 37);
    EXPECT_EQ(list[1].caption, "Shirt");
    EXPECT_TRUE(list[1].visible);
    EXPECT_EQ(list[16].fieldNo, 85);
    EXPECT_EQ(list[16].caption, "Hidden");
    EXPECT_FALSE(list[16].visible);
    EXPECT_EQ(list[13].fieldNo, 78);
    EXPECT_EQ(list[45].fieldNo, 114);
    // 46 is one past the last custom field, and 0 says that no list field belongs to it.
    EXPECT_EQ(CustomFieldListField(46), 0);
}

// ----------------------------------------------------------------- labels

TEST(MemberLabels, TextAndSheet)
{
    // The label has three lines, and each ends in a line break even when it is empty, so the town
    // stays on the third line. Without a postcode no space follows the town.
    EXPECT_EQ(MemberLabelText("Mr", "Jo", "Smith", "1 Main St", "Town", "2000"), "Mr Jo Smith\r\n1 Main St\r\nTown 2000\r\n");
    EXPECT_EQ(MemberLabelText("", "Jo", "Smith", "", "", ""), " Jo Smith\r\n\r\n\r\n");
    EXPECT_EQ(MemberLabelText("", "", "", "", "Town", ""), "\r\n\r\nTown\r\n");
    QStringList seven;
    for (int i = 1; i <= 7; ++i)
        seven << QString::number(i);
    // Labels fill the rows from left to right. Seven in rows of three make three rows, the last
    // one filled up with empty texts so that the rows have equal length.
    const TLabelGrid g = FillLabels(seven, 3);
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(g[2], (QStringList{"7", "", ""}));
    EXPECT_EQ(g[1][0], "4");
    EXPECT_EQ(FillLabels(seven, 7).size(), 1);
    EXPECT_TRUE(FillLabels({}, 3).isEmpty());
    // Rows count from 0, and with 8 to a page a break comes before rows 8, 16 and 24. Row 0 is a
    // multiple of 8 too, but a break there would start the sheet with an empty page.
    for (int row : {0, 1, 7, 9, 15})
        EXPECT_FALSE(PageBreakBefore(row, 8)) << row;
    for (int row : {8, 16, 24})
        EXPECT_TRUE(PageBreakBefore(row, 8)) << row;
}

TEST(MemberLabels, SettingsAreCheckedAndPagesBreak)
{
    // The fifth value is the number of rows on a page, and zero rows could hold no label. The next
    // two cases have a letter O in place of a zero, and an empty value.
    EXPECT_THROW(ParseLabelSettings("50", "20", "5", "5", "0", false), EPYCException);
    EXPECT_THROW(ParseLabelSettings("5O", "20", "5", "5", "8", false), EPYCException);
    EXPECT_THROW(ParseLabelSettings("50", "20", "5", "", "8", false), EPYCException);
    const TLabelSettings s = ParseLabelSettings("50", "20", "5", "5", "8", true);
    EXPECT_EQ(s.width, 50);
    EXPECT_EQ(s.perPageVertical, 8);
    QStringList labels;
    // 51 labels in rows of three make 17 rows. With 8 rows to a page that is 8 + 8 + 1, so the
    // third page holds a single row.
    for (int i = 0; i < 17 * 3; ++i)
        labels << MemberLabelText("", "First", QString::number(i), "Street", "Town", "2000");
    QTemporaryDir dir;
    const QString file = dir.filePath("labels.pdf");
    int pages = 0;
    {
        // The writer lives in its own block so that it is destroyed, and the PDF complete, before
        // the file is read.
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pages = PrintLabelSheet(pdf, FillLabels(labels, 3), s, QFont("Verdana", 8));
    }
    EXPECT_EQ(pages, 3); // rows 0-7, 8-15, 16
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdfData = f.readAll();
    // The character after "Page" is part of each pattern, because the page tree object is marked
    // "/Type /Pages" and must not be counted as a page.
    EXPECT_EQ(pdfData.count("/Type /Page\n") + pdfData.count("/Type /Page\r") + pdfData.count("/Type /Page "), 3);
}

// A 50 x 20 mm label's lines all fit the label, in the chosen size where they
// can, else smaller; they stand one under the other inside it.
TEST(MemberLabels, EachLabelsLinesFitTheLabel)
{
    // The layout needs a PDF device for its resolution, not a file, so the output goes to memory.
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&sink);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Device units per millimetre: dots per inch divided by 25.4 mm per inch.
    const double mm = pdf.logicalDpiY() / 25.4;
    // The label less its margin of 1 mm across and 0.5 mm down.
    const QRectF box(6 * mm, 5.5 * mm, 48 * mm, 19 * mm);
    // The height explains the five-line cases. A point is 25.4 / 72, or about 0.35 mm, so five
    // lines at 14 points need some 25 mm before any spacing and cannot fit in 19 mm, while at 8
    // points they need about 14 mm plus spacing.
    struct Case {
        const char *what;
        QString text;
        double points;     // chosen
        bool keepsSize;    // drawn in the chosen size
    } cases[] = {
        {"one line", "Jane Citizen\r\n", 8, true},
        {"two lines", "Jane Citizen\r\n12 Long Street\r\n", 8, true},
        {"five lines", "Mr John Smith\r\n12 Long Street\r\nUnit 4\r\nSuburbia\r\n2000\r\n", 8, true},
        {"five lines in a large font", "Mr John Smith\r\n12 Long Street\r\nUnit 4\r\nSuburbia\r\n2000\r\n", 14,
         false},
        {"the member list's three lines", MemberLabelText("Ms", "Jane", "Citizen", "12 Long Street", "Town", "2000"),
         8, true},
        {"a name wider than the label", "Dr Maximiliane Hohenzollern-Sigmaringen Wittelsbach\r\n", 8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFont chosen("Verdana");
        chosen.setPointSizeF(c.points);
        const TLabelLayout label = LayOutLabel(c.text, box, chosen, pdf);
        // Each line of these texts ends in a line break, so the number of breaks is the number of
        // lines.
        const int expectedLines = int(c.text.count(QStringLiteral("\r\n")));
        ASSERT_EQ(label.lines.size(), expectedLines);
        ASSERT_EQ(label.lineRects.size(), expectedLines);
        if (c.keepsSize)
            EXPECT_DOUBLE_EQ(label.font.pointSizeF(), c.points);
        else
            EXPECT_LT(label.font.pointSizeF(), c.points);
        // Measured on the PDF device, the metrics are in the same units as the box. Without the
        // device they would use another resolution and could not be compared with it.
        const QFontMetricsF fm(label.font, &pdf);
        // A point is a point on paper: an 8-point line stands under 5 mm high.
        EXPECT_LT(fm.height() / mm, label.font.pointSizeF() * 0.6);
        for (int i = 0; i < label.lines.size(); ++i) {
            // The half unit allows for rounding in the device's coordinates, which are far finer
            // than a millimetre.
            EXPECT_LE(fm.horizontalAdvance(label.lines[i]), box.width() + 0.5) << label.lines[i].toStdString();
            EXPECT_GE(label.lineRects[i].top(), box.top());
            EXPECT_LE(label.lineRects[i].bottom(), box.bottom() + 0.5) << "line " << i;
            if (i > 0) {
                // Neighbouring line boxes may overlap by the leading, the blank strip between
                // lines, but not by more.
                EXPECT_GE(label.lineRects[i].top(), label.lineRects[i - 1].bottom() - fm.leading() - 0.5);
            }
        }
        // Every line is there: only a line too wide even at the smallest size is shortened.
        EXPECT_TRUE(label.lines.first().startsWith(c.text.left(2)));
    }
    // PENNANT_SHOT_DIR set: a sheet of these labels, for a person to see.
    if (const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR"); !shots.isEmpty()) {
        QStringList texts;
        for (const Case &c : cases)
            texts << c.text;
        QPdfWriter sheet(shots + QStringLiteral("/member-labels.pdf"));
        sheet.setPageSize(QPageSize(QPageSize::A4));
        PrintLabelSheet(sheet, FillLabels(texts, 3), ParseLabelSettings("50", "20", "5", "5", "8", true),
                        QFont("Verdana", 8));
    }
}

} // namespace
} // namespace pennant::testing
