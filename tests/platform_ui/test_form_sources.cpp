// Checks over the sources of the windows. They leave saving to the form
// foundation: no window under src/*/forms posts a row, commits and rolls back
// on failure by itself any more; ui::RecordDialog (and ui::ListEditForm) own
// that sequence. Their widgets and handlers are named for what they do, their
// statements live in the subsystems' logic, and the language code has one
// routine.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include "BuildPaths.h"

namespace {

// A post, then a commit, then a catch that rolls back, within one function body.
const QRegularExpression PostCommitRollback(
    QStringLiteral(R"(\.post\(\);(?:(?!\n\}).){0,400}?\.commit(?:Retaining)?\(\);(?:(?!\n\}).){0,600}?)"
                   R"(catch(?:(?!\n\}).){0,400}?\.rollback(?:Retaining)?\(\))"),
    QRegularExpression::DotMatchesEverythingOption);

// Windows still to be moved onto the record dialog; the list only shrinks.
const QSet<QString> NotYetMoved = {
};

TEST(FormSources, NoWindowHoldsItsOwnPostCommitRollbackSequence)
{
    const QDir src(QStringLiteral(PENNANT_SOURCE_DIR));
    ASSERT_TRUE(src.exists()) << PENNANT_SOURCE_DIR;
    QSet<QString> found;
    int scanned = 0;
    QDirIterator it(src.path(), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = src.relativeFilePath(path);
        if (relative.section(QLatin1Char('/'), 1, 1) != QLatin1String("forms"))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        ++scanned;
        if (PostCommitRollback.match(QString::fromUtf8(f.readAll())).hasMatch())
            found.insert(relative);
    }
    EXPECT_GT(scanned, 50);
    for (const QString &file : found)
        EXPECT_TRUE(NotYetMoved.contains(file)) << file.toStdString() << " saves by itself: use ui::RecordDialog";
    for (const QString &file : NotYetMoved)
        EXPECT_TRUE(found.contains(file)) << file.toStdString() << " no longer saves by itself: take it off the list";
    // The foundation's own windows hold the sequence in the platform, not in a window.
    EXPECT_FALSE(found.contains(QStringLiteral("organisation/forms/LevelsForms.cpp")));
}

// A widget or handler named only by its kind and a number (Button4Click,
// Timer1, StringGrid2, N12Click) says nothing of what it does; such names are
// given by what the control does. The menu items that are named, like all
// their neighbours, by their caption and a number stay.
const QRegularExpression NumberedName(
    QStringLiteral(R"((?<![A-Za-z0-9_:])(?:m_|LMD|LMDDock|cx|Es|DB|Rz)?)"
                   R"(((?i:Button|SpeedButton|BitBtn|Timer|Label|StringGrid|DrawGrid|Grid|ComboBox|TabSheet|Edit|)"
                   R"(MaskEdit|SpinEdit|ButtonEdit|CheckBox|Panel|GroupBox|RadioButton|RadioGroup|Memo|Image|Bevel|)"
                   R"(PageControl|TabControl|Shape|ShapeButton|MenuButton|ListBox|CheckListBox|PopupMenu|MainMenu|)"
                   R"(MenuItem|Splitter|StatusBar|StatusPanel|ToolBar|ToolButton|DateTimePicker|ProgressBar|TreeView|)"
                   R"(ListView|UpDown|ScrollBox|StaticText|Chart|Series)|N)[0-9]+)"
                   R"((?:Click|DblClick|Enter|Exit|Change|Timer|Popup|PropertiesButtonClick|Button|KeyPress|KeyDown|)"
                   R"(Show|Close|DrawCell|SelectCell|MouseDown|MouseUp|DragDrop|DragOver|Select)?(?![A-Za-z0-9_]))"));

// file (under src/) -> names the scan may meet there
const QMultiHash<QString, QString> NumberedNameAllowed = {
    // the Edit menu, named by its caption like every other main menu item
    {QStringLiteral("app/MainForm.cpp"), QStringLiteral("Edit1")},
    // the stored stage code of a normal season, not a control
    {QStringLiteral("competitions/forms/CompsFormTeams.cpp"), QStringLiteral("N0")},
};

TEST(FormSources, NoWidgetOrHandlerIsNamedOnlyByItsKindAndANumber)
{
    const QDir src(QStringLiteral(PENNANT_SOURCE_DIR));
    ASSERT_TRUE(src.exists()) << PENNANT_SOURCE_DIR;
    ASSERT_TRUE(NumberedName.isValid()) << NumberedName.errorString().toStdString();
    // The pattern itself: what it must catch and what it must leave.
    for (const char *caught : {"Button4Click", "SpeedButton7Click", "Timer1", "StringGrid2", "ComboBox13",
                               "TabSheet3Enter", "N12Click", "m_edit2Button", "LMDShapeButton1Click",
                               "Edit1PropertiesButtonClick", "Progressbar2", "label2"})
        EXPECT_TRUE(NumberedName.match(QString::fromLatin1(caught)).hasMatch()) << caught;
    for (const char *left : {"MemberTypes1Click", "Reports1Click", "FixtureGrid1Click", "btnEdit2", "FIBPlayerQuery2",
                             "Calendar1stHalf", ":N2", "n1", "Team_1_Number", "ResultDesc1"})
        EXPECT_FALSE(NumberedName.match(QString::fromLatin1(left)).hasMatch()) << left;

    int scanned = 0;
    QStringList offending;
    QDirIterator it(src.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = src.relativeFilePath(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        ++scanned;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = NumberedName.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            if (NumberedNameAllowed.contains(relative, hit.captured(0)))
                continue;
            const auto line = text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1;
            offending << QStringLiteral("%1:%2 %3").arg(relative).arg(line).arg(hit.captured(0));
        }
    }
    EXPECT_GT(scanned, 200);
    EXPECT_TRUE(offending.isEmpty()) << "named only by a widget kind and a number:\n"
                                     << offending.join(QLatin1Char('\n')).toStdString();
}

// The text of an SQL statement at the start of a string literal: a select of
// columns (a table's every column by its alias, "r.*", too), an update,
// insert, delete or procedure call. Captions such as
// "Select Seed Number" or "Update all teams ..." are not statements.
const QRegularExpression SqlStatementText(
    QStringLiteral(R"("\s*(?:select\s+(?:distinct\b|first\b|case\b|count\s*\(|\*|[\w$]+\.\*|[\w.$]+\s*(?:,|\bfrom\b|\bas\b|\((?!s\))))|)"
                   R"(update\s+[\w$]+\s+set\b|insert\s+into\b|delete\s+from\b|execute\s+(?:procedure|block)\b|)"
                   R"(merge\s+into\b|update\s+or\s+insert\b))"),
    QRegularExpression::CaseInsensitiveOption);

// Windows whose statements still wait to move into their subsystem's logic
// (XxxQueries or the logic of the concern); the list only shrinks. The
// competition form, full match entry and the competition picker are off it.
const QSet<QString> StatementsNotYetMoved = {
};

QString withoutLineComments(const QString &text)
{
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("//")))
            kept << line;
    return kept.join(QLatin1Char('\n'));
}

