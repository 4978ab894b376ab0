// The full match entry window and the quick entry grid write the same
// columns: a result typed in one and saved again in the other (after one
// edit there) is stored alike whichever window came first, a fraction in a
// whole-number score is refused by both in the same words, and a set result
// reaches the ladder with the winner's points.
#include "QuickFixture.h"

#include <results/QuickEntry.h>
#include <results/forms/GeneralResultsForm.h>

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <core/GlobalState.h>

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>

#include <memory>
#include <vector>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::QuickEntryTest;

namespace {

constexpr int Diamond = 96;   // baseball: 9601 (961 v 962)
constexpr int Hoops = 97;     // basketball by quarters (the federation's edition): 9701 (971 v 972)

using Cells = std::vector<std::pair<int, const char *>>;

class EntryWindowsTest : public QuickEntryTest
{
protected:
    EntryWindowsTest()
    {
        addComp(Diamond, 2, "Diamond League", 6);
        addTeam(Diamond, 961);
        addTeam(Diamond, 962);
        addMatch(9601, Diamond, 1, 961, 962);
        addComp(Hoops, 6, "Hoops", 7);
        addTeam(Hoops, 971);
        addTeam(Hoops, 972);
        addMatch(9701, Hoops, 1, 971, 972);
        // Its four quarters were added (as "Add 4 Quarters" does).
        for (int team : {971, 972})
            for (int period = 0; period <= 4; ++period)
                exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO) values (9701, ?, ?)", {team, period});
        Globals().ClientID = QStringLiteral("0003");
        // A venue, so that the full entry's save asks nothing.
        exec("insert into GROUNDS (GROUND_ID, VENUENAME, RECSTATUS) values (77, 'Green', 1)");
        exec("update MATCHES set GROUND_ID=77");
    }

    ~EntryWindowsTest() override { Globals().ClientID.clear(); }

    // The full entry's editor of a quick entry column.
    static QLineEdit *fullEditor(TGeneralResultsForm &f, const TQuickContext &ctx, int column)
    {
        const int side = column >= 11 ? 2 : 1;
        const int k = column - (side == 1 ? 4 : 11);   // 0 to 5
        QWidget *w = nullptr;
        switch (ctx.sport) {
        case QuickSport::LawnBowls:
            w = ctx.bowlsType == QLatin1Char('S') ? f.scoreEditor(side, QStringLiteral("STAT%1").arg(28 + k))
                                                  : f.rinkEditor(side, k + 1);
            break;
        case QuickSport::Football:
            w = f.scoreEditor(side, k == 0 ? "STAT7" : k == 1 ? "STAT8" : "STAT16");
            break;
        case QuickSport::Volleyball:
            w = f.scoreEditor(side, QStringLiteral("STAT%1").arg(k + 1));
            break;
        case QuickSport::Baseball:
            w = k == 5 ? f.scoreEditor(side, side == 1 ? "TEAM_1_SCORE" : "TEAM_2_SCORE")
                       : f.scoreEditor(side, side == 1 ? "INNINGS" : "INNINGS_2");
            break;
        default:
            break;
        }
        return qobject_cast<QLineEdit *>(w);
    }

    std::unique_ptr<TGeneralResultsForm> openFull(int match)
    {
        auto form = std::make_unique<TGeneralResultsForm>(conn());
        form->MatchID = match;
        form->CompetitorKind = 1;
        form->FormShow();
        return form;
    }

    // Types the cells in the full entry and saves; the refusal's words, empty when saved.
    QString fullEntry(const TQuickContext &ctx, int match, const Cells &cells)
    {
        auto form = openFull(match);
        for (const auto &[column, text] : cells) {
            if (ctx.sport == QuickSport::Basketball) {
                // A quarter's cell of its side's period grid (the grid lists the quarters in order).
                QAbstractItemModel *grid = form->periodGrid(column >= 11 ? 2 : 1)->model();
                const int quarter = column - (column >= 11 ? 11 : 4);
                if (!grid->setData(grid->index(quarter, 1), QString::fromLatin1(text)))
                    return script.asked().isEmpty() ? QStringLiteral("not typed") : script.asked().last().text;
                continue;
            }
            QLineEdit *e = fullEditor(*form, ctx, column);
            if (!e) {
                ADD_FAILURE() << "no editor for column " << column;
                return QStringLiteral("no editor");
            }
            e->setText(QString::fromLatin1(text));
        }
        script.clear();
        if (form->Save())
            return {};
        return script.asked().isEmpty() ? QStringLiteral("not saved") : script.asked().last().text;
    }

