/*
 * Checks what happens to a competition record between editing and storing it. A row is opened in a
 * data set and edited, then either passed to the checks before saving, which may refuse it or fill
 * in values, or posted with a hook that adjusts the row and the player registrations. The tables
 * drive the same steps with different rows, and the results are read back from the data set or
 * from the database. Abbreviations are tested directly against the competitions already stored.
 */
#include "CompFixture.h"

#include <competitions/CompRecord.h>
#include <platform/db/DataSet.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

class CompRecordTest : public CompTest
{
protected:
    void openComp(db::DataSet &ds, int compId)
    {
        // The select alone would only read. Naming the table and its key is what allows post() to
        // write the row back, and the parameter must be set before open() runs the query.
        ds.setSelectSql("select * from COMP where COMP_ID=:ID");
        ds.setUpdateTable("COMP", {"COMP_ID"});
        ds.setParam("ID", compId);
        ds.open();
    }
};

TEST_F(CompRecordTest, AbbreviationsAreMadeUnique)
{
    db::Transaction tr(conn());
    tr.start();
    // With no clash the first three letters are taken, in the case in which they were typed.
    EXPECT_EQ(MakeUniqueAbbreviation(tr, "Abcdef"), "Abc");
    tr.commit();
    addComp(1, {{"ABBREVIATION", "ABC"}});
    {
        db::Transaction t(conn());
        t.start();
        // The stored "ABC" blocks "abc", so the comparison ignores case, and the first free number
        // is added.
        EXPECT_EQ(MakeUniqueAbbreviation(t, "abcdef"), "abc1");
    }
    addComp(2, {{"ABBREVIATION", "abc1"}});
    db::Transaction t(conn());
    t.start();
    // Now "ABC" and "abc1" are both taken, so the number goes on to 2. The capital of the new name
    // is kept.
    EXPECT_EQ(MakeUniqueAbbreviation(t, "Abc Cup"), "Abc2");
}

TEST_F(CompRecordTest, SaveChecksInOrder)
{
    struct Case
    {
        QVariantMap comp;
        QVariantMap edits;
        // Filled by position: the rounds and teams the competition was loaded with, then a flag
        // and a date. In the third case the flag is true and the date replaces the empty start
        // date instead of a refusal.
        TCompSaveContext context;
        QString refusal;
        bool errorBox;
        QVariantMap after;   // values in the edited row afterwards
    };
    // The fifth case is competition 5, so the empty ladder name becomes "Comp 5" and the
    // abbreviation "Com". In the started cases, 12 rounds against 10 at load, or 9 teams against
    // 8, are refused and the old number is put back in the row.
    const QList<Case> cases{
        {{}, {{"NAME", QVariant()}}, {}, "Please enter a name for the competition.", false, {}},
        {{}, {{"START_DATE", QVariant()}}, {}, "Please enter a start date for this competition.", false, {}},
        {{}, {{"START_DATE", QVariant()}}, {0, 0, true, QDate(2025, 4, 5)}, {}, false,
         {{"START_DATE", QDate(2025, 4, 5)}}},
        {{{"LADDER_ID", QVariant()}}, {}, {}, "Please select a ladder type before saving the competition", false, {}},
        {{{"LADDER_ID", 2}, {"NUM_TEAMS", 8}}, {}, {}, {}, false, {{"LADDER_NAME", "Comp 5"}, {"ABBREVIATION", "Com"}}},
        {{{"COMPSTYLE", 2}}, {}, {}, {}, false, {}},   // a knockout needs no ladder type
        {{{"LADDER_ID", 2}, {"NUM_TEAMS", 8}, {"STARTED", "T"}, {"NUM_ROUNDS", 10}},
         {{"NUM_ROUNDS", 12}},
         {10, 8, false, {}},
         "A fixture has been drawn up for this competition. You can only change the number of rounds by re-drawing "
         "the fixture",
         true,
         {{"NUM_ROUNDS", 10}}},
        {{{"LADDER_ID", 2}, {"NUM_TEAMS", 8}, {"STARTED", "T"}, {"NUM_ROUNDS", 10}},
         {{"NUM_TEAMS", 9}},
         {10, 8, false, {}},
         "A fixture has been drawn up for this competition. You can only change the number of teams by "
         "adding/transferring",
         true,
         {{"NUM_TEAMS", 8}}},
        {{{"LADDER_ID", 2}, {"NUM_TEAMS", 8}, {"COMPAGELEVEL", QVariant()}},
         {},
         {0, 8, false, {}},
         "Please enter an age group level for this competition",
         false,
         {}},
    };
    int id = 0;
    for (const Case &c : cases) {
        addComp(++id, c.comp);
        db::DataSet ds(conn());
        openComp(ds, id);
        ds.edit();
        for (auto it = c.edits.constBegin(); it != c.edits.constEnd(); ++it)
            ds.setValue(it.key(), it.value());
        // An empty result means that the record may be saved. On a refusal the message and the
        // kind of box are compared.
        const auto refusal = PrepareCompForSave(ds, c.context);
        EXPECT_EQ(refusal ? refusal->message : QString(), c.refusal) << id;
        if (refusal) {
            EXPECT_EQ(refusal->errorBox, c.errorBox) << id;
        }
        // These values are checked after a refusal as well, because a refused change of rounds or
        // teams must also be undone in the edited row.
        for (auto it = c.after.constBegin(); it != c.after.constEnd(); ++it)
            EXPECT_EQ(ds.value(it.key()), it.value()) << id << " " << it.key().toStdString();
        // The edits are dropped without a post, so the case leaves its changes in the data set and
        // not in the table.
        ds.cancel();
    }
}

