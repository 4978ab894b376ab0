// The standard reports that ship with the program: a new database takes
// their definitions at opening, the Report Centre offers them by category,
// and each runs to PDF over a small season (clubs, teams, members, a drawn
// competition with results and a ladder, officials and their fees, a
// clearance and a tribunal case).

#include "RunFixture.h"

#include "ladders/DefinitionImport.h"
#include "reports/PrepareReport.h"
#include "reports/ReportCentre.h"
#include "reports/forms/ReportsForm.h"

#include <platform/archive/Zip.h>
#include <platform/report/ReportTemplate.h>

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::testing;

namespace {

// The folder comes from the build as a string literal, which QStringLiteral requires.
const QString Installed = QStringLiteral(PENNANT_INSTALLED_REPORTS);

class ShippedReports : public RunTest {
public:
    // Runs before each test of the fixture, so the tests may change the season freely. The
    // definitions are imported from the same folder that ReportDir is set to, and what the import
    // returned is kept for a test to examine.
    ShippedReports()
    {
        seedSeason();
        Globals().ReportDir = Installed;
        NullWaitProgress progress;
        imported = reports::ImportDefinitions(module.MainFIBDatabase, QDir(Installed).filePath(QStringLiteral("*.cfg")),
                                              QString(), progress);
    }

    // The text of a shipped template run to PDF over the season.
    QString pdfTextOf(const QString &templateFile)
    {
        // Opens the template directly, without PrepareReport, so no title, sport or other prepared
        // value is handed over. Tests that need those prepare the report themselves.
        report::Application engine;
        auto r = engine.openReport(QDir(Installed).filePath(templateFile));
        // The report reads the fixture's own database, so rows a test has changed beforehand
        // appear in the PDF.
        r->logOn(&module.MainFIBDatabase);
        r->exportOptions().formatType = report::efPdf;
        // Named after the template, so that running several templates in one test gives a PDF for
        // each.
        r->exportOptions().diskFileName = files.filePath(QFileInfo(templateFile).completeBaseName() + QStringLiteral(".pdf"));
        r->exportReport();
        return test::pdfText(r->exportOptions().diskFileName);
    }

    // Two clubs (one with a long name), a venue with two courts, results of
    // the first two rounds and a ladder after round 1, members of both clubs
    // and one of none, a club president, appointments and a payment, the
    // players' and teams' season, a clearance and a tribunal case.
    void seedSeason()
    {
        exec(QStringLiteral("insert into CLUBS (CLUB_ID, NAME, SUBURB, PHONE) values (1, 'Eagles', 'Northcote', '9481 0000')"));
        // The name is long on purpose; the rich text test looks for it in one unbroken piece.
        exec(QStringLiteral("insert into CLUBS (CLUB_ID, NAME) values (2, 'Westside Amateur Athletic and Recreation Club')"));
        // Teams 1 to 5 go to club 1 and 6 to 10 to club 2, which is where "Teams of the club: 5"
        // and "Teams in all: 10" come from.
        exec(QStringLiteral("update TEAMS set CLUB_ID = case when TEAM_ID <= 5 then 1 else 2 end, GROUND_ID = 11"));
        exec(QStringLiteral("insert into GROUNDS (GROUND_ID, NAME, SUBURB) values (10, 'Central Park', 'Fitzroy')"));
        // PARENTID ties the courts to Central Park. The venue list counts the park and its two
        // courts, hence "Venues: 3".
        exec(QStringLiteral("insert into GROUNDS (GROUND_ID, PARENTID, NAME) values (11, 10, 'Court 1')"));
        exec(QStringLiteral("insert into GROUNDS (GROUND_ID, PARENTID, NAME) values (12, 10, 'Court 2')"));
        // Even match numbers get ground 11 (Court 1) and odd ones ground 12 (Court 2), so both
        // courts appear in a round's fixture.
        exec(QStringLiteral("update MATCHES set GROUND_ID = 11 + mod(MATCH_ID, 2), MATCH_TIME = '10:30'"));
        // The scores are built to include a draw: match 1 ends 51 to 52, match 2 ends 52 to 52,
        // and from match 3 on the first team wins. Rounds after 1 are not marked as played here,
        // so the results report has two rounds.
        exec(QStringLiteral("update MATCHES set PLAYED = 'T', TEAM_1_SCORE = 50 + MATCH_ID, TEAM_2_SCORE = 52 "
                            "where ROUNDNO <= 1"));
        // Members 1 and 2 join Eagles and member 4 the other club; the member left without a club
        // gives the "(No club)" group.
        exec(QStringLiteral("update PLAYRAW set CLUB_ID = 1 where PLAYER_ID in (1, 2)"));
        exec(QStringLiteral("update PLAYRAW set CLUB_ID = 2, TELEPHONE = '03 9000 1111', INTERNET = 'kim@example.org' "
                            "where PLAYER_ID = 4"));
        // Ladder position equals team number. Teams 1 to 5 have two wins and 8 points, teams 6 to
        // 10 two losses and none; team 7 stands seventh with 0 won, 2 lost and 0 points.
        for (int team = 1; team <= 10; ++team) {
            exec(QStringLiteral("insert into LADDERS2 (COMPID, TEAMID, ROUNDNO, GROUPNO, POSN, PLAYED, WON, LOST, POINTS) "
                                "values (1, ?, 1, 0, ?, 2, ?, ?, ?)"),
                 {team, team, team <= 5 ? 2 : 0, team <= 5 ? 0 : 2, team <= 5 ? 8 : 0});
            // Ten teams with 2 games each make the "Competition total: 20" of the team statistics.
            exec(QStringLiteral("insert into TEAMSEASONSTATS (TEAMID, COMPID, GAMESPLAYED, FINALSGAMESPLAYED) "
                                "values (?, 1, 2, 0)"),
                 {team});
        }
        // Both players' rows are for team 1 in competition 1, so the 7 games here and the 5 of the
        // next row add up to "Team total: 12".
        exec(QStringLiteral("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, GAMESPLAYED, TEAMGAMES, LASTPLAYEDDATE) "
                            "values (2, 1, 1, 7, 7, '2008-04-05')"));
        exec(QStringLiteral("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, GAMESPLAYED, TEAMGAMES) values (4, 1, 1, 5, 7)"));
        // Official 1 is player 2, whom the club list shows as Smith, Anne with the start date
        // 01/11/2007.
        exec(QStringLiteral("insert into OFFICIALS (OFFICIALID, PLAYERID, ENTITYID, ENTITYTYPE, TYPEID, STARTDATE) "
                            "values (1, 2, 1, 2, 242, '2007-11-01')"));
        // UMPIREID 1 is not the official 1 inserted above: the appointments report is expected to
        // name O'Brien, Pat for it. The two matches chosen lie in rounds 0 and 1.
        exec(QStringLiteral("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID, UMPIRETYPE, PAYRATE) "
                            "values (1, 1, 1, 1, 256, 45)"));
        // The half in this rate shows that cents survive the sum: 45 + 45.5 = 90.50, the amount
        // looked for in the appointments report.
        exec(QStringLiteral("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID, UMPIRETYPE, PAYRATE) "
                            "values (6, 1, 1, 1, 256, 45.5)"));
        // The payment equals the sum of the two fees, and its date is looked for as 31/03/2008.
        exec(QStringLiteral("insert into UMPIREPAYMENTS (RECEIPTID, UMPIREID, AMOUNT, PAYMENTDATE) values (1, 1, 90.5, '2008-03-31')"));
        exec(QStringLiteral("insert into CLEARANC (ID, PLAYER_ID, SURNAME, FIRST_NAME, TOFROMCLUB, APPLICATION_DATE, STATUS) "
                            "values (1, 4, 'Brown', 'Kim', 2, '2008-02-14', 'Approved')"));
        // Charge and hearing fall on different days, so the register must show both 01/03/2008 and
        // 04/03/2008.
        exec(QStringLiteral("insert into TRIBUNAL (TRIBUNAL_ID, PLAYER_ID, TEAM_ID, MATCH_ID, COMP_ID, CHARGE_DATE, "
                            "HEARING_DATE, OFFENCE, RESULT, PENALTY_MATCHES) values (1, 2, 1, 6, 1, '2008-03-01', "
                            "'2008-03-04', 'Striking', 'Guilty', 2)"));
    }

