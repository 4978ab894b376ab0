/*
 * Checks small helpers against fixed expected values: searching and cleaning text, parsing and
 * rounding numbers, reading XML, encoding files and handling Qt widgets. Tests with many inputs
 * walk a table of cases and add the case to the failure message. Nothing is shared between tests,
 * so they can run in any order: files go to a temporary directory, and the default locale and the
 * dialogs are replaced through scoped objects. Calls that would reach the archive end in a
 * recording class, whose list is then compared.
 */
#include "../platform_sys/QtPrint.h"

#include "platform/sys/Errors.h"
#include "platform/ui/FieldBinding.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "core/TextHelpers.h"
#include "shell/forms/EditorHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pennant;

namespace {

// Runs a test under a locale with "," thousands and "." decimal separators.
struct EnglishLocale {
    // The member is initialised before the body runs, so it holds the old default when the new one
    // is set. The destructor puts it back even when an ASSERT leaves the test early; otherwise
    // later tests would parse numbers under this locale.
    EnglishLocale() : previous(QLocale()) { QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia)); }
    ~EnglishLocale() { QLocale::setDefault(previous); }
    QLocale previous;
};

TEST(ListsAndTexts, Searching)
{
    // "Netball" and "netball" differ in case alone and "Cricket" is there twice, so the results
    // show both the case rule and that the first match wins: the exact search for "netball" gives
    // 2, the one ignoring case gives 0.
    const QStringList list = {"Netball", "Cricket", "netball", "Cricket"};
    EXPECT_EQ(IndexInList(list, "Cricket"), 1);
    EXPECT_EQ(IndexInList(list, "netball"), 2);
    EXPECT_EQ(IndexInList(list, "Soccer"), -1);
    EXPECT_EQ(IndexInList({}, "Soccer"), -1);
    EXPECT_EQ(IndexInListNoCase(list, "NETBALL"), 0);
    EXPECT_EQ(IndexInListNoCase({}, "x"), -1);

    QComboBox combo;
    combo.addItems({"Internal", "Inward", "Outward"});
    EXPECT_EQ(IndexInComboItems(&combo, "outward"), 2);
    EXPECT_EQ(IndexInComboItems(&combo, "Sideways"), -1);
}

