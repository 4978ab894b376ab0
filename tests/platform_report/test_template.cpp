// The template format: what a template holds, and the file and line of every fault.

#include "ReportFixture.h"

#include <platform/report/ReportTemplate.h>

using namespace pennant;
using namespace pennant::report;

TEST(ReportTemplate, ReadsBlocksInOrderWithContinuedValues)
{
    // The text mixes the forms the format allows: a comment line, keys given twice, indented lines
    // that carry on the value above, and objects that belong to the section before them.
    const TemplateDef t = parseTemplate(QStringLiteral(R"(# comment
[report]
title = Fixtures
comments = first line
  second line
orientation = landscape
table = MATCHES m
table = TEAMS
from = MATCHES m
  join TEAMS on TEAMS.TEAM_ID = m.TEAM_1
selection = {Matches.Round} = 1
order = {Matches.Match_Date} desc, {Matches.Match_ID}

[parameter LangAbbrev]
type = 12
value = EN

[formula PageXofY]
text = 'Page '+ToText(PageNumber,0)

[section Head]
type = pageheader
height = 20
backcolor = #EEEEEE

[object Logo]
kind = 9
picture = logo.png
xscaling = 1.5

[section Lines]
type = details
height = 12

[object Team]
kind = 1
field = 1
source = {Teams.Name}
font = Serif, 11, bold, italic
align = right
)"),
                                        QStringLiteral("t.rpt"));
    EXPECT_EQ(t.title, "Fixtures");
    // An indented line is joined to the value above with a line break and loses its indent; the
    // from clause below follows the same rule.
    EXPECT_EQ(t.comments, "first line\nsecond line");
    EXPECT_TRUE(t.landscape);
    // The repeated table key adds an entry each time. The second one gives no alias, so the
    // table's own name serves as one.
    ASSERT_EQ(t.tables.size(), 2);
    EXPECT_EQ(t.tables[0].alias, "m");
    EXPECT_EQ(t.tables[1].alias, "TEAMS");
    EXPECT_EQ(t.from, "MATCHES m\njoin TEAMS on TEAMS.TEAM_ID = m.TEAM_1");
    // The order is split at its commas and trimmed, and the direction stays part of the text of
    // its entry.
    EXPECT_EQ(t.order, QStringList({"{Matches.Match_Date} desc", "{Matches.Match_ID}"}));
    ASSERT_EQ(t.parameters.size(), 1);
    EXPECT_EQ(t.parameters[0].valueType, 12);
    ASSERT_EQ(t.sections.size(), 2);
    EXPECT_EQ(t.sections[0].type, SectionType::PageHeader);
    EXPECT_EQ(t.sections[0].backColor, "#EEEEEE");
    // Logo follows [section Head] and Team follows [section Lines], so each section holds one
    // object. The sizes are asserted before the lists are indexed.
    ASSERT_EQ(t.sections[0].objects.size(), 1);
    EXPECT_EQ(t.sections[0].objects[0].kind, okPicture);
    EXPECT_DOUBLE_EQ(t.sections[0].objects[0].xScaling, 1.5);
    const ReportObject &team = t.sections[1].objects[0];
    // The template's numbers and words become typed values: field = 1 is a database field, and
    // align = right is stored as 2.
    EXPECT_EQ(team.fieldKind, fkDatabase);
    EXPECT_EQ(team.font.family, "Serif");
    EXPECT_DOUBLE_EQ(team.font.size, 11);
    EXPECT_TRUE(team.font.bold && team.font.italic);
    EXPECT_EQ(team.align, 2);
}

TEST(ReportTemplate, EveryFaultNamesItsFileAndLine)
{
    struct Case {
        const char *text;
        int line;
        const char *words;
    } cases[] = {
        {"[report]\ntitle = x\n[section S]\nheight = 10\n", 3, "has no type"},
        {"[report]\n[section S]\ntype = bandheader\n", 3, "unknown section type \"bandheader\""},
        {"[report]\n[object O]\nkind = 2\n", 2, "comes before any section"},
        {"[report]\n[section S]\ntype = details\n[object O]\nkind = 2\nleft = ten\n", 6, "needs a whole number"},
        {"[report]\n[section S]\ntype = details\n[object O]\nkind = 12\n", 4, "kind from 1 to 9"},
        {"[report]\ncolour = red\n", 2, "unknown key \"colour\""},
        {"[report]\n[widget W]\n", 2, "unknown block \"widget\""},
        {"title = x\n", 1, "before the first block"},
        {"[report]\njust words\n", 2, "key = value"},
        {"[report]\n[section S]\ntype = details\n[object O]\nkind = 5\n", 4, "names no sub-report"},
        {"[report]\n[section S]\ntype = details\nbackcolor = not-a-colour\n", 4, "is not a colour"},
        {"[report]\n[report]\n", 2, "a second [report] block"},
        {"[report]\norientation = sideways\n", 2, "portrait or landscape"},
        {"[report]\n[group G]\norder = sideways\n", 3, "ascending, descending or original"},
        {"[report]\n[group G]\nkeeptogether = maybe\n", 3, "needs yes or no"},
        {"[report]\n[group G]\n", 2, "has no \"on\""},
        {"[report]\n[group G]\non = {T.F}\n[group g]\non = {T.F}\n", 4, "a second group named g"},
        {"[report]\n[group G]\non = {T.F}\nnewpageafter = {?Flag\n", 4, "the group G has an error at position 1"},
        {"[report]\n[section S]\ntype = groupfooter\n", 2, "names no group"},
        {"[report]\n[section S]\ntype = details\ngroup = G\n", 4, "no group named \"G\""},
        {"[report]\n[group G]\non = {T.F}\n[section S]\ntype = details\ngroup = G\n", 4, "only group headers"},
        {"[report]\nselection = {T.F} in [1,\n", 2, "record selection formula has an error"},
        {"[report]\n[section S]\ntype = details\n[object O]\nkind = 1\nfield = 3\nsource = sum\n", 4, "needs a field"},
        {"[report]\n[group G]\non = {T.F}\n[section S]\ntype = details\n[object O]\nkind = 7\nsource = count\n", 6,
         "names no group"},
    };
    for (const Case &c : cases) {
        try {
            // The path names no real file; the parser is handed the text and needs the name for
            // its messages only.
            parseTemplate(QString::fromUtf8(c.text), QStringLiteral("/reports/Bad.rpt"));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TemplateError &e) {
            const QString text = e.text();
            EXPECT_TRUE(text.startsWith(QStringLiteral("/reports/Bad.rpt, line %1: ").arg(c.line))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.words))) << text.toStdString();
        }
    }
}

TEST(ReportTemplate, AMissingFileOrReportBlockIsNamed)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("Missing.rpt"));
    try {
        // The scratch folder exists but the file was never written, so reading it is what fails.
        // No line can be named then, and only the path is checked.
        loadTemplate(path);
        ADD_FAILURE();
    } catch (const TemplateError &e) {
        EXPECT_TRUE(e.text().startsWith(path)) << e.what();
    }
    try {
        parseTemplate(QStringLiteral("# nothing\n"), QStringLiteral("Empty.rpt"));
        ADD_FAILURE();
    } catch (const TemplateError &e) {
        // A block that is absent altogether has no line to point at, so the message goes from the
        // file name straight to the fault. The comment line in the text does not count as content.
        EXPECT_EQ(e.text(), "Empty.rpt: no [report] block");
    }
}
