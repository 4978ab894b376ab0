/*
 * Runs the member import against a scratch database and checks what it leaves in the tables, in
 * the log file and in the returned outcome. Sheet rows are built by memberRow() and go through
 * either importOne(), which commits a single row, or run(), which takes a whole sheet with log,
 * cancel and pick hooks. Both read the fixture's fields, settings and pick at the moment of the
 * call, so a test changes these first. Questions to the user are answered from a script that must
 * be queued before the import starts. The last tests carry imported members on into seasons,
 * registration and a match line-up.
 */
#include "MemberFixture.h"
#include "TestSql.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "import/MemberImport.h"
#include "organisation/SeasonAdministration.h"
#include "core/UserRights.h"
#include "ladders/StatsModule.h"
#include "results/PlayerRegistration.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/RegisterPlayerForm2.h"
#include "platform/db/Query.h"
#include "platform/db/UpperCase.h"

#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QTemporaryDir>

namespace pennant::testing {

namespace {

// A data row of the member fields: first name, surname, date of birth and
// the cells given by field number.
QStringList memberRow(const QString &first, const QString &surname, const QString &birth = {},
                      const QMap<int, QString> &more = {})
{
    // There are 26 cells because the fixture appends fields 25 and 26 to the loaded list. Field
    // numbers count from 1 and cells from 0, so club, field 18, sits in cells[17].
    QStringList cells(26);
    cells[0] = first;
    cells[2] = surname;
    cells[6] = birth;
    // This runs after the three fixed cells are set, so an entry for field 1, 3 or 7 would replace
    // the argument. Keys have to lie between 1 and 26, as nothing checks them before indexing.
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        cells[it.key() - 1] = it.value();
    return cells;
}

constexpr int kFinancial = 22; // Is_Active, a 'T'/'F' column
constexpr int kClub = 18;
constexpr int kSuburb = 10;
constexpr int kHeight = 25;    // added by the test: a double column
constexpr int kCountry = 26;   // added by the test: an integer column

} // namespace

// Gives each test its own database, log directory and dialog script, with season 901 and clubs 12
// and 13 present. The default settings use season 901 and the user "tester"; the rest of the
// settings keep their initial values until a test changes them.
class MemberImportTest : public ::testing::Test {
protected:
    MemberImportTest() : saved_(Globals()), database(useSchemaTemplate()), useDialogs(dialogs)
    {
        // The default locale belongs to the whole process. Fixing it to C keeps number and date
        // text the same on each machine, and the destructor sets the system locale again.
        QLocale::setDefault(QLocale::c());
        module.MainFIBDatabase.open(database.params());
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (901, '2031', 1)");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (12, 'Kew Hawks', 1)");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (13, 'Ryde Rovers', 1)");
        db::Transaction tr(conn());
        fields = LoadImportFields(tr, 1, QStringLiteral("EN"));
        // The two extra fields must be appended in this order: a field's place in the list is its
        // number less one, and the cells of memberRow() follow the same rule.
        fields.append({kHeight, "Height", "Height", {}, {}});
        fields.append({kCountry, "Country ID", "CountryID", {}, {}});
        settings.DefaultSeason = 901;
        settings.UserId = QStringLiteral("tester");
    }
    ~MemberImportTest() override
    {
        // The destructor body runs before the members are destroyed, so saved_ still holds the
        // state copied ahead of the other members' construction.
        Globals() = saved_;
        QLocale::setDefault(QLocale::system());
    }