TEST(ListsAndTexts, PositionOfTheNthOccurrence)
{
    // Positions count from 1, and 0 means not found, which also covers an n below 1, an empty
    // search text and an empty source. In "aabb" the first "ab" is at 2; cutting it leaves "ab" at
    // 1, and adding the two characters cut gives 3.
    struct Case {
        int n;
        const char *sub;
        const char *s;
        int pos;
    };
    const Case cases[] = {
        {1, "ab", "xxabxxab", 3},
        {2, "ab", "xxabxxab", 7},
        {3, "ab", "xxabxxab", 0},
        {0, "ab", "xxabxxab", 0},
        {-1, "ab", "xxabxxab", 0},
        {2, "ab", "aabb", 3}, // cutting the first "ab" out of "aabb" forms a second one
        {2, ",", "1,2,3", 4},
        {1, "", "abc", 0},
        {1, "x", "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PosOfOccurrence(c.n, c.sub, c.s), c.pos) << c.n << " " << c.sub << " in " << c.s;
}

TEST(ListsAndTexts, Cleaning)
{
    // Control characters and blanks go from both ends, here even a trailing \x01, while the line
    // break between the two rounds stays.
    EXPECT_EQ(TrimCRLF("\r\n\t  Round 1\r\nRound 2 \r\n\x01"), "Round 1\r\nRound 2");
    EXPECT_EQ(TrimCRLF(" \r\n "), "");
    EXPECT_EQ(AlphaNumericOnly("St. Kilda-2 Sharks"), "STKILDA2SHARKS");
    // The accented letter is dropped, not turned into a plain E: letters outside ASCII do not
    // count as alphanumeric here.
    EXPECT_EQ(AlphaNumericOnly(QString::fromUtf8("Caf\xc3\xa9 9")), "CAF9");
    EXPECT_EQ(ClearanceStatusText(0), "Pending");
    EXPECT_EQ(ClearanceStatusText(1), "Approved");
    EXPECT_EQ(ClearanceStatusText(2), "Refused");
    EXPECT_EQ(ClearanceStatusText(3), "Automatic");
    // A code outside 0 to 3 gives back the caller's fallback text.
    EXPECT_EQ(ClearanceStatusText(4, "as before"), "as before");
}

TEST(Numbers, MasksAndParsing)
{
    EnglishLocale locale;
    EXPECT_EQ(DecimalFormatMask(0), "0");
    EXPECT_EQ(DecimalFormatMask(2), "0.00");
    EXPECT_EQ(DecimalFormatMask(3), "0.000");
    // The "," is accepted as a thousands separator because of the locale set above; under a locale
    // that uses "," for decimals the same text would read differently.
    EXPECT_DOUBLE_EQ(ParseFloatDef("1,234.5", -1), 1234.5);
    EXPECT_DOUBLE_EQ(ParseFloatDef(" 12.25 ", -1), 12.25);
    EXPECT_DOUBLE_EQ(ParseFloatDef("-3", -1), -3);
    EXPECT_DOUBLE_EQ(ParseFloatDef("twelve", -1), -1);
    EXPECT_DOUBLE_EQ(ParseFloatDef("", 7), 7);
}

TEST(Numbers, RoundHalfUp)
{
    struct Case {
        int digits;
        double value;
        double expected;
    };
    // 1.005 and 2.675 have no exact binary form and are stored slightly below the half, so plain
    // scaling and rounding can lose the last step; 1.01 and 2.68 are expected all the same.
    // Negative halves go away from zero: -2.5 gives -3, not -2.
    const Case cases[] = {
        {2, 1.235, 1.24}, {2, 1.2349, 1.23}, {2, 1.2, 1.2},   {2, 1.005, 1.01}, {2, 2.675, 2.68},
        {0, 2.5, 3},      {0, 2.49, 2},      {1, 0.05, 0.1},  {2, 0, 0},        {2, 100.125, 100.13},
        {2, -1.235, -1.24}, {2, -1.236, -1.24}, {2, -1.234, -1.23}, {0, -2.5, -3},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RoundHalfUp(c.digits, c.value), c.expected) << c.digits << " " << c.value;
}

TEST(Xml, AttributesAndChildren)
{
    QDomDocument doc;
    // The children "team" and "Team" differ in case alone: "Team" must find B although A stands
    // before it, and "TEAM" must find nothing.
    ASSERT_TRUE(doc.setContent(QStringLiteral("<game id=\"17\"><team name=\"A\"/><Team name=\"B\"/><team name=\"C\"/></game>")));
    const QDomNode game = doc.documentElement();
    EXPECT_EQ(GetXmlAttribute(game, "id", "0"), "17");
    EXPECT_EQ(GetXmlAttribute(game, "venue", "none"), "none");
    // A null node is allowed and gives the default, so the result of a failed child search can be
    // passed straight on.
    EXPECT_EQ(GetXmlAttribute(QDomNode(), "id", "none"), "none");
    EXPECT_EQ(GetXmlAttribute(FindXmlChild(game, "Team"), "name", ""), "B");
    EXPECT_EQ(GetXmlAttribute(FindXmlChild(game, "team"), "name", ""), "A");
    EXPECT_TRUE(FindXmlChild(game, "TEAM").isNull());
}

// The marker keeps a file that cannot be opened apart from an empty one. In the zero-byte case a
// missing output would count as one line instead of none and fail.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not the
// calling test. The file is closed when f goes out of scope, so the bytes are on disk for the next
// reader.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Base64EncodeFile, LinesOfSeventySixCharactersWithoutAFinalBreak)
{
    QTemporaryDir dir;
    struct Case {
        int size;
        int lines;
        int lastLine;
    };
    // 57 bytes make one full line of 76 characters, so 2736 bytes (48 times 57) end exactly on a
    // line and one byte more starts another with 4 characters. For 10000 bytes, 175 full lines
    // take 9975; the remaining 25 need 9 groups of 4, which is 36.
    const Case cases[] = {
        {0, 0, 0}, {1, 1, 4}, {57, 1, 76}, {58, 2, 4}, {2736, 48, 76}, {2737, 49, 4}, {10000, 176, 36},
    };
    for (const Case &c : cases) {
        QByteArray data(c.size, '\0');
        // 37 is odd, so the pattern runs through all 256 byte values before it repeats, and
        // neighbouring blocks of 57 bytes differ; a lost or swapped block would show in the
        // decoded data.
        for (int i = 0; i < c.size; ++i)
            data[i] = char((i * 37 + 11) & 0xff);
        const QString src = dir.filePath(QStringLiteral("photo%1.jpg").arg(c.size));
        const QString dst = src + ".b64";
        writeFile(src, data);
        Base64EncodeFile(src, dst);
        const QByteArray out = readFile(dst);
        // Splitting an empty array gives one empty element, not an empty list, so no output has to
        // be turned into no lines here.
        const QList<QByteArray> lines = out.isEmpty() ? QList<QByteArray>() : out.split('\n');
        ASSERT_EQ(lines.size(), c.lines) << c.size;
        for (int i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(lines.at(i).size(), 77) << c.size << " line " << i; // 76 characters and CR
            EXPECT_TRUE(lines.at(i).endsWith('\r'));
        }
        if (!lines.isEmpty()) {
            EXPECT_EQ(lines.last().size(), c.lastLine) << c.size;
        }
        EXPECT_FALSE(out.endsWith('\n'));
        // replace() changes the array it is called on, so it works on a copy.
        EXPECT_EQ(QByteArray::fromBase64(QByteArray(out).replace("\r\n", "")), data) << c.size;
    }
    EXPECT_EQ(readFile(dir.filePath("photo57.jpg.b64")).size(), 76);
    EXPECT_EQ(readFile(dir.filePath("photo58.jpg.b64")).size(), 76 + 2 + 4);
}

TEST(Base64EncodeFile, AMissingSourceRaisesAndWritesNothing)
{
    QTemporaryDir dir;
    EXPECT_THROW(Base64EncodeFile(dir.filePath("missing.jpg"), dir.filePath("out.b64")), EInOutError);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.b64")));
}

TEST(Grids, ClearingEmptiesEveryCellAndNothingElse)
{
    QTableWidget grid(2, 3);
    grid.setHorizontalHeaderLabels({"Round", "Date", "Venue"});
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    // Data under another role shows that clearing blanks the text of the existing items; putting
    // fresh items in their place would lose the 42.
    grid.item(1, 2)->setData(Qt::UserRole, 42);
    ClearStringGrid(&grid);
    int cells = 0;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c, ++cells)
            EXPECT_EQ(grid.item(r, c)->text(), "");
    EXPECT_EQ(cells, 6);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "Date");
    EXPECT_EQ(grid.item(1, 2)->data(Qt::UserRole), QVariant(42));
}

