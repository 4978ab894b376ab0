// Ladder templates without windows: the designer's lists and save, the
// template list's new, delete and export, all on a real database.
#include "LadderFixture.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "ladders/LadderDesign.h"
#include "reports/DefinitionFiles.h"

#include <platform/dialogs/ScriptedDialogs.h>

#include <QFile>

namespace pennant::testing {
namespace {

// Adds readers for the tables the design functions write. They go to the database afresh on every
// call, in a transaction of their own, so that a test compares what was really stored and not what
// a list in memory holds. A row becomes one string, which lets a single comparison cover it and
// lets a test keep a copy from before an operation.
class LadderDesignTest : public LadderTest
{
protected:
    // Captions are asked for in English. The lists returned are plain data to be edited in memory;
    // the database changes only when they are passed to SaveLadderDesign.
    TLadderDesignLists load(int ladderId)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        return LoadLadderDesign(tr, ladderId, "EN");
    }

    // The template's columns as "field:order:sort:sortorder:dir:display:display_en:decpts" in field order.
    QStringList columns(int ladderId)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select FIELD_ID, FIELD_ORDER, SORT_FIELD, SORT_ORDER, SORT_DIRECTION, DISPLAY, DISPLAY_EN,"
                        " DECPTS from LADDERSTRUCT where LADDER_ID=? order by FIELD_ORDER, FIELD_ID");
        q.setParams({ladderId});
        QStringList out;
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            // NULL becomes "-" and so stays distinct from an empty text. Blanks at either end are
            // cut off and play no part in the comparisons.
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << (q.isNull(i) ? QStringLiteral("-") : q.asString(i).trimmed());
            out << cells.join(':');
        }
        return out;
    }

    // Description, English description, abbreviation, lock and report name, joined by "|". A
    // template that does not exist gives an empty string, which the delete tests rely on.
    QString templateRow(int ladderId)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select DESCRIPTION, DESCRIPTION_EN, ABBREVIATION, LOCKED, REPORT_NAME from LADDERTYPES"
                        " where LADDER_ID=?");
        q.setParams({ladderId});
        q.open();
        if (q.eof())
            return {};
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << (q.isNull(i) ? QStringLiteral("-") : q.asString(i).trimmed());
        return cells.join('|');
    }

    // The saved layout: the number of fields, the first field with its caption and decimal places,
    // and the field names in places 14 and 15. "none" stands for a missing row, so it cannot be
    // confused with a row of NULLs.
    QString setupRow(int ladderId)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select NUMFIELDS, FLD1, DSP1, DP1, FLD14, FLD15 from LADDERSETUP where LADDER_ID=?");
        q.setParams({ladderId});
        q.open();
        if (q.eof())
            return "none";
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << (q.isNull(i) ? QStringLiteral("-") : q.asString(i).trimmed());
        return cells.join('|');
    }

    // A template of our own made from the standard one (2), unlocked.
    int copyOfStandard() { return NewLadderTemplate(conn(), 2, 1, "EN"); }
};

// Template 2 is the standard one, and its nine columns and three sort columns are written out
// here. A change to the standard data therefore has to be followed in this test and in the others
// that start from a copy of it.
TEST_F(LadderDesignTest, LoadingGivesTheColumnsTheSortColumnsAndOnlyFieldsNotInUse)
{
    const TLadderDesignLists lists = load(2);
    QStringList used, sorts;
    for (const auto &f : lists.Used)
        used << f.name + "=" + f.caption + "/" + f.decPts;
    for (const auto &s : lists.Sorts)
        sorts << s.name + QString(s.direction);
    EXPECT_EQ(used, (QStringList{"PLAYED=P/0", "WON=W/0", "LOST=L/0", "DRAWN=D/0", "BYES=B/0", "FOR_=For/0",
                                 "AGAINST=Agst/0", "PERCENTAGE=%/2", "POINTS=Pts/0"}));
    EXPECT_EQ(sorts, (QStringList{"POINTSD", "PERCENTAGED", "FOR_D"}));
    EXPECT_FALSE(lists.Modified);
    const int active = scalar("select count(*) from LADDERFIELDS where ISACTIVE='T'").toInt();
    // The nine used fields are active ones, so together with the available fields they must make
    // up the active fields exactly.
    EXPECT_EQ(lists.Available.size(), active - 9);
    for (const auto &f : lists.Available)
        EXPECT_LT(lists.UsedIndexOf(f.name), 0) << f.name.toStdString();
    EXPECT_EQ(lists.Available.first().name, "FORFEITS");
}