TEST(FormSources, WindowsLeaveTheirStatementsToTheSubsystemsLogic)
{
    for (const char *statement : {"\"Select * from Comp", "\"select t.FixtureID, t.Name from", "\"Select count(*) from",
                                  "\"Select Distinct Case when", "\"Update Tour set RecStatus=-1", "\"insert into X",
                                  "\"DELETE FROM ROUNDDESC", "\"Select Name from Comp", "\"Select Coalesce(f.Name_%1",
                                  "\"Select r.* from Reports r", "\"Select l.*,c.Ladder_Name as CompName"})
        EXPECT_TRUE(SqlStatementText.match(QString::fromLatin1(statement)).hasMatch()) << statement;
    for (const char *caption : {"\"Select Seed Number", "\"Select up to %1 players", "\"Select new position",
                                "\"Update all teams in this competition", "\"Select Exception Date", "\"Select",
                                "\"Update Player &History Record", "\"Please select Online Group",
                                "\"Select Clearance(s) to Unarchive"})
        EXPECT_FALSE(SqlStatementText.match(QString::fromLatin1(caption)).hasMatch()) << caption;

    const QDir src(QStringLiteral(PENNANT_SOURCE_DIR));
    ASSERT_TRUE(src.exists()) << PENNANT_SOURCE_DIR;
    QSet<QString> found;
    int scanned = 0;
    QDirIterator it(src.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = src.relativeFilePath(path);
        if (relative.section(QLatin1Char('/'), 1, 1) != QLatin1String("forms"))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        ++scanned;
        if (SqlStatementText.match(withoutLineComments(QString::fromUtf8(f.readAll()))).hasMatch())
            found.insert(relative);
    }
    EXPECT_GT(scanned, 100);
    for (const QString &file : found)
        EXPECT_TRUE(StatementsNotYetMoved.contains(file))
            << file.toStdString() << " holds SQL text: put its statements in the subsystem's logic";
    for (const QString &file : StatementsNotYetMoved)
        EXPECT_TRUE(found.contains(file)) << file.toStdString() << " holds no SQL text any more: take it off the list";
}

// The language code of the translated columns is worked out in one place
// (LanguageCode() and InterfaceLanguageCode() in core/Language): no copy
// compares a language with "FR" and "ES" by itself.
TEST(FormSources, TheLanguageCodeIsWorkedOutOnlyByLanguageCode)
{
    const QRegularExpression copy(QStringLiteral(R"("FR"\)?\s*(?:\|\||&&)[^\n;]*"ES")"));
    ASSERT_TRUE(copy.match(QStringLiteral(R"(l == QLatin1String("FR") || l == QLatin1String("ES"))")).hasMatch());
    const QDir src(QStringLiteral(PENNANT_SOURCE_DIR));
    ASSERT_TRUE(src.exists()) << PENNANT_SOURCE_DIR;
    QStringList copies;
    QDirIterator it(src.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = src.relativeFilePath(path);
        if (relative == QLatin1String("core/Language.cpp"))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        if (copy.match(QString::fromUtf8(f.readAll())).hasMatch())
            copies << relative;
    }
    EXPECT_TRUE(copies.isEmpty()) << "a copy of the language code: use LanguageCode()\n"
                                  << copies.join(QLatin1Char('\n')).toStdString();
}

} // namespace