    // Filled by the constructor, and checked by the first test, which prints the names of
    // definitions that failed.
    reports::DefinitionImportResult imported;
};

// Reads the rows as the form shows them, not from the table, so that what the form leaves out is
// left out here too.
QStringList shownNames(TReportsForm &form)
{
    QStringList names;
    for (int r = 0; r < form.ShownRowCount(); ++r)
        names << form.ShownText(r, QStringLiteral("DISPLAYNAME"));
    return names;
}

// The first sheet of a workbook as written: rows of cells, a text cell as a
// QString, a number as a double, an empty cell invalid.
QList<QVariantList> workbookRows(const QString &path)
{
    archive::ZipReader zip;
    archive::ZipError error;
    QByteArray sheet, strings;
    // An unreadable archive or a missing sheet gives an empty list, which callers must rule out
    // before they look at rows.
    if (!zip.open(path, &error) || !zip.read(zip.findByBaseName(QStringLiteral("sheet1.xml")), &sheet, &error))
        return {};
    // The result is not checked, as a workbook with nothing but numbers can do without shared
    // strings. The list then stays empty, and a text cell pointing into it would read as an empty
    // string.
    zip.read(zip.findByBaseName(QStringLiteral("sharedStrings.xml")), &strings, &error);
    QStringList shared;
    // A text cell holds the position of its string in this list, so the order of the si elements
    // must be kept. Child elements are included because formatted text is split into several runs
    // within one si, which together make one string.
    for (QXmlStreamReader x(strings); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
            shared << x.readElementText(QXmlStreamReader::IncludeChildElements);
    QList<QVariantList> rows;
    // Type and column are read at the c element and used at the v element inside it, so they have
    // to outlive one turn of the loop.
    QString type;
    int column = 0;
    for (QXmlStreamReader x(sheet); !x.atEnd();) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"row") {
            rows.append(QVariantList());
        } else if (x.name() == u"c") {
            type = x.attributes().value(QStringLiteral("t")).toString();
            column = 0;
            // Turns the letters of a cell reference into a number with A as 1 and skips the
            // digits: "B7" gives 2, and "AA3" gives 1 * 26 + 1 = 27.
            for (const QChar ch : x.attributes().value(QStringLiteral("r")))
                if (ch.isLetter())
                    column = column * 26 + (ch.unicode() - u'A' + 1);
            // From here the column counts from zero, so A is 0 and AA is 26.
            --column;
        } else if (x.name() == u"v" && !rows.isEmpty()) {
            // A cell without a v element never gets here and so stays invalid, or is absent if it
            // is the last of its row.
            const QString v = x.readElementText();
            QVariantList &row = rows.last();
            // Sheets may leave out empty cells, so the gap is filled with invalid values. If C
            // follows A directly, index 1 is added as an empty cell before index 2 is set.
            while (row.size() <= column)
                row.append(QVariant());
            // Type "s" is a position in the shared strings; other values are read as numbers. That
            // difference is what lets a test tell a number from a text that looks like one.
            row[column] = type == u"s" ? QVariant(shared.value(v.toInt())) : QVariant(v.toDouble());
        }
    }
    return rows;
}