// Works on the lists in memory alone and saves nothing. Modified is set back to false between the
// steps, because the lists only ever raise it here and a step that changes nothing could not be
// told from the one before.
TEST_F(LadderDesignTest, ListRules)
{
    TLadderDesignLists lists = load(2);
    // Moving the top field up, or the last down, changes nothing.
    EXPECT_EQ(lists.MoveUsed(0, -1), 0);
    // Index 8 is the last of nine. A move returns the position where the field ends up, which here
    // is the one it had.
    EXPECT_EQ(lists.MoveUsed(8, +1), 8);
    EXPECT_FALSE(lists.Modified);
    // A real move is a change (so Cancel asks and Preview offers to save).
    EXPECT_EQ(lists.MoveUsed(1, -1), 0);
    EXPECT_EQ(lists.Used[0].name, "WON");
    EXPECT_TRUE(lists.Modified);

    lists.Modified = false;
    EXPECT_EQ(lists.MoveSort(1, -1), 0);
    EXPECT_EQ(lists.Sorts[0].name, "PERCENTAGE");
    EXPECT_TRUE(lists.Modified);

    // A used field added to the sort columns gets "D"; adding it again changes nothing.
    lists.Modified = false;
    const int won = lists.UsedIndexOf("WON");
    // Three sort columns exist, so the new one lands at index 3. The second call below returns the
    // same index instead of making a duplicate.
    EXPECT_EQ(lists.AddToSort(won), 3);
    EXPECT_EQ(lists.Sorts[3].direction, QChar('D'));
    EXPECT_TRUE(lists.Modified);
    lists.Modified = false;
    EXPECT_EQ(lists.AddToSort(won), 3);
    EXPECT_FALSE(lists.Modified);
    // The result tells whether the direction changed: it is "D" already, so false, and then true
    // for "A".
    EXPECT_FALSE(lists.SetDirection(3, 'D'));
    EXPECT_TRUE(lists.SetDirection(3, 'A'));

    // Removing a used field takes its sort column too and offers it again with its caption.
    lists.SetCaption(lists.UsedIndexOf("POINTS"), "Points");
    // The second argument is the place in the available list where the field is put back. The
    // caption edited just before goes with it, and the sort columns drop from four to three.
    const int back = lists.Remove(lists.UsedIndexOf("POINTS"), 0);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(lists.Available[0].caption, "Points");
    EXPECT_LT(lists.SortIndexOf("POINTS"), 0);
    EXPECT_EQ(lists.Sorts.size(), 3);

    // Add: before the selected used field, with the default caption.
    const int at = lists.Add(1, 2);
    // POINTS now stands first among the available fields, so index 1 is FORFEITS, which was first
    // when the lists were loaded. It goes in before the used field at index 2.
    EXPECT_EQ(at, 2);
    EXPECT_EQ(lists.Used[2].name, "FORFEITS");
    EXPECT_EQ(lists.Used[2].caption, "FF");
    // With no available field selected, -1 goes in and -1 comes back.
    EXPECT_EQ(lists.Add(-1), -1);
}