    db::Connection &conn() { return module.MainFIBDatabase; }
    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }
    // Turns NULL into the visible text "<null>", so that an expectation can tell a missing value
    // from an empty string.
    QString text(const QString &sql, const QVariantList &params = {})
    {
        const QVariant v = scalar(sql, params);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    // Also used to read single ids. A NULL or non-numeric value becomes 0, which is why tests
    // check an id with ASSERT_GT(id, 0) before they rely on it.
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }

    void addMember(int id, const QString &first, const QString &surname, const QDate &birth = {}, int recStatus = 1)
    {
        // Suburb, height and country get fixed values so that a later update can show whether it
        // kept them or overwrote them. For recStatus, the tests use 1 for active, 0 for archived
        // and -1 for deleted.
        exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, DATE_OF_BIRTH, RECSTATUS, SUBURB, HEIGHT, COUNTRYID)"
             " values (?, ?, ?, ?, ?, 'Kew', 1.8, 7)",
             {id, first, surname, birth, recStatus});
    }

    // One row in a transaction of its own, committed.
    MemberRowResult importOne(const QStringList &cells, int row = 1)
    {
        // Each call makes a new importer, so nothing is remembered from one call to the next
        // except what is in the database. Tests of what a single run remembers have to use run().
        // If importRow() throws, the commit is not reached.
        db::Transaction tr(conn());
        MemberImporter importer(tr, fields, settings);
        importer.setPickMember(pick);
        const MemberRowResult result = importer.importRow(tr, row, cells);
        tr.commit();
        return result;
    }

    // The cancel hook is optional and is moved into the hooks. Repeated calls within a test name
    // the same log file, because logDir belongs to the fixture.
    MemberImportOutcome run(const office::SheetRows &rows, std::function<bool()> cancelled = {})
    {
        MemberImportHooks hooks;
        hooks.LogFile = logDir.filePath("MemberImportLog.txt");
        hooks.Cancelled = std::move(cancelled);
        hooks.PickMember = pick;
        return RunMemberImport(conn(), "/data/members.csv", rows, fields, settings, hooks);
    }
    // An unreadable or absent log gives an empty string. A check that some text is not in the log
    // would then pass by itself, so it needs a positive check beside it.
    QString log()
    {
        QFile f(logDir.filePath("MemberImportLog.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Members are built in this order and destroyed in reverse. saved_ comes first to copy the
    // globals before the rest is built, and the module with its connection goes before the
    // database it has open.
    TGlobalState saved_;
    test::TestDatabase database;
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    // Is constructed from dialogs and so has to be declared after it.
    ui::ScopedDialogs useDialogs;
    QTemporaryDir logDir;
    QList<ImportField> fields;
    MemberImportSettings settings;
    // A test that expects the list of several matches sets this before importing; importOne() and
    // run() pass on whatever it holds at that time.
    PickMatchingMember pick;
};

TEST_F(MemberImportTest, NewMembersWithClubsLookupsAndFlags)
{
    const office::SheetRows rows = {
        memberRow("Ann", "Lee", "05/03/1990", {{kFinancial, "yes"}, {kClub, "12"}, {kSuburb, "Kew"}}),
        memberRow("Bob", "Hart", "", {{kFinancial, "X"}, {kClub, "Lions"}}),
        memberRow("Cat", "Ng", "", {{kClub, ""}}),
        memberRow("", "Nobody"),
    };
    // Without a default club the row with the empty club cell would have nothing to fall back on.
    // Club 13 differs from the 12 that Ann's row names, so the two sources can't be confused.
    settings.DefaultClub = 13;
    const MemberImportOutcome outcome = run(rows);
    EXPECT_FALSE(outcome.Failed) << outcome.Error.toStdString();
    // The message counts the rows gone through, so the nameless fourth row is included although it
    // adds no member.
    EXPECT_EQ(outcome.Message, "Import of 4 members successfully completed.");

    const int ann = count("select PLAYER_ID from PLAYRAW where FIRST_NAME='Ann'");
    const int bob = count("select PLAYER_ID from PLAYRAW where FIRST_NAME='Bob'");
    const int cat = count("select PLAYER_ID from PLAYRAW where FIRST_NAME='Cat'");
    ASSERT_GT(ann, 0);
    // The cell 05/03/1990 is read day first, giving 5 March.
    EXPECT_EQ(text("select DATE_OF_BIRTH from PLAYRAW where PLAYER_ID=?", {ann}), "1990-03-05");
    EXPECT_EQ(text("select IS_ACTIVE from PLAYRAW where PLAYER_ID=?", {ann}), "T");
    // "yes" became T for Ann, while Bob's "X" is not taken as a yes and becomes F.
    EXPECT_EQ(text("select IS_ACTIVE from PLAYRAW where PLAYER_ID=?", {bob}), "F");
    // Club 12 by its key; "Lions" added as a new club; an empty cell takes the default club,
    // without the member row's own club.
    EXPECT_EQ(text("select CLUB_ID from PLAYRAW where PLAYER_ID=?", {ann}), "12");
    const int lions = count("select CLUB_ID from CLUBS where NAME='Lions'");
    ASSERT_GT(lions, 0);
    EXPECT_EQ(count("select CLUB_ID from PLAYRAW where PLAYER_ID=?", {bob}), lions);
    EXPECT_EQ(text("select CLUB_ID from PLAYRAW where PLAYER_ID=?", {cat}), "<null>");
    EXPECT_EQ(count("select CLUB_ID from MEMBERCLUBS where PLAYER_ID=? and RECSTATUS=1", {cat}), 13);
    // The season comes from settings.DefaultSeason and the club from the row's own cell.
    EXPECT_EQ(count("select count(*) from MEMBERSEASONS where PLAYER_ID=? and CLUB_ID=12 and SEASON_ID=901", {ann}), 1);
    // Every new member has details, defaults and an action row 5; the nameless row none.
    for (int id : {ann, bob, cat}) {
        // Four columns are compared as one text: mailing list T, life member F, status 1, upload
        // T. In SQL a NULL in one of them makes the whole text NULL, so a column left unset fails
        // the check too.
        EXPECT_EQ(text("select MAILINGLIST || LIFEMEMBER || RECSTATUS || UPLOADTOWEB from PLAYRAW where PLAYER_ID=?", {id}), "TF1T");
        EXPECT_EQ(text("select PLAYER_ACTIVE || JUNIOR || CAREER_GAMES from PLAYERDETAILS where PLAYER_ID=?", {id}), "FF0");
        EXPECT_EQ(text("select ACTION_ || LOGON from MEMACTIONS where PLAYER_ID=?", {id}), "5tester");
    }
    EXPECT_EQ(count("select count(*) from PLAYRAW where SURNAME='Nobody'"), 0);
    const QString logText = log();
    EXPECT_TRUE(logText.startsWith("Import of /data/members.csv started on ")) << logText.toStdString();
    EXPECT_TRUE(logText.contains(QStringLiteral("Record 1 Ann Lee added. New member id was %1.").arg(ann)));
    // The two spaces are the empty first name between its separators.
    EXPECT_TRUE(logText.contains("Record 4  Nobody rejected. Must have both surname and first name data."));
    EXPECT_TRUE(logText.contains("Import of file /data/members.csv finished at "));
}

// One run holds what it added: a look-up value added by one row is the same
// key for the rows after it (whatever their case), a member added earlier in
// the file is the one a later row of the same name and birth date updates, and
// the action log's ids, taken once for the run, continue above the table's
// highest key when the counter lags behind.
TEST_F(MemberImportTest, OneRunBuildsOnWhatItAdded)
{
    addMember(1, "Old", "Timer");
    // The id 7000 is written directly and does not advance the counter, which leaves the counter
    // behind the table as the test needs.
    exec("insert into MEMACTIONS (ACTION_ID, PLAYER_ID, ACTION_) values (7000, 1, 5)");
    const office::SheetRows rows = {
        memberRow("Ann", "Lee", "05/03/1990", {{kClub, "Lions"}}),
        memberRow("Bob", "Hart", "", {{kClub, "LIONS"}}),
        memberRow("ann", "lee", "05/03/1990", {{kClub, "12"}, {kSuburb, "Ryde"}}),
        memberRow("Cat", "Ng", "", {{kClub, "lions"}}),
    };
    const MemberImportOutcome outcome = run(rows);
    ASSERT_FALSE(outcome.Failed) << outcome.Error.toStdString();
    EXPECT_EQ(outcome.Imported, 4);
    EXPECT_EQ(count("select count(*) from CLUBS where upper(NAME)='LIONS'"), 1);
    const int lions = count("select CLUB_ID from CLUBS where upper(NAME)='LIONS'");
    // Ann's first row put her in Lions and the third row moved her to club 12, so Bob and Cat are
    // the two left.
    EXPECT_EQ(count("select count(*) from PLAYRAW where CLUB_ID=?", {lions}), 2);
    EXPECT_EQ(count("select count(*) from PLAYRAW where upper(FIRST_NAME)='ANN'"), 1);
    const int ann = count("select PLAYER_ID from PLAYRAW where upper(FIRST_NAME)='ANN'");
    EXPECT_EQ(text("select CLUB_ID || SUBURB from PLAYRAW where PLAYER_ID=?", {ann}), "12Ryde");
    // The inner select sorts by action id, so the text reads in the order of events: 5 when Ann
    // was added, then 6 when the later row updated her.
    EXPECT_EQ(text("select list(ACTION_, '') from (select ACTION_ from MEMACTIONS where PLAYER_ID=? order by ACTION_ID)",
                   {ann}), "56");
    // Four rows give four different ids above 7000. With the row inserted by the test, the table
    // holds five.
    EXPECT_EQ(count("select count(distinct ACTION_ID) from MEMACTIONS where ACTION_ID > 7000"), 4);
    EXPECT_EQ(count("select count(*) from MEMACTIONS"), 5);
}

TEST_F(MemberImportTest, DuplicateDecisions)
{
    // Option1 to Option3 stand for the first, second and third entries of the question: update,
    // add, reject. None means that no question may be asked at all.
    enum Answer { None, Option1, Option2, Option3, Cancel };
    struct Case {
        const char *name;
        bool birth;  // the file gives the date of birth
        int matches; // members of that name (and date) already there
        Answer answer;
        int pickId;  // what the pick list answers (0: cancelled)
        const char *expected; // "added", "updated <id>", "duplicate"
    } cases[] = {
        {"birth, no match", true, 0, None, 0, "added"},
        {"birth, one match", true, 1, None, 0, "updated 501"},
        {"birth, two matches: the first", true, 2, None, 0, "updated 501"},
        {"no birth, no match", false, 0, None, 0, "added"},
        {"one match, update", false, 1, Option1, 0, "updated 501"},
        {"one match, add", false, 1, Option2, 0, "added"},
        {"one match, reject", false, 1, Option3, 0, "duplicate"},
        {"one match, cancel", false, 1, Cancel, 0, "duplicate"},
        {"two matches, pick the second", false, 2, Option1, 502, "updated 502"},
        {"two matches, pick cancelled", false, 2, Option1, 0, "duplicate"},
        {"two matches, pick one not matching", false, 2, Option1, 999, "updated 501"},
        {"two matches, add", false, 2, Option2, 0, "added"},
        {"two matches, reject", false, 2, Option3, 0, "duplicate"},
        {"two matches, cancel", false, 2, Cancel, 0, "duplicate"},
    };
    for (const Case &c : cases) {
        // Each case starts with its own set of members; what the case before did to 501 and 502
        // must not carry over.
        exec("delete from PLAYRAW where PLAYER_ID in (501, 502, 503)");
        if (c.matches >= 1)
            addMember(501, "Jo", "Smith", QDate(1990, 1, 2));
        if (c.matches >= 2)
            addMember(502, "JO", "smith", QDate(1990, 1, 2));
        addMember(503, "Jo", "Smith", QDate(1990, 1, 2), -1); // deleted: never matched
        // Forgets the questions of the case before, so that asked() further down holds only this
        // case's.
        dialogs.clear();
        switch (c.answer) {
        case Option1: dialogs.answerChoice(0); break;
        case Option2: dialogs.answerChoice(1); break;
        case Option3: dialogs.answerChoice(2); break;
        case Cancel: dialogs.answerCancel(); break;
        case None: break;
        }
        QVariantList pickParams;
        // The callback refers to the loop's own variables, so it is set anew in each round before
        // the import can call it.
        pick = [&](db::Transaction &, const QString &, const QVariantList &params) {
            pickParams = params;
            return c.pickId;
        };
        // Is taken after the members of the case are in place, so the difference afterwards is the
        // import's own doing.
        const int before = count("select count(*) from PLAYRAW");
        // The spaces around "jo" are deliberate. The search has to trim and upper-case the name to
        // find "Jo", yet the log line and the stored name keep it as typed.
        const MemberRowResult r = importOne(memberRow(" jo ", "Smith", c.birth ? "02/01/1990" : ""));
        QString got;
        switch (r.Outcome) {
        case MemberRowOutcome::Added: got = "added"; break;
        case MemberRowOutcome::Updated: got = QStringLiteral("updated %1").arg(r.PlayerId); break;
        case MemberRowOutcome::Duplicate: got = "duplicate"; break;
        case MemberRowOutcome::MissingName: got = "missing"; break;
        }
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(count("select count(*) from PLAYRAW"), before + (got == "added" ? 1 : 0)) << c.name;
        // A queued answer that nobody asked for would still be pending, so this catches a question
        // that was skipped.
        EXPECT_EQ(dialogs.pending(), 0) << c.name;
        if (c.answer != None) {
            ASSERT_EQ(dialogs.asked().size(), 1) << c.name;
            EXPECT_EQ(dialogs.asked().at(0).text, "Select an option for importing JO SMITH") << c.name;
            EXPECT_EQ(dialogs.asked().at(0).items.value(0), c.matches == 1 ? "Update existing member #501"
                                                                          : "Update one of the 2 matching members")
                << c.name;
        } else {
            EXPECT_TRUE(dialogs.asked().isEmpty()) << c.name;
        }
        // The list is consulted in just these cases, and it must be given the trimmed, upper-cased
        // names rather than the cells.
        if (c.matches == 2 && c.answer == Option1) {
            EXPECT_EQ(pickParams, (QVariantList{"JO", "SMITH"})) << c.name;
        }
        if (got == "duplicate") {
            EXPECT_TRUE(r.LogLine.endsWith("Record 1  jo  Smith rejected as a duplicate member.")) << r.LogLine.toStdString();
        }
        // Ids 501 and 502 are used again in the next round, so the rows that hang on them have to
        // go as well.
        exec("delete from MEMACTIONS");
        exec("delete from MEMBERSEASONS");
        exec("delete from MEMBERCLUBS");
        exec("delete from PLAYERDETAILS");
        // An added member has an id not known beforehand and is found by the name as typed. Left
        // behind, it would count as a further match in the next case.
        exec("delete from PLAYRAW where FIRST_NAME=' jo '");
    }
}

// A second run of the same file finds every member of the first, whatever
// letters the names hold: the names are matched in the database's own upper
// case (ß stays ß, ı and i both become I, ligatures stay one letter).
TEST_F(MemberImportTest, ReimportingAFileFindsNamesWithAnyLetters)
{
    // The last pair uses both spellings on purpose: ß does not become SS, so "Straße" and
    // "STRASSE" are different words to the search.
    const char *names[][2] = {{"Jürgen", "Großmann"}, {"Işıl", "Yılmaz"}, {"İnci", "Öztürk"}, {"ﬁona", "Duﬀy"},
                              {"ÉLODIE", "Lefèvre"},  {"Æsa", "Ærøskøbing"}, {"Straße", "STRASSE"}};
    office::SheetRows rows;
    for (const auto &n : names)
        rows << memberRow(QString::fromUtf8(n[0]), QString::fromUtf8(n[1]), "05/03/1990");
    const int before = count("select count(*) from PLAYRAW");
    ASSERT_FALSE(run(rows).Failed);
    const int members = count("select count(*) from PLAYRAW");
    // All seven names have to come in as separate members first, or the later comparison with this
    // count would prove nothing.
    ASSERT_EQ(members, before + int(std::size(names)));
    // Again, and once more with the names in capitals.
    ASSERT_FALSE(run(rows).Failed);
    // The capitals come from db::upperCase because QString::toUpper would turn ß into SS, which is
    // another name to the database. The birth date stays in each row, so a match is settled
    // without a dialog.
    office::SheetRows otherCase;
    for (const auto &n : names)
        otherCase << memberRow(db::upperCase(QString::fromUtf8(n[0])), db::upperCase(QString::fromUtf8(n[1])), "05/03/1990");
    const MemberImportOutcome again = run(otherCase);
    ASSERT_FALSE(again.Failed) << again.Error.toStdString();
    // Imported counts updated members too, so it is 7 here while the number of members in the
    // table stays the same.
    EXPECT_EQ(again.Imported, int(std::size(names)));
    EXPECT_EQ(count("select count(*) from PLAYRAW"), members);
}

// The pick among several members of one name lists those the run added
// before: it reads in the run's transaction.
TEST_F(MemberImportTest, ThePickListsMembersAddedEarlierInTheRun)
{
    addMember(501, "Jo", "Smith");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (501, 12, 1)");
    const int before = count("select count(*) from PLAYRAW");
    dialogs.answerChoice(1); // the first row: "Add as a new member"
    dialogs.answerChoice(0); // the second: "Update one of the 2 matching members"
    QList<int> listed;
    // Runs the statement it was handed in the transaction it was handed, takes column 0 as the
    // member id and answers the second one. With fewer than two rows value(1) gives 0, which
    // counts as cancelling the pick.
    pick = [&](db::Transaction &tr, const QString &sql, const QVariantList &params) {
        db::Query q(tr, sql);
        q.setParams(params);
        for (q.open(); !q.eof(); q.next())
            listed << q.asInt(0);
        return listed.value(1);
    };
    const MemberImportOutcome outcome =
        run({memberRow("Jo", "Smith", "", {{kSuburb, "Kew"}}), memberRow("jo", "SMITH", "", {{kSuburb, "Ryde"}})});
    ASSERT_FALSE(outcome.Failed) << outcome.Error.toStdString();
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked().at(1).items.value(0), "Update one of the 2 matching members");
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.at(0), 501);
    const int added = listed.at(1); // the member the first row added, updated by the second
    EXPECT_NE(added, 501);
    // Both members had the suburb Kew before the second row, so Ryde shows which of them that row
    // was written to.
    EXPECT_EQ(text("select SUBURB from PLAYRAW where PLAYER_ID=?", {added}), "Ryde");
    EXPECT_EQ(text("select SUBURB from PLAYRAW where PLAYER_ID=501"), "Kew");
    EXPECT_EQ(count("select count(*) from PLAYRAW"), before + 1);
}