    // Types the cells in the quick entry grid's row and saves it.
    QString quickEntry(const TQuickContext &ctx, int match, const Cells &cells)
    {
        TQuickRow row;
        for (const TQuickRow &r : LoadQuickEntryDay(conn(), day(), ctx, false).rows)
            if (r.matchId == match)
                row = r;
        if (row.matchId != match) {
            ADD_FAILURE() << "match " << match << " not listed";
            return QStringLiteral("not listed");
        }
        for (const auto &[column, text] : cells) {
            row.cells[column] = QString::fromLatin1(text);
            QuickCellEdited(ctx, row.cells, row.facts, column);
        }
        const TQuickSaveResult r = SaveMatchResult(conn(), ctx, row);
        return r.ok ? QString() : r.error;
    }

    QString entry(bool full, const TQuickContext &ctx, int match, const Cells &cells)
    {
        return full ? fullEntry(ctx, match, cells) : quickEntry(ctx, match, cells);
    }

    // Each select's rows as text: columns "/" apart (numbers as the grid
    // shows them, "-" for NULL), rows "," apart.
    QStringList values(const std::vector<const char *> &selects)
    {
        QStringList out;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        for (const char *sql : selects) {
            db::Query q(tr, QString::fromLatin1(sql));
            QStringList rows;
            for (q.open(); !q.eof(); q.next()) {
                QStringList cells;
                for (int i = 0; i < q.fieldCount(); ++i) {
                    const QVariant v = q.asVariant(i);
                    cells << (q.isNull(i) ? QStringLiteral("-")
                              : v.typeId() == QMetaType::Double ? QuickNumberText(v.toDouble())
                                                                : v.toString().trimmed());
                }
                rows << cells.join('/');
            }
            out << QString::fromLatin1(sql) + " = " + rows.join(',');
        }
        return out;
    }
};

const TQuickContext FootballDay{QuickSport::Football};
const TQuickContext RinksDay{QuickSport::LawnBowls, 'R'};
const TQuickContext SetsDay{QuickSport::LawnBowls, 'S'};
const TQuickContext VolleyDay{QuickSport::Volleyball};
const TQuickContext BaseballDay{QuickSport::Baseball};
const TQuickContext QuartersDay{QuickSport::Basketball, 'R', true};

} // namespace