// The same template is saved three times with 14, 13 and then 1 column. The later saves are
// smaller, so columns left over from the one before would show in the count. The report changes
// between 13 and 14 columns.
TEST_F(LadderDesignTest, SaveReplacesTheColumnsRebuildsTheLayoutAndChoosesTheReportBySize)
{
    const int id = copyOfStandard();
    struct Case
    {
        int columns;
        const char *report;
    };
    for (const Case c : {Case{14, "CustomLadderLdsc_O.rpt"}, Case{13, "CustomLadderPtrt_O.rpt"},
                         Case{1, "CustomLadderPtrt_O.rpt"}}) {
        SCOPED_TRACE(c.columns);
        TLadderDesignLists lists = load(id);
        // Fields are added from the top of the available list and removed from the end of the used
        // list, and PLAYED stays in first place throughout, which the checks below depend on.
        while (lists.Used.size() < c.columns)
            lists.Add(0);
        while (lists.Used.size() > c.columns)
            lists.Remove(lists.Used.size() - 1);
        lists.SetCaption(0, "Games");
        lists.SetDecPts(0, " 1 ");
        SaveLadderDesign(conn(), id, {"Mine", "MN"}, lists, "EN");
        // Saving in English writes "Mine" to the English description only. The general description
        // keeps the name the template got when it was created.
        EXPECT_EQ(templateRow(id), QString("New Ladder Template|Mine|MN|F|") + c.report);
        const QStringList cols = columns(id);
        ASSERT_EQ(cols.size(), c.columns);
        // Field 1 in place 1, not a sort column and so with sort order 0, the new caption in both
        // the general and the English text, and 1 decimal place from " 1 ".
        EXPECT_EQ(cols[0], "1:1:F:0:D:Games:Games:1");
        EXPECT_TRUE(setupRow(id).startsWith(QString::number(c.columns) + "|PLAYED|Games|1|"));
    }
    // The sort columns keep their ranking and direction.
    TLadderDesignLists lists = load(id);
    // The last round left one column and took the sort columns of the removed fields with it, so
    // PLAYED becomes the only sort column and gets rank 1.
    lists.AddToSort(0);
    lists.SetDirection(lists.SortIndexOf("PLAYED"), 'A');
    SaveLadderDesign(conn(), id, {"Mine", ""}, lists, "EN");
    EXPECT_EQ(columns(id), QStringList{"1:1:T:1:A:Games:Games:1"});
    // An empty abbreviation is stored as NULL, shown here as "-".
    EXPECT_EQ(templateRow(id), "New Ladder Template|Mine|-|F|CustomLadderPtrt_O.rpt");
}

// Without a general description the name entered fills both descriptions. The test before this one
// shows that an existing description is left alone.
TEST_F(LadderDesignTest, AnEmptyDescriptionTakesTheName)
{
    const int id = copyOfStandard();
    exec("update LADDERTYPES set DESCRIPTION=null where LADDER_ID=?", {id});
    SaveLadderDesign(conn(), id, {"Mine", "MN"}, load(id), "EN");
    EXPECT_EQ(templateRow(id), "Mine|Mine|MN|F|CustomLadderPtrt_O.rpt");
}

