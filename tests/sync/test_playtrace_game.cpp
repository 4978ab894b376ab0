// The game set-up document of a seeded match: the golden file, the file's
// replacement, the sections' rules, pictures and refusals.

#include "PlaytraceFixture.h"

#include "sync/PlaytraceGame.h"

#include "core/EPYCException.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QFile>
#include <QRegularExpression>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::sync;
using pennant::testing::children;
using pennant::testing::PlaytraceTest;

namespace {

// Runs the match export against a seeded database and checks the XML it gives, either as a file in
// the fixture's export folder or as text handed back. The checks mostly parse the document, walk
// to one element by a short path and look at its attributes. Two tables drive the parameterized
// tests: one pairs a database change with a single expected attribute or absence, the other pairs
// a failing set-up with the kind of error it must raise. The interface language is global state,
// so the test that switches it also sets it back. The last part stores large pictures and checks
// how they come out.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes, so a missing export shows up as a failed
    // comparison in the caller.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The creation date and time, which change with every run, made fixed; so
// is the age of the member born 29/02/2000, which changes with the years.
QByteArray withoutCreationTime(QByteArray bytes, const QString &age)
{
    // The pattern accepts exactly this layout of digits. A creation element written in another
    // format is not replaced, and the comparison with the golden file then fails.
    static const QRegularExpression creation(
        QStringLiteral(R"(<creation date="\d\d/\d\d/\d\d\d\d" time="\d\d:\d\d:\d\d"/>)"));
    // The age is replaced only together with the captain and dob attributes that follow it, which
    // leaves the other members' ages to be compared as written. With an age of 26, age="26"
    // captain="0" dob="29/02/2000" becomes age="AGE" and the rest stays.
    return QString::fromUtf8(bytes)
        .replace(creation, QStringLiteral(R"(<creation date="dd/mm/yyyy" time="hh:nn:ss"/>)"))
        .replace(QStringLiteral(R"(age="%1" captain="0" dob="29/02/2000")").arg(age),
                 QStringLiteral(R"(age="AGE" captain="0" dob="29/02/2000")"))
        .toUtf8();
}

TEST_F(PlaytraceTest, TheSeededMatchGivesTheGoldenFileAndASecondExportReplacesIt)
{
    const QString path = ExportPlaytraceGame(conn(), MatchID, false);
    EXPECT_EQ(QDir(exportFolder.path()).filePath(QStringLiteral("ptxg1234.xml")), path);
    const QByteArray written = readAll(path);
    // The expected age is read from the database, not matched by a pattern, so a wrong age in the
    // document is left standing and shows as a difference.
    const QString age = scalar(QStringLiteral("select Age from Playraw where Player_ID=101")).toString();
    const QByteArray golden = readAll(QStringLiteral(PLAYTRACE_GOLDEN_DIR "/ptxg1234.xml"));
    // On a difference the normalised text is saved, with its placeholders in place, so it can be
    // compared directly with the golden file. The failure does not end the test, and the checks
    // below still run.
    if (withoutCreationTime(written, age) != golden) {
        QFile actual(QStringLiteral(PLAYTRACE_ACTUAL_DIR "/ptxg1234.xml"));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(withoutCreationTime(written, age));
        ADD_FAILURE() << "the document differs from the golden file; it was written to " PLAYTRACE_ACTUAL_DIR;
    }
    // Well-formed UTF-8 with CR LF line ends.
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
    // Equal counts mean that no LF stands without a CR before it.
    EXPECT_EQ(written.count("\r\n"), written.count('\n'));
    const QDomDocument doc = parse(QString::fromUtf8(written));
    EXPECT_EQ(QStringLiteral("ptxg1234"), doc.documentElement().tagName());
    EXPECT_EQ(QStringLiteral("\u0414\u0438\u043d\u0430\u043c\u043e"),
              children(doc.documentElement().firstChildElement("gameinfo"), "team").at(1).attribute("name"));

    // A second export after a change replaces the file.
    exec(QStringLiteral("update Teams set Name='Northside Falcons' where Team_ID=11"));
    // The path from the first export is reused below, because the file name depends on the match
    // and not on the team's name.
    ExportPlaytraceGame(conn(), MatchID, false);
    const QByteArray second = readAll(path);
    EXPECT_TRUE(second.contains("Northside Falcons"));
    EXPECT_FALSE(second.contains("Northside Hawks"));
    // The folder must hold this one file, so a second export may leave neither a numbered copy nor
    // a work file behind.
    EXPECT_EQ(QStringList{QStringLiteral("ptxg1234.xml")}, QDir(exportFolder.path()).entryList(QDir::Files));
}

// ------------------------------------------------------------------ the sections' rules

// An element by path from the root: names separated by "/", "name#n" the
// n-th (from 1) child of that name.
QDomElement elementAt(const QDomDocument &doc, const QString &path)
{
    QDomElement e = doc.documentElement();
    for (const QString &step : path.split(QLatin1Char('/'))) {
        const QStringList parts = step.split(QLatin1Char('#'));
        // "gameinfo/team#2/standings" takes the first gameinfo, its second team and that team's
        // first standings; a step without "#" counts as 1.
        const int n = parts.size() > 1 ? parts.at(1).toInt() : 1;
        const QList<QDomElement> list = children(e, parts.at(0));
        // Too few children give a null element, which callers test with isNull(). The check also
        // keeps the index n - 1 below within the list.
        if (list.size() < n)
            return {};
        e = list.at(n - 1);
    }
    return e;
}

// One row is one export and one expectation. A null attribute means the element must be missing, a
// null expected value means the attribute must be missing, and an empty string means the attribute
// is there but empty.
struct Variation
{
    // Also the source of the test's name, so it must stay unique once punctuation is replaced, and
    // the words "interface language" in it switch the export to FR.
    const char *what;
    std::vector<const char *> change;  // statements run on the seeded database first
    const char *element;
    const char *attribute;             // nullptr: the element is not there
    const char *expected;              // nullptr: the attribute is not there
};

// Rows repeat the same change when several attributes depend on it, since a row can check one
// attribute. A change may hold several statements, which run in the order given.
const Variation Variations[] = {
    {"one referee: the second is empty", {"delete from MatchUmpires where UmpireNo in (3,4,5)"},
     "gameinfo/officials/referee#2", "name", ""},
    {"one referee: an empty referee has an empty online id", {"delete from MatchUmpires where UmpireNo in (3,4,5)"},
     "gameinfo/officials/referee#3", "onlineid", ""},
    {"one referee: an empty referee has no country", {"delete from MatchUmpires where UmpireNo in (3,4,5)"},
     "gameinfo/officials/referee#2", "country", nullptr},
    {"one referee: numbered by position", {"delete from MatchUmpires where UmpireNo in (3,4,5)"},
     "gameinfo/officials/referee#3", "number", "3"},
    {"no commissioner", {"delete from MatchUmpires where UmpireNo=6"}, "gameinfo/officials/commissioner", "name", ""},
    {"the commissioner is found by its type's name",
     {"update MatchUmpires set UmpireNo=0 where UmpireNo=6", "update Codes set Name='Match Commissioner' where UniqueID=90002"},
     "gameinfo/officials/commissioner", "onlineid", "5305"},
    {"sport 7 has no sport", {"update Comp set Sport_ID=7"}, "gameinfo/game", "sport", nullptr},
    {"sport 5 is netball", {"update Comp set Sport_ID=5"}, "gameinfo/game", "sport", "netball"},
    {"time-outs by quarters", {"update Comp set TimeOutStyle='Q'"}, "gameinfo/comp", "timeoutstyle", "quarters"},
    {"time-out style unset", {"update Comp set TimeOutStyle=null"}, "gameinfo/comp", "timeoutstyle", "quarters"},
    {"external venue id 5", {"update Grounds set ExternalOnlineID=5 where Ground_ID=71"}, "gameinfo/venue", "onlineid",
     "5"},
    {"external venue id 0", {"update Grounds set ExternalOnlineID=0 where Ground_ID=71"}, "gameinfo/venue", "onlineid",
     "4471"},
    {"finals game", {"update Matches set GroupNo=1001 where Match_ID=1234"}, "gameinfo/game", "finalsgame", "T"},
    {"finals game's group name", {"update Matches set GroupNo=1001 where Match_ID=1234"}, "gameinfo/game", "group",
     "Finals"},
    {"deleted match", {"update Matches set RecStatus=0 where Match_ID=1234"}, "gameinfo/game", "status", "deleted"},
    {"a match without date lists no games", {"update Matches set Match_Date=null where Match_ID=1234"},
     "gameinfo/schedule/game", nullptr, nullptr},
    {"a match without date", {"update Matches set Match_Date=null where Match_ID=1234"}, "gameinfo/sched", "date",
     "30/12/1899"},
    {"streak not set", {"update Ladders2 set Streak=null where TeamID=11"}, "gameinfo/team#1/standings", "streak", "W0"},
    {"no ladder row: standings without attributes", {"delete from Ladders2 where TeamID=12"},
     "gameinfo/team#2/standings", "position", nullptr},
    {"no head coach: name", {"delete from Officials where OfficialID=1"}, "gameinfo/team#1", "coach", ""},
    {"no head coach: online id", {"delete from Officials where OfficialID=1"}, "gameinfo/team#1", "coachonlineid", "0"},
    {"no head coach: member key", {"delete from Officials where OfficialID=1"}, "gameinfo/team#1", "coachid", "0"},
    {"no captain role: no captainid", {"update Regplay set Status=null where Regplay_ID=1"}, "gameinfo/team#1",
     "captainid", nullptr},
    {"line breaks in a text become LF",
     {"update Teams set Name='Line one'||ascii_char(13)||ascii_char(10)||'two'||ascii_char(13)||'three' "
      "where Team_ID=11"},
     "gameinfo/team#1", "name", "Line one\ntwo\nthree"},
    {"a position in the interface language", {"update Codes set Abbrev_FR='MJ' where UniqueID=90031"},
     "gameinfo/team#1/player#2", "position", "MJ"},
};

class PlaytraceVariationTest : public PlaytraceTest, public ::testing::WithParamInterface<Variation>
{
};

TEST_P(PlaytraceVariationTest, SectionRule)
{
    const Variation &v = GetParam();
    for (const char *sql : v.change)
        exec(QString::fromUtf8(sql));
    // The row is recognised by its description, so rewording that description would run the export
    // in the default language and the expected abbreviation would not appear.
    if (QByteArray(v.what).contains("interface language"))
        Globals().InterfaceLanguage = QStringLiteral("FR");
    QString text;
    ExportPlaytraceGameXml(conn(), MatchID, false, text);
    // Set back before the checks, because a failed ASSERT leaves the function at once and later
    // tests would inherit FR.
    Globals().InterfaceLanguage = QStringLiteral("EN");
    const QDomElement e = elementAt(parse(text), QString::fromUtf8(v.element));
    if (!v.attribute) {
        EXPECT_TRUE(e.isNull()) << v.element << " is there";
        return;
    }
    // This has to stop the test: a null element has no attributes, so a row expecting a missing
    // attribute would otherwise pass when the whole element is missing.
    ASSERT_FALSE(e.isNull()) << v.element;
    const QString name = QString::fromUtf8(v.attribute);
    if (!v.expected)
        EXPECT_FALSE(e.hasAttribute(name)) << e.attribute(name).toStdString();
    else {
        // attribute() gives an empty string for a missing attribute too, so presence is checked
        // separately for the rows that expect "".
        EXPECT_TRUE(e.hasAttribute(name));
        EXPECT_EQ(QString::fromUtf8(v.expected), e.attribute(name));
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, PlaytraceVariationTest, ::testing::ValuesIn(Variations),
                         [](const ::testing::TestParamInfo<Variation> &info) {
                             QString name = QString::fromUtf8(info.param.what);
                             // GoogleTest takes letters, digits and underscores in these names. A
                             // run of other characters becomes one underscore: "one referee:
                             // numbered by position" gives "one_referee_numbered_by_position".
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

// ------------------------------------------------------------------ refusals and failures

struct Failure
{
    const char *what;
    int matchId;
    // A single statement, or nullptr when the seeded data already leads to the failure, as with
    // the unknown match number.
    const char *change;
    bool refusal;  // EPYCException naming the match; otherwise a database error
    // Left at nullptr, the error's text is not checked.
    const char *mentions = nullptr;  // what the database error names
};

class PlaytraceFailureTest : public PlaytraceTest, public ::testing::WithParamInterface<Failure>
{
};

TEST_P(PlaytraceFailureTest, WritesNoFileAndKeepsTheOldOne)
{
    const Failure &f = GetParam();
    if (f.change)
        exec(QString::fromUtf8(f.change));
    // The name is worked out beforehand, since a failing export returns no path.
    const QString path = exportFolder.filePath(PlaytraceGameFileName(f.matchId));
    {
        // The inner block closes the file before the export starts, so the old content is on disk
        // by then.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier export");
    }
    try {
        ExportPlaytraceGame(conn(), f.matchId, true);
        // Recorded without leaving the test, so the checks on the folder still show what the
        // export wrote.
        ADD_FAILURE() << "no failure";
    } catch (const EPYCException &e) {
        // Arriving here is right only for rows marked as refusals, and the message has to carry
        // the match number.
        EXPECT_TRUE(f.refusal) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::number(f.matchId))) << e.message().toStdString();
    } catch (const std::exception &e) {
        EXPECT_FALSE(f.refusal) << e.what();
        if (f.mentions) {
            // Case is ignored because a database may report an unquoted column name in capitals.
            EXPECT_TRUE(QString::fromLocal8Bit(e.what()).contains(QLatin1String(f.mentions), Qt::CaseInsensitive))
                << e.what();
        }
    }
    EXPECT_EQ(QByteArray("an earlier export"), readAll(path));
    // The old file's name must be the only one, so a half-written or temporary file would fail
    // here.
    EXPECT_EQ(QStringList{PlaytraceGameFileName(f.matchId)}, QDir(exportFolder.path()).entryList(QDir::Files));
    // Filled beforehand, so that finding it empty afterwards proves the failing export cleared it.
    QString text = QStringLiteral("left over");
    EXPECT_ANY_THROW(ExportPlaytraceGameXml(conn(), f.matchId, false, text));
    EXPECT_TRUE(text.isEmpty());
}

const Failure Failures[] = {
    {"unknown match", 4321, nullptr, true},
    {"ground without parent venue", 1234, "update Grounds set ParentID=null where Ground_ID=71", true},
    {"player statement fails", 1234, "alter table PlayerDetails drop Suspended_From", false,
     "Suspended_From"},
};

INSTANTIATE_TEST_SUITE_P(Refusals, PlaytraceFailureTest, ::testing::ValuesIn(Failures),
                         [](const ::testing::TestParamInfo<Failure> &info) {
                             QString name = QString::fromUtf8(info.param.what);
                             // Only spaces are replaced here, so a description in this table must
                             // otherwise consist of letters, digits and underscores.
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

// ------------------------------------------------------------------ pictures

// A JPEG of noise, too big to embed as it is.
QByteArray noisyJpeg(int width, int height, int quality)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // The seed comes from the size, so a given size yields the same noise in each run; 500 by 420
    // seeds with 3959920.
    QRandomGenerator random(width * 7919 + height);
    // Random pixels compress badly, which keeps the JPEG large. The OR sets the top byte to 0xff,
    // as the RGB32 format expects.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, random.generate() | 0xff000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", quality);
    return bytes;
}

// The picture's bytes, after checking the base64 lines: 76 characters each,
// every line (the last one too) ended by CR LF.
QByteArray decodedPicture(const QString &value)
{
    EXPECT_TRUE(value.endsWith(QStringLiteral("\r\n")));
    // The closing CR LF leaves an empty last entry, which is checked and then dropped. A value of
    // 100 base64 characters splits into lines of 76 and 24 and that empty entry.
    QStringList lines = value.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.last().isEmpty());
    lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size())
            EXPECT_EQ(76, lines.at(i).size()) << "line " << i;
        else
            EXPECT_LE(lines.at(i).size(), 76);
        // Splitting at CR LF leaves a lone LF inside a line, where it would be caught here.
        EXPECT_FALSE(lines.at(i).contains(QLatin1Char('\n')));
    }
    // The lines are joined before decoding, so the line breaks play no part in the result.
    return QByteArray::fromBase64(lines.join(QString()).toLatin1());
}