// Every column both windows write, by sport: the first window types the
// whole result (one cell with another figure), the second changes that cell
// and saves. Whichever window comes first, the same is stored. The points
// columns of bowls by sets are each window's own (the full entry's hold the
// sets without the tie break, the quick entry's with it) and are not compared.
TEST_F(EntryWindowsTest, AResultSavedAgainInTheOtherWindowIsStoredAlike)
{
    struct Case
    {
        const char *what;
        TQuickContext ctx;
        int match;
        Cells typed;       // the result as it ends
        int edited;        // the cell the second window changes
        const char *first; // what the first window had there
        std::vector<const char *> stored;
        std::vector<const char *> expected;
    } cases[] = {
        {"bowls sets: set 2 lost to nothing, the tie break decides", SetsDay, 9301,
         {{4, "10"}, {11, "5"}, {5, "0"}, {12, "12"}, {6, "3"}, {13, "2"}}, 13, "4",
         {"select WINNER, TEAM_1_SCORE, TEAM_2_SCORE, TEAM1_BOWLING_PTS, TEAM2_BOWLING_PTS, TEAM_1_LADDER_PTS,"
          " TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=9301",
          "select STAT28, STAT29, STAT30 from TEAMSTAT where MATCHID=9301 and PERIODNO=0 order by TEAMID"},
         {"931/10/17/1/1/4/0", "10/0/3,5/12/2"}},
        {"bowls sets: equal set points, the tie break decides", SetsDay, 9301,
         {{4, "12"}, {11, "12"}, {5, "12"}, {12, "12"}, {6, "4"}, {13, "6"}}, 6, "7",
         {"select WINNER, TEAM_1_SCORE, TEAM_2_SCORE, TEAM1_BOWLING_PTS, TEAM2_BOWLING_PTS, TEAM_1_LADDER_PTS,"
          " TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=9301"},
         {"932/24/24/0/0/0/4"}},
        {"bowls sets: won in two, no tie break", SetsDay, 9301, {{4, "21"}, {11, "10"}, {5, "21"}, {12, "15"}}, 5,
         "14",
         {"select WINNER, TEAM_1_SCORE, TEAM_2_SCORE, TEAM1_BOWLING_PTS, TEAM2_BOWLING_PTS from MATCHES where"
          " MATCH_ID=9301",
          "select STAT28, STAT29, STAT30 from TEAMSTAT where MATCHID=9301 and PERIODNO=0 order by TEAMID"},
         {"931/42/25/2/0", "21/21/-,10/15/-"}},
        {"bowls rinks of 2 with half shots", RinksDay, 9201, {{4, "20.5"}, {11, "18"}, {5, "12"}, {12, "15"}}, 12,
         "11",
         {"select WINNER, TEAM_1_SCORE, TEAM_2_SCORE, TEAM1_TOTAL_PTS, TEAM2_TOTAL_PTS from MATCHES where"
          " MATCH_ID=9201",
          "select RINK_1, RINK_2, AGGREGATE, RINKS_WON, RINKS_LOST, RINKS_TIED from TEAMSTATBOWLS where"
          " MATCH_ID=9201 order by TEAM_ID"},
         {"922/32.5/33/2/12", "20.5/12/32.5/1/1/0,18/15/33/1/1/0"}},
        {"football", FootballDay, 9001, {{4, "10"}, {5, "8"}, {11, "7"}, {12, "3"}}, 12, "13",
         {"select WINNER, TEAM_1_SCORE, TEAM_2_SCORE from MATCHES where MATCH_ID=9001",
          "select STAT7, STAT8, STAT44 from TEAMSTAT where MATCHID=9001 and PERIODNO=0 order by TEAMID"},
         {"901/68/45", "10/8/10.8-68,7/3/7.3-45"}},
        {"football with super goals", FootballDay, 9101, {{4, "10"}, {5, "8"}, {6, "1"}, {11, "2"}, {12, "0"}, {13, "0"}}, 6,
         "0",
         {"select WINNER, TEAM_1_SCORE, TEAM_2_SCORE from MATCHES where MATCH_ID=9101",
          "select STAT16, STAT44 from TEAMSTAT where MATCHID=9101 and PERIODNO=0 order by TEAMID"},
         {"911/77/12", "1/1.10.8-77,0/0.2.0-12"}},
        {"volleyball in two sets", VolleyDay, 9401, {{4, "25"}, {11, "20"}, {5, "25"}, {12, "23"}}, 5, "20",
         {"select WINNER, TEAM_1_SCORE, TEAM_2_SCORE from MATCHES where MATCH_ID=9401",
          "select STAT1, STAT2, STAT3, STAT6, STAT7 from TEAMSTAT where MATCHID=9401 and PERIODNO=0 order by"
          " TEAMID"},
         {"941/2/0", "25/25/-/50/43,20/23/-/43/50"}},
        {"volleyball, set 2 left empty", VolleyDay, 9401, {{4, "25"}, {11, "20"}}, 11, "27",
         {"select WINNER, TEAM_1_SCORE, TEAM_2_SCORE from MATCHES where MATCH_ID=9401",
          "select STAT1, STAT2 from TEAMSTAT where MATCHID=9401 and PERIODNO=0 order by TEAMID"},
         {"941/1/0", "25/-,20/-"}},
        {"basketball by quarters", QuartersDay, 9701,
         {{4, "10"}, {5, "12"}, {6, "8"}, {7, "20"}, {11, "9"}, {12, "9"}, {13, "9"}, {14, "9"}}, 7, "2",
         {"select WINNER, TEAM_1_SCORE, TEAM_2_SCORE from MATCHES where MATCH_ID=9701",
          "select TEAMID, PERIODNO, STAT21 from TEAMSTAT where MATCHID=9701 and PERIODNO in (0, 4) order by TEAMID,"
          " PERIODNO"},
         {"971/50/36", "971/0/50,971/4/20,972/0/36,972/4/9"}},
        {"baseball innings", BaseballDay, 9601, {{4, "9"}, {9, "5"}, {11, "8"}, {16, "3"}}, 11, "9",
         {"select WINNER, INNINGS, INNINGS_2, TEAM_1_SCORE, TEAM_2_SCORE from MATCHES where MATCH_ID=9601"},
         {"961/9/8/5/3"}},
    };
    exec("update COMP set SETSPERMATCH=3 where COMP_ID=94");
    exec("update COMP set WIN_PTS=4, LOSS_PTS=0, DRAW_PTS=2 where COMP_ID in (93, 94, 96)");
    for (const Case &c : cases)
        for (const bool fullFirst : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.what << (fullFirst ? ", full entry first" : ", quick entry first"));
            exec("delete from TEAMSTAT where MATCHID<>9701");
            exec("update TEAMSTAT set STAT21=null");
            exec("delete from TEAMSTATBOWLS");
            exec("update MATCHES set PLAYED='F', WINNER=null, TEAM_1_SCORE=null, TEAM_2_SCORE=null, INNINGS=null,"
                 " INNINGS_2=null, TEAM1_POINTS=null, TEAM2_POINTS=null, TEAM1_BOWLING_PTS=null,"
                 " TEAM2_BOWLING_PTS=null, TEAM1_TOTAL_PTS=null, TEAM2_TOTAL_PTS=null");
            Cells first = c.typed;
            bool replaced = false;
            for (auto &[column, text] : first)
                if (column == c.edited) {
                    text = c.first;
                    replaced = true;
                }
            if (!replaced)
                first.emplace_back(c.edited, c.first);
            Cells second;
            for (const auto &[column, text] : c.typed)
                if (column == c.edited)
                    second.emplace_back(column, text);
            if (second.empty())
                second.emplace_back(c.edited, "");
            ASSERT_EQ(entry(fullFirst, c.ctx, c.match, first), QString());
            ASSERT_EQ(entry(!fullFirst, c.ctx, c.match, second), QString());
            QStringList expected;
            for (size_t i = 0; i < c.stored.size(); ++i)
                expected << QString::fromLatin1(c.stored[i]) + " = " + QString::fromLatin1(c.expected[i]);
            EXPECT_EQ(values(c.stored).join('\n').toStdString(), expected.join('\n').toStdString());
        }
}