// A name that is empty or blank, or decimal places that are not a whole number, must be refused
// with the exact message, and the stored rows must be the same as before.
TEST_F(LadderDesignTest, RefusalsComeBeforeAnythingIsWritten)
{
    const int id = copyOfStandard();
    const QStringList before = columns(id);
    const QString row = templateRow(id);
    struct Case
    {
        const char *name;
        const char *decPts;
        const char *message;
    };
    for (const Case c : {Case{"", "0", "Please enter a name for the ladder template"},
                         Case{"  ", "0", "Please enter a name for the ladder template"},
                         Case{"Mine", "1.5", "The decimal places of the field PLAYED must be a whole number (\"1.5\" is not)."},
                         Case{"Mine", "two", "The decimal places of the field PLAYED must be a whole number (\"two\" is not)."},
                         Case{"Mine", "0.", "The decimal places of the field PLAYED must be a whole number (\"0.\" is not)."}}) {
        SCOPED_TRACE(c.decPts);
        TLadderDesignLists lists = load(id);
        // A real change to the columns, so that a save that wrote first and refused afterwards
        // would be seen in the comparison below.
        lists.Remove(1);
        lists.SetDecPts(0, c.decPts);
        // Caught by hand because the wording is checked too. ADD_FAILURE is reached only when
        // nothing was thrown.
        try {
            SaveLadderDesign(conn(), id, {c.name, "X"}, lists, "EN");
            ADD_FAILURE() << "not refused";
        } catch (const EPYCException &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(columns(id), before);
        EXPECT_EQ(templateRow(id), row);
    }
    // A negative whole number is a whole number; empty decimal places are kept empty.
    TLadderDesignLists lists = load(id);
    lists.SetDecPts(0, "-1");
    lists.SetDecPts(1, " ");
    // LadderDesignProblem gives an empty text when there is nothing to object to.
    EXPECT_TRUE(LadderDesignProblem({"Mine", ""}, lists).isEmpty());
    SaveLadderDesign(conn(), id, {"Mine", ""}, lists, "EN");
    // Blank decimal places end up as NULL, "-", and not as 0. The captions now stand in the
    // English column too, which is NULL in a fresh copy.
    EXPECT_EQ(columns(id).mid(0, 2), (QStringList{"1:1:F:0:D:P:P:-1", "2:2:F:0:D:W:W:-"}));
}

// Makes a save break off in the middle, in two ways, and checks columns, template row and layout
// against copies taken before. Earlier inserts of the same save have gone through by the time the
// trigger fires, so the old state can come back only if the whole save is undone.
TEST_F(LadderDesignTest, AFailedColumnLeavesTheTemplateAsItWas)
{
    const int id = copyOfStandard();
    {
        TLadderDesignLists lists = load(id);
        // A first regular save, so that the layout row compared later is one that a save has
        // written.
        SaveLadderDesign(conn(), id, {"Mine", "MN"}, lists, "EN");
    }
    const QStringList before = columns(id);
    const QString row = templateRow(id);
    const QString setup = setupRow(id);
    ASSERT_EQ(before.size(), 9);

    // The engine refuses the seventh column (an injected failure) ...
    exec("create exception E_NO_COLUMN 'no such column here'");
    exec("create trigger T_NO_COLUMN for LADDERSTRUCT active before insert as begin"
         " if (new.FIELD_ID = 10) then exception E_NO_COLUMN; end");
    // The name, the columns and the sort columns are all changed, so that a partial write of one
    // of them cannot go unnoticed.
    TLadderDesignLists lists = load(id);
    lists.Add(0);
    lists.AddToSort(lists.UsedIndexOf("WON"));
    EXPECT_ANY_THROW(SaveLadderDesign(conn(), id, {"Changed", "CH"}, lists, "EN"));
    EXPECT_EQ(columns(id), before);
    EXPECT_EQ(templateRow(id), row);
    EXPECT_EQ(setupRow(id), setup);
    // The trigger has to go first, otherwise it could be the cause of the next failure in place of
    // the overlong caption.
    exec("drop trigger T_NO_COLUMN");

    // ... and a caption longer than its column likewise keeps everything.
    lists = load(id);
    lists.SetCaption(2, QString(60, 'x'));
    EXPECT_ANY_THROW(SaveLadderDesign(conn(), id, {"Changed", "CH"}, lists, "EN"));
    EXPECT_EQ(columns(id), before);
    EXPECT_EQ(templateRow(id), row);

    // A template that was deleted meanwhile is said so.
    exec("delete from LADDERTYPES where LADDER_ID=?", {id});
    // The lists come from template 2 because this one has lost its LADDERTYPES row. Its
    // LADDERSTRUCT rows are still there, and the refused save must not touch them.
    EXPECT_THROW(SaveLadderDesign(conn(), id, {"Changed", "CH"}, load(2), "EN"), EPYCException);
    EXPECT_EQ(columns(id), before);
}

// Follows a design through to its effect: the sort columns saved for a template decide the
// positions after the next rebuild of a ladder that uses it.
TEST_F(LadderDesignTest, ARebuildOrdersByTheNewSort)
{
    const int id = copyOfStandard();
    addComp(1, 1, id);
    for (int t = 1; t <= 4; ++t)
        addTeam(1, t);
    addMatch(1, 1, 1, 2, 10, 5);
    addMatch(1, 1, 3, 4, 3, 1);
    // Rebuilds first and reads afterwards, so each call reflects the design saved by then. The
    // teams are returned in order of position.
    const auto order = [&] {
        stats.RebuildLadder(1, 1, -1, false);
        QStringList teams;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select TEAMID from LADDERS2 where COMPID=1 and ROUNDNO=1 order by POSN");
        for (q.open(); !q.eof(); q.next())
            teams << q.asString(0);
        return teams.join(',');
    };
    // Points, then percentage: 3 (300%), 1 (200%), 2 (50%), 4 (33%).
    EXPECT_EQ(order(), "3,1,2,4");
    // Goals against, fewest first.
    TLadderDesignLists lists = load(id);
    while (!lists.Sorts.isEmpty())
        lists.RemoveFromSort(0);
    // AddToSort returns the position that SetDirection needs. A new sort column starts as "D",
    // which would put the most goals against first.
    lists.SetDirection(lists.AddToSort(lists.UsedIndexOf("AGAINST")), 'A');
    SaveLadderDesign(conn(), id, {"Fewest against", "FA"}, lists, "EN");
    // Goals against are 1 for team 3, 3 for team 4, 5 for team 1 and 10 for team 2. Team 4 lost
    // its match and still passes team 1, so points no longer count.
    EXPECT_EQ(order(), "3,4,1,2");
}

// The arguments after the connection are the template to copy from, the sport it is offered for
// and the language. The columns are copied in full apart from the language captions, and the new
// template is unlocked.
TEST_F(LadderDesignTest, ANewTemplateCopiesTheColumnsAndIsOfferedForTheDefaultSport)
{
    const int id = NewLadderTemplate(conn(), 2, 5, "EN");
    EXPECT_GT(id, 5);
    EXPECT_EQ(templateRow(id), "New Ladder Template|New Ladder Template|New|F|CustomLadderPtrt_O.rpt");
    QStringList expected;
    for (QString c : columns(2)) {
        QStringList cells = c.split(':');
        cells[6] = "-";  // the language captions are not copied
        expected << cells.join(':');
    }
    EXPECT_EQ(columns(id), expected);
    // Only the sport passed in is recorded; sports of the source template would show up in this
    // list.
    EXPECT_EQ(scalar("select list(SPORTID) from LADDERSPORTS where LADDERID=?", {id}).toString(), "5");

    // From an empty list: no columns.
    const int empty = NewLadderTemplate(conn(), 0, 5, "EN");
    EXPECT_NE(empty, id);
    EXPECT_TRUE(columns(empty).isEmpty());
    // And the designer opens it by its key.
    EXPECT_TRUE(load(empty).Used.isEmpty());
    // The fields on offer do not depend on the template having columns, so an empty one can be
    // filled in the designer.
    EXPECT_FALSE(load(empty).Available.isEmpty());
}

// For a standard template the refusal is a return value of false, not an exception, and its
// columns, its row and its sports are still there. For a template of our own, the rows in all
// three tables must go.
TEST_F(LadderDesignTest, DeleteTakesColumnsAndSportsButNeverAStandardTemplate)
{
    const QStringList standard = columns(1);
    EXPECT_FALSE(DeleteLadderTemplate(conn(), 1));
    EXPECT_EQ(columns(1), standard);
    EXPECT_FALSE(templateRow(1).isEmpty());
    EXPECT_GT(scalar("select count(*) from LADDERSPORTS where LADDERID=1").toInt(), 0);

    const int id = copyOfStandard();
    // A second sport beside the one from the copy, so that the delete has more than one row to
    // take away.
    AddLadderSport(conn(), id, 3);
    EXPECT_TRUE(DeleteLadderTemplate(conn(), id));
    EXPECT_TRUE(templateRow(id).isEmpty());
    EXPECT_TRUE(columns(id).isEmpty());
    EXPECT_EQ(scalar("select count(*) from LADDERSPORTS where LADDERID=?", {id}).toInt(), 0);
}

// A template still used by a competition or by the ladder setup is refused
// (as a voting system in use is), and nothing of it goes.
TEST_F(LadderDesignTest, DeleteRefusesATemplateStillInUse)
{
    // Each case brings the statement that puts the template in use, the one that ends the use, and
    // a part of the expected message. The "?" takes the key of the new copy. The undo for the
    // ladder setup clears the rows of keys above 2.
    struct Case
    {
        const char *name, *use, *undo;
        const char *message;
    } cases[] = {
        {"competition", "insert into COMP (COMP_ID, NAME, LADDER_ID, RECSTATUS) values (9901, 'In use', ?, 1)",
         "delete from COMP where COMP_ID=9901", "used by 1 competition"},
        {"ladder setup", "insert into LADDERSETUP (LADDER_ID, NUMFIELDS) values (?, 0)",
         "delete from LADDERSETUP where LADDER_ID > 2", "used by the ladder setup"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int id = copyOfStandard();
        exec(c.use, {id});
        const QStringList before = columns(id);
        // Unlike a standard template, one in use is refused with an exception, whose message says
        // what still uses it.
        try {
            (void)DeleteLadderTemplate(conn(), id);
            ADD_FAILURE() << "not refused";
        } catch (const EPYCException &e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
        EXPECT_FALSE(templateRow(id).isEmpty());
        EXPECT_EQ(columns(id), before);
        // Ends the use, which shows that the use alone was the obstacle, and clears the way for
        // the next case.
        exec(c.undo);
        EXPECT_TRUE(DeleteLadderTemplate(conn(), id));  // once unused it goes
    }
}

// The copy starts out with sport 1. Adding sport 3 twice must leave a single row for it, hence
// "1,3".
TEST_F(LadderDesignTest, SportsAndAssignment)
{
    const int id = copyOfStandard();
    AddLadderSport(conn(), id, 3);
    AddLadderSport(conn(), id, 3);
    EXPECT_EQ(scalar("select list(SPORTID) from (select SPORTID from LADDERSPORTS where LADDERID=? order by 1)",
                     {id}).toString(), "1,3");
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        // An empty filter names all sports of the template. The "Where" clause passed further down
        // narrows the names to the sports it lets through.
        const QString names = LadderTemplateSports(tr, id, "EN", {});
        const QString expected = scalar("select list(NAME, ',') from (select NAME from SPORTS where ID in (1,3)"
                                        " order by 1)").toString();
        EXPECT_EQ(names, expected);
        EXPECT_EQ(LadderTemplateSports(tr, id, "EN", "Where ID=3"),
                  scalar("select NAME from SPORTS where ID=3").toString());
    }
    RemoveLadderSport(conn(), id, 1);
    EXPECT_EQ(scalar("select list(SPORTID) from LADDERSPORTS where LADDERID=?", {id}).toString(), "3");

    // The competition starts with template 2, so finding the new key afterwards proves that the
    // assignment changed it.
    addComp(7, 1, 2);
    AssignLadderTemplate(conn(), id, 7);
    EXPECT_EQ(scalar("select LADDER_ID from COMP where COMP_ID=7").toInt(), id);
}

// Covers the two queries behind the template list: the templates themselves, with or without a
// sport, and the choices offered for the sport filter.
TEST_F(LadderDesignTest, TheListFiltersBySport)
{
    const int sport = 999;  // no template is offered for it yet
    const int id = NewLadderTemplate(conn(), 2, sport, "EN");
    const auto listed = [&](bool bySport, int sport) {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, LadderTemplateListSql("EN", bySport) + " order by L.Ladder_ID");
        // The SportID parameter is bound only when the list is asked for by sport, so callers have
        // to keep the flag and the parameter in step.
        if (bySport)
            q.setParam("SportID", sport);
        QStringList ids;
        for (q.open(); !q.eof(); q.next())
            ids << q.asString("LADDER_ID");
        return ids;
    };
    // Exactly the new template, because no other one is offered for this sport.
    EXPECT_EQ(listed(true, sport), QStringList{QString::number(id)});
    EXPECT_TRUE(listed(false, 0).contains(QString::number(id)));
    EXPECT_GT(listed(false, 0).size(), listed(true, 1).size());

    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    // Without a condition the first choice is the extra entry -1, " All Sports", and the leading
    // blank belongs to the expected text. With a condition, as below, only the matching sports are
    // listed and the extra entry is gone.
    db::Query all(tr, LadderSportFilterSql("EN", {}));
    all.open();
    EXPECT_EQ(all.asInt(0), -1);
    EXPECT_EQ(all.asString(1), " All Sports");
    db::Query some(tr, LadderSportFilterSql("EN", "where ID in (1,3)"));
    QStringList ids;
    for (some.open(); !some.eof(); some.next())
        ids << some.asString(0);
    EXPECT_EQ(ids, (QStringList{"1", "3"}));
}

// A template name may hold "/" or "\", which would be taken for folders in a file name, so both
// turn into a blank before ".cfg" is added.
TEST(LadderDefinitionFileName, SlashesBecomeBlanks)
{
    EXPECT_EQ(ProposedLadderDefinitionFileName("A/B"), "A B.cfg");
    EXPECT_EQ(ProposedLadderDefinitionFileName("A\\B/C"), "A B C.cfg");
    EXPECT_EQ(ProposedLadderDefinitionFileName("Plain"), "Plain.cfg");
}

// Compares the exported file character by character, then covers the question before an existing
// file is replaced, a template without columns and a key that does not exist.
TEST_F(LadderDesignTest, ExportWritesTheDefinition)
{
    exec("insert into LADDERTYPES (LADDER_ID, DESCRIPTION, DESCRIPTION_EN, ABBREVIATION, LOCKED) values"
         " (90, 'St Mary''s', 'St Mary''s', 'SM', 'F')");
    // Entered out of order on purpose, field 12 before field 1 here and sport 4 before sport 2
    // further down, so that the file shows its own sorting: columns by field order, sports by
    // number.
    exec("insert into LADDERSTRUCT (LADDER_ID, FIELD_ID, FIELD_ORDER, SORT_FIELD, SORT_ORDER, SORT_DIRECTION,"
         " DISPLAY, DISPLAY_EN, DECPTS) values (90, 12, 2, 'T', 1, 'D', 'Pts', null, 0)");
    exec("insert into LADDERSTRUCT (LADDER_ID, FIELD_ID, FIELD_ORDER, SORT_FIELD, SORT_ORDER, SORT_DIRECTION,"
         " DISPLAY, DISPLAY_EN, DECPTS) values (90, 1, 1, 'F', 0, 'D', 'Mary''s P', 'P', null)");
    exec("insert into LADDERSPORTS (LADDERID, SPORTID) values (90, 4)");
    exec("insert into LADDERSPORTS (LADDERID, SPORTID) values (90, 2)");
    test::TempDir dir;
    const QString file = dir.filePath("St Mary's.cfg");
    ui::ScriptedDialogs dialogs;
    // Puts the scripted dialogs in place of real ones, so questions are answered by the test and
    // recorded in asked().
    ui::ScopedDialogs use(dialogs);
    ASSERT_TRUE(reports::ExportLadderDefinition(conn(), 90, file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text conversion, so the "\r\n" endings are compared as written.
    // Quotes are doubled inside the field rows but not in the description, a NULL leaves nothing
    // between its commas, and both lists are preceded by their count. The rows begin with the
    // field number although the heading names Ladder_ID first.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "###Ladder_Start###\r\n"
              "[Description]\r\nSt Mary's\r\n"
              "[Description_EN]\r\nSt Mary's\r\n"
              "[Description_FR]\r\n\r\n"
              "[Description_ES]\r\n\r\n"
              "[Abbreviation]\r\nSM\r\n"
              "[FieldHeaders]\r\n(Ladder_ID,Field_ID,Sort_Field,Sort_Order,Field_Order,Sort_Direction,Display,"
              "Display_EN,Display_FR,Display_ES,Decpts)\r\n"
              "[Fields]\r\n2\r\n"
              "1,'F',0,1,'D','Mary''s P','P',,,\r\n"
              "12,'T',1,2,'D','Pts',,,,0\r\n"
              "[LadderSports]\r\n2\r\n2\r\n4\r\n"
              "###Ladder_End###\r\n\r\n");
    // Closed so that the next export is free to replace the file and the same QFile can be opened
    // again.
    f.close();

    // Declining to replace leaves the file as it was.
    exec("update LADDERTYPES set ABBREVIATION='XX' where LADDER_ID=90");
    // Prepares the answer for a question containing "already exists"; it has to be set before the
    // export that asks it.
    dialogs.answer(ui::Button::No, "already exists");
    EXPECT_FALSE(reports::ExportLadderDefinition(conn(), 90, file));
    EXPECT_EQ(dialogs.asked().last().text, "Ladder definition file has not been replaced.");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The abbreviation was changed to XX just before, so finding it here would mean the file had
    // been written after all.
    EXPECT_FALSE(f.readAll().contains("XX"));
    f.close();

    // A template without columns keeps its name; a missing one is not written.
    exec("delete from LADDERSTRUCT where LADDER_ID=90");
    dialogs.answer(ui::Button::Yes, "already exists");
    ASSERT_TRUE(reports::ExportLadderDefinition(conn(), 90, file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("[Description]\r\nSt Mary's\r\n"));
    // A count of 0 is followed at once by the next section, with no field rows between them.
    EXPECT_TRUE(text.contains("[Fields]\r\n0\r\n[LadderSports]"));
    // An unknown template makes the export return false, and no empty file may be left behind.
    EXPECT_FALSE(reports::ExportLadderDefinition(conn(), 999, dir.filePath("none.cfg")));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.cfg")));
}

} // namespace
} // namespace pennant::testing