TEST_F(MemberImportTest, DefaultStatusOnNewAndExistingMembers)
{
    struct Case {
        int status;
        const char *newFlags;      // PLAYER COACH UMPIRE MISC OFFICIAL NONPLAYING VOLUNTEER MAI
        const char *existingFlags; // the same after an update of a member with defaults
        int umpireRows, coachRows; // rows made sure of for the existing member
    } cases[] = {
        {-1, "FFFFFFF-", "TFFFFFF-", 0, 0},
        {0, "TFFFFFFP", "TFFFFFF-", 0, 0},
        {1, "FFTFFFFU", "TFTFFFF-", 1, 0},
        {2, "FTFFFFFC", "TTFFFFF-", 0, 1},
        {3, "FFFFTFFO", "TFFFTFF-", 0, 0},
        {4, "FFFTFFFM", "TFFTFFF-", 0, 0},
        {5, "FFFFFFTV", "TFFFFTF-", 0, 0},
    };
    // An empty or NULL MAI is shown as a dash. This keeps the text at eight places and stops a
    // NULL from wiping out the whole concatenation.
    const QString flags = "select PLAYER||COACH||UMPIRE||MISC||OFFICIAL||NONPLAYING||VOLUNTEER||coalesce(nullif(MAI,''),'-')"
                          " from PLAYRAW where PLAYER_ID=?";
    for (const Case &c : cases) {
        settings.DefaultStatus = c.status;
        // The statuses start at -1, so adding 1 gives Member0 to Member6, a separate name for each
        // case that no earlier case can match.
        const MemberRowResult added = importOne(memberRow("New", QStringLiteral("Member%1").arg(c.status + 1)));
        ASSERT_EQ(added.Outcome, MemberRowOutcome::Added);
        EXPECT_EQ(text(flags, {added.PlayerId}), c.newFlags) << c.status;
        EXPECT_EQ(text("select PLAYER_ACTIVE||OFF_SEASON_ACTIVE from PLAYERDETAILS where PLAYER_ID=?", {added.PlayerId}),
                  c.status == 0 ? "TT" : "FF")
            << c.status;
        // A new member has no row in COACHDETAILS whatever the status, coach included. The
        // coachRows of the table apply to the existing member below.
        EXPECT_EQ(count("select count(*) from COACHDETAILS where PLAYER_ID=?", {added.PlayerId}), 0) << c.status;

        // Gives ids 599 to 605. The member's birth date is in the row imported next, so the update
        // needs no answer from a dialog.
        const int id = 600 + c.status;
        addMember(id, "Old", QStringLiteral("Member%1").arg(c.status + 1), QDate(1980, 1, 1));
        const MemberRowResult updated = importOne(memberRow("Old", QStringLiteral("Member%1").arg(c.status + 1), "1980-01-01"));
        ASSERT_EQ(updated.Outcome, MemberRowOutcome::Updated);
        EXPECT_EQ(text(flags, {id}), c.existingFlags) << c.status;
        EXPECT_EQ(count("select count(*) from UMPIREDETAILS where UMPIREID=?", {id}), c.umpireRows) << c.status;
        EXPECT_EQ(count("select count(*) from COACHDETAILS where PLAYER_ID=?", {id}), c.coachRows) << c.status;
        // Action 6 marks an update, where a newly added member gets 5.
        EXPECT_EQ(text("select ACTION_ from MEMACTIONS where PLAYER_ID=?", {id}), "6") << c.status;
    }
}