// The prepared report exported to Pdf shows every word of Shown and none of NotShown.
void expectPdfWords(TKBYCrpe &run, const QString &pdf, const QStringList &shown, const QStringList &notShown)
{
    // Sets format and file on the run itself, so a caller that exports the same run again must set
    // both anew.
    run.Report()->exportOptions().formatType = report::efPdf;
    run.Report()->exportOptions().diskFileName = pdf;
    run.Export();
    // Line breaks and runs of spaces become single spaces, so a phrase is found even where the
    // page text is broken between its words.
    const QString text = test::pdfText(pdf).simplified();
    for (const QString &w : shown)
        EXPECT_TRUE(text.contains(w)) << w.toStdString() << " not in: " << text.toStdString();
    for (const QString &w : notShown)
        EXPECT_FALSE(text.contains(w)) << w.toStdString() << " in: " << text.toStdString();
}

} // namespace

TEST_F(ShippedReports, ANewDatabaseOffersThemByCategoryAndEachRunsToPdf)
{
    // Checked here because the import happens in the fixture's constructor; the message lists what
    // failed.
    EXPECT_TRUE(imported.failed.isEmpty()) << imported.failed.join(u' ').toStdString();

    // What each tab of the Report Centre offers, and what the PDF of each
    // report must show from the season above.
    struct Shipped {
        // The number given to LoadReports, which selects the reports to list.
        int category;
        const char *name;
        QStringList words;
    };
    // The dates follow from weekly rounds: round 0 is on 23/02/2008, and three weeks later, across
    // a 29-day February, round 3 falls on 15/03/2008. The totals come from seedSeason, so a change
    // there has to be carried over to these words.
    const QList<Shipped> shipped = {
        {1, "Member List by Club", {"Eagles", "Members of the club: 2", "(No club)", "Members in all: 4", "O'Brien"}},
        {1, "Member Contact List", {"Brown, Kim", "03 9000 1111", "kim@example.org", "Members listed: 4"}},
        {1, "Tribunal Register", {"Striking", "01/03/2008", "04/03/2008"}},
        {2, "Club List with Officials", {"Eagles", "Northcote", "Phone 9481 0000", "President", "Smith, Anne", "01/11/2007", "Clubs: 2"}},
        {2, "Team List by Club", {"Team 5", "Teams of the club: 5", "Teams in all: 10", "Court 1"}},
        {16, "Venue List", {"Central Park", "Fitzroy", "Venues: 3"}},
        {5, "Fixture by Round", {"Open 2008", "Round 3", "15/03/2008", "Sat", "10:30", "Central Park", "Court 2",
                                 "Matches in the round: 5"}},
        {17, "Results by Round", {"Round 0", "Round 1", "23/02/2008", "Results: 5", "Draw"}},
        {17, "Ladder", {"Open 2008 after round 1", "Team 10"}},
        {4, "Player Season Statistics", {"Smith, Anne", "05/04/2008", "Team total: 12"}},
        {4, "Team Season Statistics", {"Team 7", "Competition total: 20"}},
        {3, "Officials' Appointments", {"O'Brien, Pat", "Team 1 v Team 10", "Umpire", "90.50"}},
        {3, "Officials' Payments", {"O'Brien", "90.50", "31/03/2008"}},
        {7, "Clearance Register", {"Brown", "14/02/2008"}},
    };

    TReportsForm form;
    // Keeps the names by category, so a category is loaded into the form once although several
    // reports share it.
    QMap<int, QStringList> offered;
    for (const Shipped &s : shipped) {
        if (!offered.contains(s.category)) {
            form.LoadReports(s.category);
            offered[s.category] = shownNames(form);
        }
        EXPECT_TRUE(offered[s.category].contains(QLatin1String(s.name)))
            << s.name << " not in category " << s.category << ": " << offered[s.category].join(u',').toStdString();
    }
    // The layouts the program prints with its own values are known to the
    // catalogue but offered on no tab.
    EXPECT_EQ(row(QStringLiteral("select count(*) from REPORTS where FILENAME = 'PageHead.rpt'")).value(0).toInt(), 1);
    // Goes through the names collected above, so the check covers the categories in the table.
    for (const QStringList &names : offered)
        for (const QString &n : names)
            EXPECT_FALSE(n.startsWith(QLatin1String("Knockout")) || n == u"Page Heading") << n.toStdString();

    TReportPreparation values;
    values.Connection = &module.MainFIBDatabase;
    for (const Shipped &s : shipped) {
        SCOPED_TRACE(s.name);
        // File and title are taken from the imported catalogue, which ties the name shown to a
        // user to the template that really runs.
        const QVariantList r = row(QStringLiteral("select FILENAME, TITLE from REPORTS where NAME = ?"), {QLatin1String(s.name)});
        // The lines below index both columns, so a report missing from the catalogue has to end
        // the test here.
        ASSERT_EQ(r.size(), 2);
        const QString pdf = files.filePath(r[0].toString() + QStringLiteral(".pdf"));
        // A new run for each report, so no settings carry over from the one before.
        TKBYCrpe run;
        try {
            PrepareReport(run, QDir(Installed).filePath(r[0].toString()), r[1].toString(), toExport, false, values);
            run.Report()->exportOptions().formatType = report::efPdf;
            run.Report()->exportOptions().diskFileName = pdf;
            run.Export();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
            // Without an export there is no PDF to read; the failure is recorded and the remaining
            // reports are still tried.
            continue;
        }
        const QString text = test::pdfText(pdf).simplified();
        // The title comes from the catalogue through PrepareReport, so finding it in the PDF shows
        // that it reached the page.
        EXPECT_TRUE(text.contains(r[1].toString())) << text.toStdString();
        for (const QString &w : s.words)
            EXPECT_TRUE(text.contains(w)) << w.toStdString() << " not in: " << text.toStdString();
    }
}