TEST_F(PlaytraceTest, PicturesAreEmbeddedHalvedExceptRefereePhotosAndLeaveTheExportFolderAlone)
{
    const QByteArray big = noisyJpeg(500, 420, 90);
    // Makes sure the source is well above the 61440 bytes checked below; a smaller picture could
    // pass without having been reduced.
    ASSERT_GT(big.size(), 150000);
    // The same bytes go into all four places, so any difference in the output comes from how a
    // section treats its picture.
    exec(QStringLiteral("insert into ClubPhoto (Club_ID, Photo, ImageType) values (21, ?, 4)"), {big});
    exec(QStringLiteral("insert into PlayerPhoto (Player_ID, Photo, ImageType) values (301, ?, 4)"), {big});
    exec(QStringLiteral("insert into PlayerPhoto (Player_ID, Photo, ImageType) values (101, ?, 4)"), {big});
    exec(QStringLiteral("update IDCtrl set Logo2=?, Logo2ImageType=4"), {big});
    const QString userLogo = exportFolder.filePath(QStringLiteral("logo2.jpg"));
    {
        QFile f(userLogo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the association's own logo");
    }

    const QString path = ExportPlaytraceGame(conn(), MatchID, true);
    const QDomDocument doc = parse(QString::fromUtf8(readAll(path)));

    for (const char *element : {"gameinfo/logo", "gameinfo/team#1", "gameinfo/team#1/player#2"}) {
        SCOPED_TRACE(element);
        const QDomElement e = elementAt(doc, QString::fromLatin1(element));
        ASSERT_TRUE(e.hasAttribute("picture"));
        const QByteArray jpeg = decodedPicture(e.attribute("picture"));
        // The limit applies to the decoded JPEG, not to the longer base64 text.
        EXPECT_LE(jpeg.size(), 61440);
        const QImage picture = QImage::fromData(jpeg, "JPG");
        ASSERT_FALSE(picture.isNull());
        // Asks only that the picture became narrower than its original 500 pixels, not how often
        // it was halved.
        EXPECT_LT(picture.width(), 500);
    }
    const QDomElement referee = elementAt(doc, QStringLiteral("gameinfo/officials/referee#1"));
    // The referee's photo must come back byte for byte, although it is over the limit the other
    // pictures are held to.
    EXPECT_EQ(big, decodedPicture(referee.attribute("picture")));
    EXPECT_FALSE(elementAt(doc, QStringLiteral("gameinfo/officials/referee#2")).hasAttribute("picture"));
    EXPECT_FALSE(elementAt(doc, QStringLiteral("gameinfo/team#2")).hasAttribute("picture"));
    // The picture's place in the team's attributes: last.
    EXPECT_EQ(QStringLiteral("picture"), pennant::testing::attributeNames(QString::fromUtf8(readAll(path)),
                                                                         QStringLiteral("<team number=\"1\""))
                                             .constLast());

    // The user's file in the export folder is untouched, and no work file is left there.
    EXPECT_EQ(QByteArray("the association's own logo"), readAll(userLogo));
    EXPECT_EQ((QStringList{QStringLiteral("logo2.jpg"), QStringLiteral("ptxg1234.xml")}),
              QDir(exportFolder.path()).entryList(QDir::Files, QDir::Name));

    // Without pictures: none at all.
    QString text;
    // The pictures are still in the database at this point, so their absence is due to the false
    // argument alone.
    ExportPlaytraceGameXml(conn(), MatchID, false, text);
    EXPECT_FALSE(text.contains(QStringLiteral("picture=")));
}

} // namespace