TEST_F(MemberImportTest, UpdateKeepsWhatEmptyCellsDoNotSay)
{
    addMember(700, "Ann", "Lee", QDate(1990, 3, 5), 0); // archived
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (700, 12, 1)");
    // Club 13 is the default while the member belongs to 12, so a default wrongly applied to an
    // existing member would show.
    settings.DefaultClub = 13;
    const MemberRowResult r = importOne(memberRow("Ann", "Lee", "1990-03-05", {{kSuburb, ""}, {kHeight, ""}, {kCountry, ""}}));
    ASSERT_EQ(r.Outcome, MemberRowOutcome::Updated);
    // The cast gives the double column a fixed form, so 1.8 reads "1.80". The closing 0 says that
    // the member is still archived.
    EXPECT_EQ(text("select SUBURB||'/'||cast(HEIGHT as numeric(5,2))||'/'||COUNTRYID||'/'||RECSTATUS from PLAYRAW"
                   " where PLAYER_ID=700"),
              "Kew/1.80/7/0");
    // The club stays without "Change club for Existing Members".
    EXPECT_EQ(count("select CLUB_ID from MEMBERCLUBS where PLAYER_ID=700 and RECSTATUS=1"), 12);

    // With both settings on, the same member is brought back from status 0 to 1 and moved to the
    // default club 13, though the row names no club.
    settings.ActivateMembers = true;
    settings.ChangeClubOfExisting = true;
    EXPECT_EQ(importOne(memberRow("Ann", "Lee", "1990-03-05", {{kHeight, "1.65"}, {kCountry, "9"}})).Outcome,
              MemberRowOutcome::Updated);
    EXPECT_EQ(text("select cast(HEIGHT as numeric(5,2))||'/'||COUNTRYID||'/'||RECSTATUS from PLAYRAW where PLAYER_ID=700"),
              "1.65/9/1");
    EXPECT_EQ(count("select CLUB_ID from MEMBERCLUBS where PLAYER_ID=700 and RECSTATUS=1"), 13);
}

