// The game set-up document of a seeded match: the golden file, the file's
// replacement, the sections' rules, pictures and refusals.

#include "PlaytraceFixture.h"

#include "sync/PlaytraceGame.h"

#include "core/EPYCException.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace pennant;
using namespace pennant::sync;
using pennant::testing::children;
using pennant::testing::PlaytraceTest;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The creation date and time, which change with every run, made fixed; so
// is the age of the member born 29/02/2000, which changes with the years.
QByteArray withoutCreationTime(QByteArray bytes, const QString &age)
{
    static const QRegularExpression creation(
        QStringLiteral(R"(<creation date="\d\d/\d\d/\d\d\d\d" time="\d\d:\d\d:\d\d"/>)"));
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
    const QString age = scalar(QStringLiteral("select Age from Playraw where Player_ID=101")).toString();
    const QByteArray golden = readAll(QStringLiteral(PLAYTRACE_GOLDEN_DIR "/ptxg1234.xml"));
    if (withoutCreationTime(written, age) != golden) {
        QFile actual(QStringLiteral(PLAYTRACE_ACTUAL_DIR "/ptxg1234.xml"));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(withoutCreationTime(written, age));
        ADD_FAILURE() << "the document differs from the golden file; it was written to " PLAYTRACE_ACTUAL_DIR;
    }
    // Well-formed UTF-8 with CR LF line ends.
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
    EXPECT_EQ(written.count("\r\n"), written.count('\n'));
    const QDomDocument doc = parse(QString::fromUtf8(written));
    EXPECT_EQ(QStringLiteral("ptxg1234"), doc.documentElement().tagName());
    EXPECT_EQ(QStringLiteral("\u0414\u0438\u043d\u0430\u043c\u043e"),
              children(doc.documentElement().firstChildElement("gameinfo"), "team").at(1).attribute("name"));

    // A second export after a change replaces the file.
    exec(QStringLiteral("update Teams set Name='Northside Falcons' where Team_ID=11"));
    ExportPlaytraceGame(conn(), MatchID, false);
    const QByteArray second = readAll(path);
    EXPECT_TRUE(second.contains("Northside Falcons"));
    EXPECT_FALSE(second.contains("Northside Hawks"));
    EXPECT_EQ(QStringList{QStringLiteral("ptxg1234.xml")}, QDir(exportFolder.path()).entryList(QDir::Files));
}

} // namespace