TEST(Grids, MultiSelectSwitchesBetweenRowsAndCells)
{
    QTableWidget grid(3, 3);
    SetGridMultiSelect(&grid, true);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(grid.isCornerButtonEnabled());
    SetGridMultiSelect(&grid, false);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectItems);
    // The triggers are a set of flags, so this tests one bit and leaves open which others are set.
    EXPECT_TRUE(grid.editTriggers() & QAbstractItemView::DoubleClicked);
    EXPECT_FALSE(grid.isCornerButtonEnabled());
}

TEST(HideFieldControls, HidesTheFieldsEditorsLabelsAndCheckBoxesOnly)
{
    QWidget form;
    // Two sources with a field of the same name: the editor bound to the second must stay, so the
    // name alone is not enough to match.
    QObject members, other;
    auto *layout = new QFormLayout(&form);
    auto *email = new QLineEdit(&form);
    auto *emailOther = new QLineEdit(&form);
    auto *phone = new QLineEdit(&form);
    auto *check = new QCheckBox("E-mail newsletter", &form);
    layout->addRow("E-mail", email);
    layout->addRow("E-mail elsewhere", emailOther);
    layout->addRow("Phone", phone);
    layout->addRow(check);
    ui::bindToField(email, &members, "EMAIL");
    ui::bindToField(emailOther, &other, "EMAIL");
    ui::bindToField(phone, &members, "PHONE");
    // The different spelling, like "email" in the call below, shows that field names are matched
    // without regard to case. The check box has no separate label in the layout, unlike the line
    // edits.
    ui::bindToField(check, &members, "Email");
    form.show();

    HideFieldControls(&form, &members, "email");
    EXPECT_TRUE(email->isHidden());
    EXPECT_TRUE(check->isHidden());
    EXPECT_FALSE(emailOther->isHidden());
    EXPECT_FALSE(phone->isHidden());
    EXPECT_TRUE(qobject_cast<QLabel *>(layout->labelForField(email))->isHidden());
    EXPECT_FALSE(qobject_cast<QLabel *>(layout->labelForField(phone))->isHidden());
}