TEST_F(MemberImportTest, FailingRowLeavesNothingAndStopsTheRun)
{
    exec("create exception TEST_FAILURE 'injected failure'");
    // The trigger fires when the details row is inserted and looks for Dan in PLAYRAW. It can
    // therefore fail only after the member row has been written, which leaves part of a row to be
    // undone.
    exec("create trigger TEST_FAIL_DAN for PLAYERDETAILS active before insert position 99 as "
         "begin if (exists(select 1 from PLAYRAW where PLAYER_ID=new.PLAYER_ID and FIRST_NAME='Dan')) "
         "then exception TEST_FAILURE; end");
    const office::SheetRows rows = {memberRow("Ann", "Lee"), memberRow("Bob", "Hart"), memberRow("Cat", "Ng"),
                                    memberRow("Dan", "Fox", "", {{kClub, "Sharks"}}), memberRow("Eve", "Ray")};
    const MemberImportOutcome outcome = run(rows);
    EXPECT_TRUE(outcome.Failed);
    // The failing row is counted in LastRow and in the message, so both say 4 although three
    // members are kept.
    EXPECT_EQ(outcome.LastRow, 4);
    EXPECT_TRUE(outcome.Message.startsWith("Import failed after 4 members.\nThe error message was ")) << outcome.Message.toStdString();
    EXPECT_TRUE(outcome.Message.contains("injected failure"));
    EXPECT_EQ(count("select count(*) from PLAYRAW where FIRST_NAME in ('Ann','Bob','Cat')"), 3);
    EXPECT_EQ(count("select count(*) from PLAYRAW where FIRST_NAME in ('Dan','Eve')"), 0);
    // The club that Dan's row would have brought in must vanish with the row, not just the member.
    EXPECT_EQ(count("select count(*) from CLUBS where NAME='Sharks'"), 0);
    // Ann, Bob and Cat have one action each; neither Dan nor Eve, whose row is not reached, leaves
    // one.
    EXPECT_EQ(count("select count(*) from MEMACTIONS"), 3);
    EXPECT_EQ(count("select count(*) from MEMBERCLUBS m join PLAYRAW p on p.PLAYER_ID=m.PLAYER_ID where p.FIRST_NAME='Dan'"), 0);
    EXPECT_TRUE(log().contains("Record 4 Dan Fox failed to import. The message was ")) << log().toStdString();
}

TEST_F(MemberImportTest, CancelledBetweenRows)
{
    int asked = 0;
    // The hook is asked before a row is taken: the first two calls answer false and the third
    // true, so Ann and Bob are in and Cat is not. What was imported before the cancel is kept.
    const MemberImportOutcome outcome =
        run({memberRow("Ann", "Lee"), memberRow("Bob", "Hart"), memberRow("Cat", "Ng")}, [&] { return ++asked > 2; });
    EXPECT_TRUE(outcome.Cancelled);
    EXPECT_EQ(outcome.Message, "Import cancelled after 2 members.");
    EXPECT_EQ(count("select count(*) from PLAYRAW where FIRST_NAME in ('Ann','Bob','Cat')"), 2);
}

TEST_F(MemberImportTest, FieldListRefusedBeforeTheFirstRow)
{
    struct Case { const char *name; ImportField field; const char *words; };
    // In the last case the look-up is valid and has its parameter, so the refusal can come only
    // from the insert, which names a table that does not exist.
    const Case cases[] = {
        {"not a member column", {25, "Shoe", "ShoeSize", {}, {}}, "is not a member column"},
        {"look-up without the cell", {25, "Club", "Club_ID", "Select Club_ID from Clubs", {}}, "one parameter"},
        {"look-up that is no select", {25, "Club", "Club_ID", "delete from Clubs where Name=?", {}}, "one parameter"},
        {"insert that cannot run", {25, "Club", "Club_ID", "Select Club_ID from Clubs where Name=?", "Insert into Nowhere values (?)"},
         "cannot be run"},
    };
    for (const Case &c : cases) {
        // Keeps the 24 loaded fields and drops the two the fixture added, so the faulty field
        // becomes number 25, the number the message has to name.
        QList<ImportField> bad = fields.mid(0, 24);
        bad.append(c.field);
        db::Transaction tr(conn());
        try {
            // The constructor itself has to throw, since no row is ever handed to the importer. An
            // exception of another type is not caught here and fails the test.
            MemberImporter importer(tr, bad, settings);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EPYCException &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.words)) << c.name << ": " << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("The import field 25 ")) << e.what();
        }
    }
}

// Two-digit years of birth dates in a file are read as typed birth dates
// are: never in the future. Other date columns keep the plain rule.
TEST_F(MemberImportTest, TwoDigitBirthYearsAreNeverInTheFuture)
{
    const MemberRowResult added = importOne(memberRow("Ann", "Lee", "05/03/70"));
    ASSERT_EQ(added.Outcome, MemberRowOutcome::Added);
    EXPECT_EQ(scalar("select DATE_OF_BIRTH from PLAYRAW where PLAYER_ID=?", {added.PlayerId}).toDate(),
              QDate(1970, 3, 5));
    // The same row again finds her by that date and updates her.
    const MemberRowResult again = importOne(memberRow("Ann", "Lee", "5/3/70"), 2);
    EXPECT_EQ(again.Outcome, MemberRowOutcome::Updated);
    EXPECT_EQ(again.PlayerId, added.PlayerId);
}

} // namespace pennant::testing