// The round reports group on the round, headed by its name and date, also
// when the draw filled each match's description with its pairing.
TEST_F(ShippedReports, TheRoundReportsGroupOnTheRoundWithItsDate)
{
    // Gives the matches of a round different descriptions, such as "2 v 3". A report grouping on
    // this column would break a round into one group per match, which the footer counts below
    // would reveal.
    exec(QStringLiteral("update MATCHES set ROUNDDESC = TEAM_1 || ' v ' || TEAM_2"));
    // Only rounds 6 and 1 get a name; the others must fall back to their number, as in "Round 3".
    exec(QStringLiteral("insert into ROUNDDESC (COMPID, GROUPNO, ROUNDNO, ROUNDNAME) values (1, 0, 6, 'Grand Final')"));
    exec(QStringLiteral("insert into ROUNDDESC (COMPID, GROUPNO, ROUNDNO, ROUNDNAME) values (1, 0, 1, 'Opening Round')"));
    struct Case {
        const char *file, *footer; // no footer: the round is a column
        // The number of group footers expected. The draw has rounds 0 to 6, so the fixture has 7;
        // results exist for rounds 0 and 1, so that report has 2.
        int rounds;
        QStringList words;
    } cases[] = {
        {"FixtureByRound_O.rpt", "Matches in the round:", 7, {"Round 3 Sat 15/03/2008", "Grand Final Sat 05/04/2008"}},
        {"ResultsByRound_O.rpt", "Results:", 2, {"Round 0 Sat 23/02/2008", "Opening Round Sat 01/03/2008"}},
        {"OfficialAppointments_O.rpt", nullptr, 0, {"Round 0", "Opening Round"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString text = pdfTextOf(QLatin1String(c.file)).simplified();
        if (c.footer) {
            // One footer is printed per group, so counting the caption counts the groups.
            EXPECT_EQ(text.count(QLatin1String(c.footer)), c.rounds) << text.toStdString();
        }
        for (const QString &w : c.words)
            EXPECT_TRUE(text.contains(w)) << w.toStdString() << " not in: " << text.toStdString();
        // no draw pairing ("2 v 3") anywhere
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)\\d+ v \\d+(\\s|$)")))) << text.toStdString();
    }
}

// A round name of 30 characters (the most a round's name holds) prints whole
// in every shipped report that prints round names: its field is wider than
// the name in capitals in the field's font, and the name reaches the page.
TEST_F(ShippedReports, ALongRoundNamePrintsWhole)
{
    const QString longest = QStringLiteral("PRELIMINARY SEMI-FINAL REPLAYS");
    // Guards the test's own text: with a shorter name the width check would prove less than it
    // claims.
    ASSERT_EQ(longest.size(), 30);
    QStringList printing;
    // Looks through the installed templates instead of naming them, so a new report that prints
    // round names is measured as well and shows up in the list compared below.
    for (const QFileInfo &file : QDir(Installed).entryInfoList({QStringLiteral("*.rpt")}, QDir::Files)) {
        const report::TemplateDef def = report::loadTemplate(file.filePath());
        QStringList roundNames;
        // The expression names are gathered first, because a field on the page refers to an
        // expression by name and not by its SQL.
        for (const report::SqlExpressionDef &e : def.sqlExpressions)
            if (e.sql.contains(QLatin1String("ROUNDNAME"), Qt::CaseInsensitive))
                roundNames << e.name;
        for (const report::Section &section : def.sections)
            for (const report::ReportObject &o : section.objects) {
                // Passes over objects not bound to one of those expressions. Names are compared
                // without regard to case.
                if (o.kind != 1 || o.fieldKind != 8 || !roundNames.contains(o.source, Qt::CaseInsensitive))
                    continue;
                QFont font(o.font.family);
                // The template's size is set as pixels, so the measured width is in the same unit
                // as the field's width. QFont takes whole pixels here, hence the rounding.
                font.setPixelSize(qRound(o.font.size));
                font.setBold(o.font.bold);
                font.setItalic(o.font.italic);
                // Without shaping the letters are measured one by one, with no ligatures or
                // kerning to make the name narrower.
                font.setStyleStrategy(QFont::PreferNoShaping);
                // Four units of the field's width are not counted as room for text: a field 200
                // wide passes if the name takes no more than 196.
                EXPECT_GE(o.width - 4, QFontMetricsF(font).horizontalAdvance(longest))
                    << file.fileName().toStdString() << " " << o.name.toStdString();
                printing << file.fileName();
            }
    }
    // A report with several such fields was added once for each of them. Sorting then makes the
    // comparison independent of the order in which the folder is read.
    printing.removeDuplicates();
    printing.sort();
    EXPECT_EQ(printing, (QStringList{"FixtureByRound_O.rpt", "OfficialAppointments_O.rpt", "ResultsByRound_O.rpt"}));

    // Rounds 0 and 1 are the ones with results and appointed officials, so both names must turn up
    // in all three reports, not just in the fixture.
    exec(QStringLiteral("insert into ROUNDDESC (COMPID, GROUPNO, ROUNDNO, ROUNDNAME) values (1, 0, 0, ?)"), {longest});
    exec(QStringLiteral("insert into ROUNDDESC (COMPID, GROUPNO, ROUNDNO, ROUNDNAME) values (1, 0, 1, "
                        "'Preliminary Semi-Final Replay')"));
    // Runs the templates found by the scan, so the measured width is backed by what really gets
    // printed.
    for (const QString &file : printing) {
        const QString text = pdfTextOf(file).simplified();
        EXPECT_TRUE(text.contains(longest)) << file.toStdString() << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("Preliminary Semi-Final Replay"))) << file.toStdString() << ": "
                                                                                   << text.toStdString();
    }
}