struct RecordingArchiver : CompetitionArchiver {
    struct Call {
        bool archive;
        int compID;
        QString ids;
    };
    // The third argument is not recorded, so these tests do not notice its value.
    bool ArchiveCompetition(int compID, const QString &ids, bool) override
    {
        calls.append({true, compID, ids});
        return true;
    }
    bool UnarchiveCompetition(int compID, const QString &ids) override
    {
        calls.append({false, compID, ids});
        return true;
    }
    QList<Call> calls;
};

TEST(Menus, SetMenuItemsVisibleSwitchesTheTopLevelItemsOnly)
{
    QMenu popup;
    QAction *edit = popup.addAction("Edit");
    QAction *remove = popup.addAction("Remove");
    QMenu *more = popup.addMenu("More");
    QAction *inner = more->addAction("Inner");
    SetMenuItemsVisible(&popup, false);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(remove->isVisible());
    EXPECT_FALSE(more->menuAction()->isVisible());
    // An entry of the submenu keeps its own flag; it goes out of reach because the action that
    // opens the submenu is hidden.
    EXPECT_TRUE(inner->isVisible());
    SetMenuItemsVisible(&popup, true);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(more->menuAction()->isVisible());
}

TEST(ArchiveCompetitionList, OneCallForOneOrSeveralCompetitionsThenTheInformation)
{
    ui::ScriptedDialogs d;
    ui::ScopedDialogs use(d);
    RecordingArchiver archiver;

    ArchiveCompetitionList({}, "Archive", archiver);
    EXPECT_TRUE(archiver.calls.isEmpty());
    EXPECT_TRUE(d.asked().isEmpty());

    // An entry is a number, a comma and a name, and the name may contain commas itself, as "B
    // Grade, Reserves" does. One competition is passed as compID with empty ids; several go in one
    // call with their numbers joined by line breaks.
    ArchiveCompetitionList({"17,A Grade 2009"}, "Archive", archiver);
    ArchiveCompetitionList({"17,A Grade 2009", "23,B Grade, Reserves", "40,Colts"}, "Unarchive", archiver);
    ASSERT_EQ(archiver.calls.size(), 2);
    EXPECT_TRUE(archiver.calls.at(0).archive);
    EXPECT_EQ(archiver.calls.at(0).compID, 17);
    EXPECT_EQ(archiver.calls.at(0).ids, "");
    EXPECT_FALSE(archiver.calls.at(1).archive);
    EXPECT_EQ(archiver.calls.at(1).ids, "17\n23\n40");
    ASSERT_EQ(d.asked().size(), 2);
    EXPECT_EQ(d.asked().at(0).text, "Archiving complete");
    EXPECT_EQ(d.asked().at(1).text, "Unarchiving complete");
    EXPECT_EQ(d.asked().at(1).icon, ui::Icon::Information);
}

} // namespace