namespace pennant::testing {

TEST_F(MemberImportTest, FieldListInTheInterfaceLanguage)
{
    // Import type 9 keeps these rows apart from the type 1 list that the fixture loads. Field 2 is
    // inserted before field 1, so the order of the result has to come from FIELDNO.
    exec("insert into IMPORTFIELDS (IMPORTTYPE, FIELDNO, FLDNAME, DISPLAYNAME, DISPLAYNAME_FR, LOOKUPFORMULA, INSERTFORMULA)"
         " values (9, 2, 'EthnicityID', 'Ethnicity', 'Origine',"
         " 'Select UniqueID from Codes where CodeType=5 and Upper(Name)=?',"
         " 'Insert into Codes (UniqueID,CodeType,Name) values (Next Value for Gen_Codes,5,Name)')");
    exec("insert into IMPORTFIELDS (IMPORTTYPE, FIELDNO, FLDNAME, DISPLAYNAME) values (9, 1, 'Surname', 'Surname')");
    db::Transaction tr(conn());
    const QList<ImportField> fr = LoadImportFields(tr, 9, QStringLiteral("FR"));
    ASSERT_EQ(fr.size(), 2);
    // Surname was given no French caption and falls back to DISPLAYNAME.
    EXPECT_EQ(fr.at(0).DispName, "Surname");
    EXPECT_EQ(fr.at(1).DispName, "Origine");
    // The language reaches the formulas too: the column Name becomes Name_FR in the look-up and in
    // the insert, so a value is searched and added in the same column.
    EXPECT_EQ(fr.at(1).LookupFormula, "Select UniqueID from Codes where CodeType=5 and Upper(Name_FR)=?");
    EXPECT_TRUE(fr.at(1).InsertFormula.endsWith("(Next Value for Gen_Codes,5,Name_FR)"));
    EXPECT_EQ(LoadImportFields(tr, 9, QStringLiteral("EN")).at(1).DispName, "Ethnicity");
}

} // namespace pennant::testing