// The team list names the competitions each team is entered in: inserted
// into a competition (an entry of its own, the team's own competition left
// at 0), entered in two, or kept the older way on the team itself; a
// withdrawn entry is not named, nor a competition of single players whose
// member has the team's id.
TEST_F(ShippedReports, TheTeamListNamesTheCompetitionsTeamsAreEnteredIn)
{
    exec(QStringLiteral("insert into COMP (COMP_ID, NAME) values (2, 'Midweek 2008')"));
    // Team 10 is left out and keeps its competition on the team row, which makes it the example of
    // the older way.
    exec(QStringLiteral("update TEAMS set COMP_ID = 0 where TEAM_ID < 10"));
    // Teams 1 to 9 get their place in competition 1 through an entry, and must read the same on
    // the list as team 10 without one.
    for (int team = 1; team < 10; ++team)
        exec(QStringLiteral("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) "
                            "values (1, ?, 0, ?, 1)"),
             {team, team});
    // A second entry for team 5, whose line must then name both competitions.
    exec(QStringLiteral("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) "
                        "values (2, 5, 0, 1, 1)"));
    // RECSTATUS -1 marks the entry as withdrawn, so team 4 must not show Midweek 2008.
    exec(QStringLiteral("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) "
                        "values (2, 4, 0, 2, -1)"));
    // A singles knockout enters members: member 7 is no entry of Team 7. A
    // doubles competition enters teams (pairs): Team 3 is entered there; a
    // triples knockout player-teams: Team 6 is entered there.
    exec(QStringLiteral("insert into COMP (COMP_ID, NAME, COMPETITORTYPE, COMPSTYLE, SINGLESORDOUBLES) "
                        "values (3, 'Singles Championship', 2, 2, 'S')"));
    // Differs from the singles competition in style and in the D; the number entered here is a
    // team's.
    exec(QStringLiteral("insert into COMP (COMP_ID, NAME, COMPETITORTYPE, COMPSTYLE, SINGLESORDOUBLES) "
                        "values (4, 'Doubles Cup', 2, 1, 'D')"));
    // The number 7 is also the id of a team, so a report joining on the id alone would wrongly
    // name this competition beside Team 7.
    exec(QStringLiteral("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) "
                        "values (3, 7, -1, 1, 1)"));
    exec(QStringLiteral("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) "
                        "values (4, 3, -1, 1, 1)"));
    exec(QStringLiteral("insert into COMP (COMP_ID, NAME, COMPETITORTYPE, COMPSTYLE, SINGLESORDOUBLES) "
                        "values (5, 'Triples Knockout', 2, 2, 'T')"));
    exec(QStringLiteral("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) "
                        "values (5, 6, -1, 1, 1)"));
    // Not simplified as a whole, since the lines are needed to tell which competitions stand
    // beside which team.
    const QString text = pdfTextOf(QStringLiteral("TeamsByClub_O.rpt"));
    EXPECT_FALSE(text.contains(QLatin1String("Singles"))) << text.toStdString();
    QMap<QString, QString> shown; // team -> its line
    for (const QString &line : text.split(u'\n')) {
        const QString l = line.simplified();
        // The space after the digits makes the whole number match, so Team 10 is not taken for
        // Team 1, and captions such as "Teams in all: 10" are passed over.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(Team \\d+) ")).match(l);
        if (m.hasMatch())
            shown[m.captured(1)] = l;
    }
    // With a team missing from the map, the loop below would skip it without a word.
    ASSERT_EQ(shown.size(), 10) << text.toStdString();
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // A team with two competitions has them in alphabetical order, separated by a comma and a
        // space.
        const QString competitions = it.key() == u"Team 5"   ? QStringLiteral("Midweek 2008, Open 2008")
                                     : it.key() == u"Team 3" ? QStringLiteral("Doubles Cup, Open 2008")
                                     : it.key() == u"Team 6" ? QStringLiteral("Open 2008, Triples Knockout")
                                                             : QStringLiteral("Open 2008");
        // The space at the end closes the list: "Open 2008, Singles Championship" beside Team 7
        // would fail, because a comma follows where the space is expected.
        EXPECT_TRUE(it.value().startsWith(it.key() + u' ' + competitions + u' ')) << it.value().toStdString();
        if (it.key() != u"Team 5") {
            EXPECT_FALSE(it.value().contains(QLatin1String("Midweek"))) << it.value().toStdString();
        }
    }
    // Being in several competitions must not count a team twice: teams 3, 5 and 6 have two each,
    // yet the total stays 10.
    EXPECT_TRUE(text.simplified().contains(QLatin1String("Teams in all: 10"))) << text.toStdString();
}