// A whole-number score stored with a fraction (by another program, say) is
// shown as it is and never read as something else: a save from either
// window, for another cell, is refused in the same words and writes nothing.
// Typed, the full entry refuses it at once; rinks take half shots.
TEST_F(EntryWindowsTest, AStoredFractionIsRefusedAlikeByBothWindows)
{
    struct Case
    {
        const char *what;
        TQuickContext ctx;
        int match;
        const char *store;   // puts the fraction in
        int column;          // its cell
        Cells typed;         // the other cell typed
        const char *words;
    } cases[] = {
        {"a bowls set", SetsDay, 9301,
         "insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT28, STAT29, STAT30) select 9301, TEAM_ID, 0,"
         " iif(TEAM_ID=931, 10.5, 10), 10, null from TEAMS where TEAM_ID in (931, 932)",
         4, {{13, "2"}}, "Set 1 of Team 931 holds 10.5"},
        {"a bowls tie break", SetsDay, 9301,
         "insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT28, STAT29, STAT30) select 9301, TEAM_ID, 0,"
         " 12, 10, iif(TEAM_ID=932, 2.5, 3) from TEAMS where TEAM_ID in (931, 932)",
         13, {{5, "11"}}, "Tie Break of Team 932 holds 2.5"},
        {"goals", FootballDay, 9001,
         "update or insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT7, STAT8) values (9001, 901, 0, 10.5, 2)"
         " matching (MATCHID, TEAMID, PERIODNO)",
         4, {{11, "3"}}, "Goals of Team 901 holds 10.5"},
        {"a volleyball set", VolleyDay, 9401,
         "update or insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT1) values (9401, 942, 0, 25.5)"
         " matching (MATCHID, TEAMID, PERIODNO)",
         11, {{4, "25"}}, "Set 1 of Team 942 holds 25.5"},
        {"innings", BaseballDay, 9601, "update MATCHES set INNINGS=8.5 where MATCH_ID=9601", 4, {{11, "9"}},
         "Innings of Team 961 holds 8.5"},
        {"a quarter", QuartersDay, 9701,
         "update TEAMSTAT set STAT21=iif(TEAMID=971 and PERIODNO=2, 10.5, 10) where MATCHID=9701", 5, {{11, "9"}},
         "Qtr 2 of Team 971 holds 10.5"},
    };
    for (const Case &c : cases)
        for (const bool full : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.what << (full ? ", full entry" : ", quick entry"));
            exec("delete from TEAMSTAT where MATCHID<>9701");
            exec("update TEAMSTAT set STAT21=null");
            exec(c.store);
            const QString shown = QString::fromLatin1(c.words).section(' ', -1);
            if (full && c.ctx.sport == QuickSport::Basketball) {
                auto form = openFull(c.match);
                EXPECT_EQ(form->periodGrid(1)->model()->index(c.column - 4, 1).data().toString(), shown);
            } else if (full) {
                auto form = openFull(c.match);
                QLineEdit *e = fullEditor(*form, c.ctx, c.column);
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->text(), shown);
            } else {
                for (const TQuickRow &r : LoadQuickEntryDay(conn(), day(), c.ctx, false).rows) {
                    if (r.matchId == c.match) {
                        EXPECT_EQ(r.cells[c.column], shown);
                    }
                }
            }
            const QStringList before = snapshot();
            const QString refusal = entry(full, c.ctx, c.match, c.typed);
            EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.words))) << refusal.toStdString();
            EXPECT_EQ(snapshot(), before);
        }

    // Typed in the full entry: a set score takes whole numbers, a rink half shots.
    const struct Typed
    {
        TQuickContext ctx;
        int match;
        int column;
        const char *text;
        bool taken;
    } typed[] = {
        {SetsDay, 9301, 4, "10.5", false}, {SetsDay, 9301, 6, "2.5", false}, {FootballDay, 9001, 5, "7.5", false},
        {VolleyDay, 9401, 4, "25.5", false}, {BaseballDay, 9601, 4, "6.5", false}, {RinksDay, 9201, 4, "20.5", true},
        {QuartersDay, 9701, 4, "7.5", false},
    };
    exec("delete from TEAMSTAT where MATCHID<>9701");
    exec("update TEAMSTAT set STAT21=null");
    for (const Typed &t : typed) {
        SCOPED_TRACE(::testing::Message() << t.match << " column " << t.column << ": " << t.text);
        const QString refusal = fullEntry(t.ctx, t.match, {{t.column, t.text}});
        if (t.taken) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        } else {
            EXPECT_TRUE(refusal.contains(QStringLiteral("'%1' is not a whole number.").arg(t.text)) ||
                        refusal.contains(QStringLiteral("holds %1, but it takes a whole number").arg(t.text)))
                << refusal.toStdString();
        }
    }
}