namespace pennant::testing {

// Values that do not fit never stop the run, as a table: a 300-character
// first name and surname (cut to their columns before any statement uses
// them, the name search included), an impossible date (no date of birth, and
// the log says so), names in other scripts (kept as typed), then a row that
// fails in the middle: the rows before it are kept, the rows after it never
// run, and the closing message holds no statement. Nothing of the run is
// committed before it ends.
TEST_F(MemberImportTest, ValuesThatDoNotFitAndAFailingRowInTheMiddle)
{
    exec("create exception TEST_FAILURE 'injected failure'");
    exec("create trigger TEST_FAIL_ROW for PLAYERDETAILS active before insert position 99 as "
         "begin if (exists(select 1 from PLAYRAW where PLAYER_ID=new.PLAYER_ID and FIRST_NAME='Failing')) "
         "then exception TEST_FAILURE; end");
    // The lengths are read from the database's system tables, in characters rather than bytes, so
    // the expectations follow the schema instead of repeating its numbers.
    const int firstLength = count("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf join RDB$FIELDS f"
                                  " on f.RDB$FIELD_NAME=rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME='PLAYRAW'"
                                  " and rf.RDB$FIELD_NAME='FIRST_NAME'");
    const int surnameLength = count("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf join RDB$FIELDS f"
                                    " on f.RDB$FIELD_NAME=rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME='PLAYRAW'"
                                    " and rf.RDB$FIELD_NAME='SURNAME'");
    ASSERT_GT(firstLength, 0);
    // If the column could hold 300 characters nothing would be cut, and the test would pass
    // without testing anything.
    ASSERT_LT(firstLength, 300);
    // 11 letters and 289 more make 300; the surname below is 17 and 283.
    const QString longFirst = QStringLiteral("Bartholomew") + QString(289, QLatin1Char('e'));
    const QString longSurname = QStringLiteral("Featherstonehaugh") + QString(283, QLatin1Char('y'));
    const QString firstCaption = fields.at(0).DispName, surnameCaption = fields.at(2).DispName,
                  birthCaption = fields.at(6).DispName;

    struct Row
    {
        const char *what;
        QString first, surname, birth;
        bool kept;             // the member is there after the run
        QString storedFirst, storedSurname;
        QString storedBirth;   // "<null>" for none
        QString logSays;       // what the row's log line adds ("" nothing)
        QMap<int, QString> more;  // further cells by field number
    };
    const int clubLength = count("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf join RDB$FIELDS f"
                                 " on f.RDB$FIELD_NAME=rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME='CLUBS'"
                                 " and rf.RDB$FIELD_NAME='NAME'");
    ASSERT_GT(clubLength, 0);
    const QString longClub = QStringLiteral("Royal") + QString(295, QLatin1Char('s'));
    // The place in this table is the record number in the log, so the failing row is record 7 and
    // the one after it record 8. Dates are read day first: 01/02/1990 is stored as 1990-02-01, and
    // 29/02/2000 is a real leap day.
    const Row rows[] = {
        {"a 300-character first name", longFirst, "Long", "01/02/1990", true, longFirst.left(firstLength), "Long",
         "1990-02-01", QStringLiteral("%1 was cut to %2 characters.").arg(firstCaption).arg(firstLength), {}},
        {"a 300-character surname", "Sam", longSurname, "", true, "Sam", longSurname.left(surnameLength), "<null>",
         QStringLiteral("%1 was cut to %2 characters.").arg(surnameCaption).arg(surnameLength), {}},
        {"an impossible date", "Dora", "Date", "31/02/2001", true, "Dora", "Date", "<null>",
         QStringLiteral("%1 \"31/02/2001\" was not a date and was left empty.").arg(birthCaption), {}},
        {"names in other scripts", QStringLiteral("Zoë"), QStringLiteral("Ōtaki-Ngāta"), "29/02/2000", true,
         QStringLiteral("Zoë"), QStringLiteral("Ōtaki-Ngāta"), "2000-02-29", {}, {}},
        {"more scripts", QStringLiteral("Åsa"), QStringLiteral("Ñúñez Дмитриев"), "", true, QStringLiteral("Åsa"),
         QStringLiteral("Ñúñez Дмитриев"), "<null>", {}, {}},
        {"a 300-character club, added as a look-up value", "Clara", "Club", "", true, "Clara", "Club", "<null>",
         QStringLiteral("%1 was cut to %2 characters.").arg(fields.at(kClub - 1).DispName).arg(clubLength),
         {{kClub, longClub}}},
        {"the failing row", "Failing", "Row", "", false, {}, {}, {}, {}, {}},
        {"a row after it", "After", "Failure", "", false, {}, {}, {}, {}, {}},
    };
    office::SheetRows sheet;
    for (const Row &r : rows)
        sheet << memberRow(r.first, r.surname, r.birth, r.more);

    // Another workstation sees none of the run's members while it runs.
    db::Connection other;
    other.open(database.params());
    const int membersBefore = count("select count(*) from PLAYRAW");
    QList<int> seenElsewhere;
    // The cancel hook is used as a probe between rows and never cancels. It opens a new
    // read-committed transaction on the second connection each time, so a commit by the run would
    // show up at once.
    const MemberImportOutcome outcome = run(sheet, [&] {
        db::Transaction tr(other, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select count(*) from PLAYRAW");
        q.open();
        seenElsewhere << q.asInt(0);
        return false;
    });
    // The hook is asked once ahead of each of rows 1 to 7 and not for row 8, as the run has
    // stopped by then. All seven readings must equal the count from before the run.
    EXPECT_EQ(seenElsewhere, QList<int>(7, membersBefore));

    EXPECT_TRUE(outcome.Failed);
    // Row 7 is the last one tried, while six rows went in before it.
    EXPECT_EQ(outcome.LastRow, 7);
    EXPECT_EQ(outcome.Imported, 6);
    EXPECT_TRUE(outcome.Message.startsWith("Import failed after 7 members.\nThe error message was ")) << outcome.Message.toStdString();
    EXPECT_TRUE(outcome.Message.contains("injected failure")) << outcome.Message.toStdString();
    for (const char *statementWord : {"SQL", "insert into", "PLAYERDETAILS ("})
        EXPECT_FALSE(outcome.Message.contains(QLatin1String(statementWord), Qt::CaseInsensitive))
            << statementWord << " in " << outcome.Message.toStdString();

    const QString logText = log();
    const QStringList logLines = logText.split('\n');
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        if (!r.kept) {
            EXPECT_EQ(count("select count(*) from PLAYRAW where FIRST_NAME=?", {r.first}), 0);
            continue;
        }
        // Looks the member up under the cut names; the full 300-character names would find
        // nothing.
        const int id = count("select PLAYER_ID from PLAYRAW where FIRST_NAME=? and SURNAME=?", {r.storedFirst, r.storedSurname});
        ASSERT_GT(id, 0);
        EXPECT_EQ(text("select DATE_OF_BIRTH from PLAYRAW where PLAYER_ID=?", {id}), r.storedBirth);
        // The full stop after the id is part of the search text, so that id 12 does not also pick
        // out the line of id 123.
        const QString added = QStringLiteral(" added. New member id was %1.").arg(id);
        const QStringList line = logLines.filter(added);
        ASSERT_EQ(line.size(), 1) << logText.toStdString();
        // A row whose values all fitted must have nothing after the id, so an unexpected remark
        // fails as surely as a missing one.
        if (r.logSays.isEmpty())
            EXPECT_TRUE(line.first().trimmed().endsWith(added.trimmed())) << line.first().toStdString();
        else
            EXPECT_TRUE(line.first().trimmed().endsWith(added + QLatin1Char(' ') + r.logSays)) << line.first().toStdString();
    }
    EXPECT_TRUE(logText.contains("Record 7 Failing Row failed to import. The message was ")) << logText.toStdString();
    EXPECT_FALSE(logText.contains("SQL:")) << logText.toStdString();
    EXPECT_FALSE(logText.contains("Record 8")) << logText.toStdString();
    // The club the long cell named was added under its cut name.
    EXPECT_EQ(count("select count(*) from CLUBS where NAME=?", {longClub.left(clubLength)}), 1);
}

// Players imported without a season chosen belong to the season of new
// registrations, as players: their season row there says so, which is what
// the registration lists of that season look for.
TEST_F(MemberImportTest, WithoutAChosenSeasonThePlayersJoinTheSeasonOfNewRegistrations)
{
    Globals().Idctrl.NewRegSeasonID = 901;
    // Season 0 means none chosen, which makes the import turn to NewRegSeasonID. Status 0 is the
    // one that makes the new member a player.
    settings.DefaultSeason = 0;
    settings.DefaultStatus = 0;
    const MemberRowResult added = importOne(memberRow("Ann", "Lee", "05/03/1990", {{kClub, "12"}}));
    ASSERT_EQ(added.Outcome, MemberRowOutcome::Added);
    // The list joins the member's season rows for that club, so a second row would lengthen the
    // text: "901T" proves one row, season 901, flagged as a player.
    EXPECT_EQ(text("select list(SEASON_ID||PLAYER) from MEMBERSEASONS where PLAYER_ID=? and CLUB_ID=12",
                   {added.PlayerId}),
              "901T");
}

// A new association imports its members before it has any season: the rows
// wait in season 0, and the first season made takes them, so the team's
// registration list of a competition of that season offers them with its
// defaults (the competition's season, active players only), from the team
// and from a match alike.
TEST_F(MemberImportTest, MembersImportedBeforeAnySeasonArePlayersOfTheFirstSeason)
{
    exec("delete from SEASONS");
    // The season numbers are cleared both in the IDCTRL row and in Globals(), so the import finds
    // no season in either place.
    exec("update IDCTRL set CURRENT_SEASON_ID=null, NEW_REG_SEASON_ID=null");
    Globals().Idctrl.CurrentSeasonID = Globals().Idctrl.NewRegSeasonID = 0;
    settings.DefaultSeason = 0;
    settings.DefaultStatus = 0;
    // One row names the club by its key and the other by its name; both mean club 12, so both
    // members are offered to the same team later.
    const MemberImportOutcome imported = run({memberRow("Ann", "Lee", "05/03/1990", {{kClub, "12"}}),
                                              memberRow("Bob", "Hart", "", {{kClub, "Kew Hawks"}})});
    ASSERT_EQ(imported.Imported, 2);

    // The season form's save: the season row and the adoption, one commit.
    {
        db::Transaction tr(conn());
        // Adoption is asked for while SEASONS is still empty and before the new row goes in.
        // Sharing one transaction means that the season and the members it takes over appear
        // together or not at all.
        ASSERT_TRUE(organisation::AdoptFirstSeason(tr, 926));
        db::exec(tr, QStringLiteral("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (926, '2026', 1)"));
        tr.commit();
    }
    // The coalesce makes a NULL season count as 0, so waiting rows of either kind would be found.
    EXPECT_EQ(count("select count(*) from MEMBERSEASONS where coalesce(SEASON_ID,0)=0"), 0);
    EXPECT_EQ(text("select CURRENT_SEASON_ID||'/'||NEW_REG_SEASON_ID from IDCTRL"), "926/926");
    // A second season changes neither.
    {
        db::Transaction tr(conn());
        // Season 926 exists by now, so the call has to decline and leave the season numbers alone.
        EXPECT_FALSE(organisation::AdoptFirstSeason(tr, 927));
        tr.commit();
    }

    exec("insert into COMP (COMP_ID, NAME, SEASON_ID_NEW, SPORT_ID, RECSTATUS) values (3101, 'Open', 926, 1, 1)");
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED) values (3101, -1, 1, 0)");
    // Team 3201 belongs to club 12, the members' club, and 3202 to club 13. Subtracting 3200 gives
    // competitor numbers 1 and 2, which the match row below repeats for its two sides.
    for (const int team : {3201, 3202}) {
        exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, CLUB_ID, RECSTATUS) values (?, ?, ?, ?, 1)",
             {team, team == 3201 ? "Hawks 1" : "Rovers 1", team == 3201 ? "Hawks 1" : "Rovers 1",
              team == 3201 ? 12 : 13});
        exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS, TOURNFINPOS)"
             " values (3101, ?, -1, ?, 1, 0)",
             {team, team - 3200});
    }
    exec("insert into GROUNDS (GROUND_ID, VENUENAME, RECSTATUS) values (3401, 'Park Oval', 1)");
    exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, TEAM_1_NUMBER,"
         " TEAM_2_NUMBER, MATCH_DATE, MATCH_TIME, GROUND_ID, PLAYED, INCLUDE_IN_STATS, RECSTATUS)"
         " values (3301, 3101, -1, 1, 1, 3201, 3202, 1, 2, '2026-04-11', '14:00', 3401, 'F', 'T', 1)");
    // Match 0 stands for opening the list from the team, 3301 for opening it from the match; both
    // must lead to season 926 and the same two members.
    for (const int matchId : {0, 3301}) {
        SCOPED_TRACE(matchId);
        const results::TRegistrationStart start = results::ReadRegistrationStart(conn(), 3101, matchId);
        ASSERT_EQ(start.seasonId, 926);
        results::TCandidateFilter f;
        f.clubId = 12;
        f.compId = 3101;
        f.teamId = 3201;
        f.matchDate = start.matchDate;
        f.seasonId = start.seasonId;
        // One value sets both the record filter and the player filter: active members only when
        // start.current is set, otherwise both kinds.
        f.recordStatus = f.playerStatus = start.current ? results::TCandidateFilter::ActiveOnly
                                                        : results::TCandidateFilter::Both;
        const results::TSqlWithParams q = results::CandidateQuery(f);
        db::Transaction tr(conn());
        db::Query rows(tr, q.sql);
        for (auto it = q.params.cbegin(); it != q.params.cend(); ++it)
            rows.setParam(it.key(), it.value());
        rows.open();
        int found = 0;
        for (; !rows.eof(); rows.next())
            ++found;
        EXPECT_EQ(found, 2);
    }
    const int lee = count("select PLAYER_ID from PLAYRAW where upper(SURNAME)='LEE'");
    const int hart = count("select PLAYER_ID from PLAYRAW where upper(SURNAME)='HART'");
    // Grants all 50 rights, so no permission check stands in the way of registering and saving.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    // Team Administration's Players > Add with the window's defaults.
    auto registerWithDefaults = [&](results::TRegisterPlayerForm2 &registration, int player, const QString &offered) {
        registration.FormShow();
        EXPECT_EQ(registration.SeasonFilter->currentText(), "2026");
        EXPECT_EQ(registration.RecordStatusFilter->currentText(), "Active Only");
        EXPECT_EQ(registration.CountLabel->text(), offered);
        db::DataSet &candidates = registration.candidates();
        ASSERT_TRUE(candidates.locate("PLAYER_ID", player));
        // recNo() counts from 1 and the grid's rows from 0, hence the subtraction.
        registration.Grid->selectionModel()->select(registration.Grid->model()->index(candidates.recNo() - 1, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        registration.RegisterSelected();
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().last().text, "1 of 1 selected players have been registered.");
    };
    {
        results::TRegisterPlayerForm2 fromTeam(conn());
        fromTeam.Context = results::RegisterFromTeam;
        // Club 12, competition 3101, team 3201 and match 0, which means that no match is involved.
        fromTeam.OpenFormWith(12, 3101, 3201, 0);
        registerWithDefaults(fromTeam, lee, "2 available players");
    }
    EXPECT_EQ(count("select count(*) from REGPLAY where PLAYER_ID=? and TEAM_ID=3201 and COMP_ID=3101", {lee}), 1);

    // The match's Register/Add with its defaults offers the other imported
    // member; he joins the side's line-up, which is saved with both.
    TStatsModule stats{conn()};
    results::TGeneralResultsForm entry(conn());
    entry.MatchID = 3301;
    entry.CompetitorKind = 1;
    entry.FormShow();
    entry.pages()->setCurrentIndex(results::TGeneralResultsForm::Players1Page);
    // The opener is shared beyond this form, so the present one is kept and put back after the
    // click. The replacement refers to local variables of this test and must not outlive them.
    const auto opener = results::TGeneralResultsForm::RegisterPlayerOpener();
    results::TGeneralResultsForm::RegisterPlayerOpener() = [&](results::TGeneralResultsForm &form, int side) {
        results::TRegisterPlayerForm2 registration(conn());
        registration.Context = side;
        registration.EntryForm = &form;
        registration.OpenFormWith(form.Club1ID, form.CompID, form.Team1ID, form.MatchID);
        // Lee was registered from the team just before, so Hart is the one player still on offer.
        registerWithDefaults(registration, hart, "1 available player");
    };
    entry.RegisterAddClick(1);
    results::TGeneralResultsForm::RegisterPlayerOpener() = opener;

    db::DataSet &listed = entry.registeredPlayers(1);
    ASSERT_TRUE(listed.locate("PLAYER_ID", lee));
    // Lee is registered but not yet in the line-up and is added by row, counted from 0. Hart came
    // in through the registration window, as the next check shows.
    entry.AddRegisteredPlayer(1, {listed.recNo() - 1});
    ASSERT_TRUE(entry.lineup(1).locate("PLAYERID", hart));
    ASSERT_TRUE(entry.Save()) << (dialogs.asked().isEmpty() ? "" : dialogs.asked().last().text.toStdString());
    // The ids are generated, so the test does not assume whose is lower: the query sorts them, and
    // min and max put the expected text in the same order.
    EXPECT_EQ(text("select list(PLAYERID, ',') from (select PLAYERID from GAMEPLAYERS where MATCHID=3301 and"
                   " TEAMID=3201 order by PLAYERID)"),
              QStringLiteral("%1,%2").arg(std::min(lee, hart)).arg(std::max(lee, hart)));
    UserRights().Clear();
}

} // namespace pennant::testing