// The contact list's PDF reads as written: no ligatures ("fi" stays two
// letters), and a long e-mail address is whole.
TEST_F(ShippedReports, TheContactListPdfKeepsLettersAndLongAddressesWhole)
{
    const QString address = QStringLiteral("zoe.fitzgerald-montgomery@westfield-basketball.example");
    // The new names contain "Fi" and "fi", the letter pair a font is likely to join.
    exec(QStringLiteral("update PLAYRAW set SURNAME = 'Fitzgerald', FIRST_NAME = 'Zoe', SUBURB = 'Westfield', "
                        "INTERNET = ? where PLAYER_ID = 4"),
         {address});
    // Left with its line breaks, so an address wrapped onto a second line would not be found.
    const QString text = pdfTextOf(QStringLiteral("MemberContactList_O.rpt"));
    for (const QString &w : {QStringLiteral("Fitzgerald, Zoe"), QStringLiteral("Westfield"), address})
        EXPECT_TRUE(text.contains(w)) << w.toStdString() << " not in: " << text.toStdString();
    // These five characters are the joined forms of ff, fi, fl, ffi and ffl. A PDF that used them
    // would not be found by a search for the plain letters.
    for (const QChar ligature : {QChar(0xFB00), QChar(0xFB01), QChar(0xFB02), QChar(0xFB03), QChar(0xFB04)})
        EXPECT_FALSE(text.contains(ligature)) << text.toStdString();
}