TEST_F(CompRecordTest, PostRaisesPoolDrawAndReflagsFinals)
{
    // Four pools of five give 20 places. The 18 teams here are raised to 20 on posting, while the
    // 22 of competition 2 are already above that and stay.
    addComp(1, {{"COMPSTYLE", 3}, {"NUMGROUPS", 4}, {"TEAMSPERGROUP", 5}, {"NUM_TEAMS", 18}, {"FINALS_QUALS", 0}});
    addComp(2, {{"COMPSTYLE", 3}, {"NUMGROUPS", 4}, {"TEAMSPERGROUP", 5}, {"NUM_TEAMS", 22}});
    for (int i = 1; i <= 4; ++i)
        insertRow("REGPLAY", {{"REGPLAY_ID", i}, {"PLAYER_ID", i}, {"TEAM_ID", 1}, {"COMP_ID", 1},
                              {"FINALSQUAL", i}, {"FINALS", "F"}});
    struct Case
    {
        int compId;
        QVariant quals;
        int teams;
        QString finals;   // REGPLAY.Finals of quals 1..4
    };
    // With 3 qualifying games, players with 3 or 4 get 'T' and those with 1 or 2 get 'F'; with 0
    // everybody qualifies. The third case expects what the second left behind, so the order of the
    // cases matters.
    const QList<Case> cases{
        {1, 3, 20, "F/F/T/T"},
        {1, 0, 20, "T/T/T/T"},
        {2, QVariant(), 22, "T/T/T/T"},   // unchanged quals: the registrations stay
    };
    for (const Case &c : cases) {
        db::DataSet ds(conn());
        openComp(ds, c.compId);
        // Read before the edit and captured by value, so the hook can still compare with the
        // loaded number once the field has changed.
        const int atLoad = ds.value("FINALS_QUALS").toInt();
        ds.beforePost = [atLoad](db::DataSet &d) { CompBeforePost(d, atLoad); };
        ds.edit();
        if (c.quals.isValid())
            ds.setValue("FINALS_QUALS", c.quals);
        ds.post();
        // The checks below read through other queries, so the post is committed first.
        ds.transaction().commit();
        EXPECT_EQ(count("select NUM_TEAMS from COMP where COMP_ID=?", {c.compId}), c.teams);
        EXPECT_EQ(rows("select FINALS from REGPLAY order by FINALSQUAL").join('/'), c.finals);
    }
}

} // namespace