// A set match decided by the tie break on equal set points, saved by either
// window: stored with its winner, it gives the winner the win's points and
// the loser the loss's on the rebuilt ladder, never both a draw's.
TEST_F(EntryWindowsTest, ATieBreakWinOnEqualSetPointsCountsAsAWinOnTheLadder)
{
    exec("update COMP set WIN_PTS=4, LOSS_PTS=0, DRAW_PTS=2 where COMP_ID=93");
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full entry" : "quick entry");
        exec("delete from LADDERS2");
        exec("delete from TEAMSTAT");
        exec("update MATCHES set PLAYED='F', WINNER=null where MATCH_ID=9301");
        // The round's other match, a draw: the round is complete with this result.
        exec("update MATCHES set PLAYED='T', WINNER=0, TEAM_1_SCORE=30, TEAM_2_SCORE=30 where MATCH_ID=9302");
        ASSERT_EQ(entry(full, SetsDay, 9301, {{4, "12"}, {11, "12"}, {5, "12"}, {12, "12"}, {6, "4"}, {13, "6"}}),
                  QString());
        EXPECT_EQ(scalar("select WINNER from MATCHES where MATCH_ID=9301").toInt(), 932);
        stats.RebuildLadder(Sets, 1, -1, true);
        const char *row = "select TEAMID, WON, LOST, DRAWN, POINTS from LADDERS2 where COMPID=93 and ROUNDNO=1 and"
                          " TEAMID in (931, 932) order by TEAMID";
        EXPECT_EQ(values({row}), QStringList{QString::fromLatin1(row) + " = 931/0/1/0/0,932/1/0/0/4"});
    }
}