// Every listed row runs, the stored views with their filters joined.
TEST_F(ShippedReports, EveryOfferedRowAndViewRuns)
{
    int rows = 0;
    for (const auto &[caption, category] : ReportCentreTabs()) {
        // A tab with a negative category has no list of reports to run.
        if (category < 0)
            continue;
        db::Transaction tr(module.MainFIBDatabase, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, ReportCentreSql(category, QStringLiteral("EN")));
        q.setParam(QStringLiteral("DefSport"), 1);
        // The Category parameter is set only for a category above 0; the query for category 0 is
        // run without it.
        if (category > 0)
            q.setParam(QStringLiteral("Category"), category);
        // The rows are copied out first, so that the query's transaction is finished before the
        // reports read the same database.
        QList<QPair<QString, QString>> runs;
        // A missing filter becomes an empty string, so a plain report and a stored view go through
        // the same steps below.
        for (q.open(); !q.eof(); q.next())
            runs.append({q.asString(q.fieldIndex(QStringLiteral("FILENAME"))).trimmed(),
                         q.isNull(q.fieldIndex(QStringLiteral("REPORTFILTER")))
                             ? QString()
                             : q.asString(q.fieldIndex(QStringLiteral("REPORTFILTER")))});
        tr.commit();
        for (const auto &[file, filter] : runs) {
            SCOPED_TRACE((file + u' ' + filter).toStdString());
            ++rows;
            report::Application engine;
            try {
                auto r = engine.openReport(QDir(Installed).filePath(file));
                r->logOn(&module.MainFIBDatabase);
                // Set before the export, since the filter decides which records the report reads.
                // A filter that cannot be applied appears as an exception and so as a failure of
                // that row.
                r->setRecordSelectionFormula(filter.trimmed());
                r->exportOptions().formatType = report::efPdf;
                // The one name is used for every row, as nothing reads the file; the test asks
                // whether the export gets through.
                r->exportOptions().diskFileName = files.filePath(QStringLiteral("view.pdf"));
                r->exportReport();
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
    // Requires at least 19 rows, the 14 reports of the first test's table and 5 more, so lists
    // that came back empty cannot pass.
    EXPECT_GE(rows, 14 + 5);
}

// A shipped grouped report exported to Word and rich text keeps each club's
// heading and its count.
TEST_F(ShippedReports, TheMemberListByClubKeepsItsClubsAndCountsInWordAndRichText)
{
    report::Application engine;
    auto r = engine.openReport(QDir(Installed).filePath(QStringLiteral("MemberListByClub_O.rpt")));
    r->logOn(&module.MainFIBDatabase);
    r->exportOptions().formatType = report::efRtf;
    r->exportOptions().diskFileName = files.filePath(QStringLiteral("members.rtf"));
    r->exportReport();
    const QString rtf = test::readFile(files.filePath(QStringLiteral("members.rtf")));
    // The raw rich text is searched, so the words must stand unbroken by control codes, the long
    // club name included.
    for (const char *words : {"Eagles", "Westside Amateur Athletic and Recreation Club", "Members of the club:", "Members in all:"})
        EXPECT_TRUE(rtf.contains(QLatin1String(words))) << words;

    // The report already opened is exported again; changing format and file name is enough, with
    // no new log-on.
    r->exportOptions().formatType = report::efWord;
    r->exportOptions().diskFileName = files.filePath(QStringLiteral("members.docx"));
    r->exportReport();
    const QByteArray body = test::docxDocument(files.filePath(QStringLiteral("members.docx")));
    // An empty body would make the checks below fail one after another without saying that the
    // document itself could not be read.
    ASSERT_FALSE(body.isEmpty());
    for (const char *words : {"Eagles", "(No club)", "Members of the club:", "Members in all:"})
        EXPECT_TRUE(body.contains(words)) << words;
}

// The counts of the summaries and footers reach the workbook as numbers, in a
// cell beside their caption: a group's footer, a grouped report's footer and
// the footer of a report without groups.
TEST_F(ShippedReports, SummariesAndFootersReachTheWorkbookWithTheirNumbersAsNumbers)
{
    // The expected numbers come from the season: 5 matches in a round and 4 members.
    struct Case {
        const char *file;
        const char *caption;
        double count;
    } cases[] = {
        {"FixtureByRound_O.rpt", "Matches in the round:", 5},
        {"MemberListByClub_O.rpt", "Members in all:", 4},
        {"MemberContactList_O.rpt", "Members listed:", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        report::Application engine;
        auto r = engine.openReport(QDir(Installed).filePath(QLatin1String(c.file)));
        r->logOn(&module.MainFIBDatabase);
        r->exportOptions().formatType = 36; // Excel 97
        r->exportOptions().diskFileName = files.filePath(QStringLiteral("summary.xls"));
        r->exportReport();
        // Reads the file as a zip of XML sheets, whatever its extension says.
        const QList<QVariantList> rows = workbookRows(r->exportOptions().diskFileName);
        ASSERT_FALSE(rows.isEmpty());
        bool found = false;
        for (const QVariantList &row : rows) {
            // The caption must fill its cell exactly. A cell holding "Members in all: 4" as one
            // text would not match, and the test would end at the check on found.
            const qsizetype at = row.indexOf(QVariant(QString::fromLatin1(c.caption)));
            if (at < 0)
                continue;
            found = true;
            QVariant next;
            // Skips empty cells between caption and number, since the columns of the sheet need
            // not be adjacent.
            for (qsizetype k = at + 1; k < row.size() && !next.isValid(); ++k)
                next = row[k];
            EXPECT_EQ(next.typeId(), QMetaType::Double) << "a number cell, not text: " << next.toString().toStdString();
            EXPECT_EQ(next.toDouble(), c.count);
            // The first row with the caption is enough. In the fixture that is the first round's
            // footer; the later rounds are not compared.
            break;
        }
        EXPECT_TRUE(found) << c.caption << " is not a cell of its own in the workbook";
    }
}

// The season statistics reports show the statistics the sport's competitions
// record, headed by their abbreviations as in the statistics view, after the
// games; their data exports head each column with the statistic's name. The
// one sport that has season rows is shown, whichever sport the database
// calls its own.
TEST_F(ShippedReports, TheSeasonStatisticsShowTheStatisticsTheSportRecords)
{
    constexpr int Basketball = 6;
    exec(QStringLiteral("update COMP set SPORT_ID = 6 where COMP_ID = 1"));
    // Makes competition 1 record statistics by copying the codes of sport 6, with CODEID serving
    // as display order too.
    exec(QStringLiteral("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID, DISPLAYORDER) "
                        "select 1, CODETYPE, UNIQUEID, CODEID, CODEID from STATCODES "
                        "where SPORTID = 6 and CODETYPE in (-7, -8)"));
    // Values unlikely to occur elsewhere on the page, so that finding 317 or 48.5 means the
    // statistic was printed.
    exec(QStringLiteral("update SEASONSTATS set STAT21 = 317, STAT34 = 93, STAT37 = 48.5 where PLAYERID = 2"));
    exec(QStringLiteral("update TEAMSEASONSTATS set STAT21 = 1402, STAT24 = 551 where TEAMID = 7"));
    struct Case {
        const char *name;
        int sport;
        QStringList shown, notShown;
        // Left empty, the workbook part is skipped for that case, and exportedValue is then not
        // used.
        QStringList exportHeadings;
        double exportedValue;
    } cases[] = {
        {"Player Season Statistics", Basketball,
         {"Smith, Anne", "Team total: 12", "2PA", "PTS", "REB", "FG%", "317", "93", "48.5"}, {}, {"Points", "Rebounds"}, 317},
        {"Team Season Statistics", Basketball, {"Team 7", "Competition total: 20", "PTS", "REB", "BLKR", "1402", "551"}, {},
         {"Points", "Rebounds"}, 1402},
        {"Player Season Statistics", 1, {"Smith, Anne", "Team total: 12", "PTS", "317"}, {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of sport " + std::to_string(c.sport));
        const QVariantList r = row(QStringLiteral("select FILENAME, TITLE from REPORTS where NAME = ?"), {QLatin1String(c.name)});
        ASSERT_EQ(r.size(), 2);
        TReportPreparation values;
        values.Connection = &module.MainFIBDatabase;
        values.SportId = c.sport;
        const QString pdf = files.filePath(QStringLiteral("stats.pdf"));
        TKBYCrpe run;
        PrepareReport(run, QDir(Installed).filePath(r[0].toString()), r[1].toString(), toExport, false, values);
        expectPdfWords(run, pdf, c.shown, c.notShown);
        // With the variable set, the PDFs are also copied to that folder for a person to look at.
        // QFile::copy does not replace an existing file, so pictures of an earlier run stay until
        // removed.
        if (const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR"); !shots.isEmpty())
            QFile::copy(pdf, shots + QStringLiteral("/%1-%2.pdf").arg(r[0].toString()).arg(c.sport));
        if (c.exportHeadings.isEmpty())
            continue;
        // The same prepared run is exported again, this time as a workbook, so both outputs come
        // from one preparation.
        run.Report()->exportOptions().formatType = 36;
        run.Report()->exportOptions().diskFileName = files.filePath(QStringLiteral("stats.xlsx"));
        run.Export();
        const QList<QVariantList> rows = workbookRows(files.filePath(QStringLiteral("stats.xlsx")));
        ASSERT_FALSE(rows.isEmpty());
        // The first row holds the headings, which here are full names such as "Points", where the
        // PDF has "PTS".
        for (const QString &h : c.exportHeadings)
            EXPECT_TRUE(rows.first().contains(QVariant(h))) << h.toStdString();
        bool found = false;
        // The value is looked for as a double in any row; a statistic written as text is kept as a
        // string by workbookRows.
        for (const QVariantList &line : rows)
            found = found || line.contains(QVariant(c.exportedValue));
        EXPECT_TRUE(found) << "the statistic as a number";
    }
}

// With competitions of two sports the reports ask which sport to show (the
// database's own sport offered first) and show that sport's competitions
// only, under that sport's statistics: a sport whose competitions record
// none shows the games only. Cancelling the question closes the report.
TEST_F(ShippedReports, TheSeasonStatisticsOfTwoSportsShowEachUnderItsOwnStatistics)
{
    constexpr int Basketball = 6, Football = 1;
    exec(QStringLiteral("update COMP set SPORT_ID = 6 where COMP_ID = 1"));
    exec(QStringLiteral("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID, DISPLAYORDER) "
                        "select 1, CODETYPE, UNIQUEID, CODEID, CODEID from STATCODES "
                        "where SPORTID = 6 and CODETYPE in (-7, -8)"));
    exec(QStringLiteral("update SEASONSTATS set STAT21 = 317 where PLAYERID = 2"));
    exec(QStringLiteral("update TEAMSEASONSTATS set STAT21 = 1402 where TEAMID = 7"));
    // Competition 2 belongs to sport 1 and gets no ACTIVESTATS rows, which makes it the sport that
    // records no statistics.
    exec(QStringLiteral("insert into COMP (COMP_ID, NAME, SPORT_ID, RECSTATUS) values (2, 'Winter Cup', 1, 1)"));
    exec(QStringLiteral("insert into TEAMS (TEAM_ID, NAME) values (11, 'Rovers')"));
    // The 999 sits in a statistic its competition does not record, so it must not be printed under
    // either sport. The 888 of the next statement does the same for the team report.
    exec(QStringLiteral("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, GAMESPLAYED, TEAMGAMES, STAT21) "
                        "values (4, 11, 2, 3, 3, 999)"));
    exec(QStringLiteral("insert into TEAMSEASONSTATS (TEAMID, COMPID, GAMESPLAYED, FINALSGAMESPLAYED, STAT21) "
                        "values (11, 2, 3, 0, 888)"));
    QStringList sports;
    // The names are read from the database, so the test does not depend on how the sports are
    // called there.
    for (int id : {Basketball, Football})
        sports << row(QStringLiteral("select NAME from SPORTS where ID = ?"), {id}).value(0).toString().trimmed();
    // The question lists the sports by name, so their places depend on which name sorts first.
    const bool basketballFirst = sports[0] < sports[1];
    // Gives a sport's place in the list. If Basketball sorts first it is 0 and Football 1; if not,
    // both comparisons turn round and Football is 0.
    auto indexOf = [&](int sport) { return (sport == Basketball) == basketballFirst ? 0 : 1; };
    struct Case {
        const char *name;
        int sport;
        QStringList shown, notShown;
    } cases[] = {
        {"Player Season Statistics", Basketball, {"Open 2008", "Smith, Anne", "PTS", "317"}, {"Winter Cup", "Rovers", "999"}},
        {"Player Season Statistics", Football, {"Winter Cup", "Rovers", "Brown"}, {"Open 2008", "Smith, Anne", "PTS", "999"}},
        {"Team Season Statistics", Basketball, {"Team 7", "PTS", "1402"}, {"Winter Cup", "Rovers", "888"}},
        {"Team Season Statistics", Football, {"Winter Cup", "Rovers"}, {"Team 7", "PTS", "1402", "888"}},
    };
    TReportPreparation values;
    values.Connection = &module.MainFIBDatabase;
    // The database's own sport stays Basketball throughout, so in the Football cases it is the
    // answer, not this value, that must decide what is shown.
    values.SportId = Basketball;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of sport " + std::to_string(c.sport));
        const QVariantList r = row(QStringLiteral("select FILENAME, TITLE from REPORTS where NAME = ?"), {QLatin1String(c.name)});
        ASSERT_EQ(r.size(), 2);
        // Forgets the previous case's questions, so the last one asked below belongs to this case.
        dialogs.clear();
        // The answer has to be waiting before PrepareReport is called, because the question is
        // asked during that call.
        dialogs.answerChoice(indexOf(c.sport), QStringLiteral("sport"));
        const QString pdf = files.filePath(QStringLiteral("stats.pdf"));
        TKBYCrpe run;
        PrepareReport(run, QDir(Installed).filePath(r[0].toString()), r[1].toString(), toExport, false, values);
        // Nothing left waiting means the question was really asked and took the answer.
        ASSERT_EQ(dialogs.pending(), 0);
        const QStringList offered = basketballFirst ? sports : QStringList{sports[1], sports[0]};
        EXPECT_EQ(dialogs.asked().last().items, offered);
        // The sport marked at the start is the database's own, whichever one the case goes on to
        // choose.
        EXPECT_EQ(dialogs.asked().last().current, indexOf(Basketball));
        // A closed report leaves a null pointer, which expectPdfWords would go on to use.
        ASSERT_TRUE(run.Report());
        expectPdfWords(run, pdf, c.shown, c.notShown);
    }
    dialogs.clear();
    dialogs.answerCancel(QStringLiteral("sport"));
    TKBYCrpe run;
    PrepareReport(run, QDir(Installed).filePath(QStringLiteral("PlayerSeasonStats_O.rpt")), QStringLiteral("Player Season Statistics"),
                  toExport, false, values);
    // After a cancelled question the run holds no report, so a caller has to test for that before
    // exporting.
    EXPECT_FALSE(run.Report());
}
