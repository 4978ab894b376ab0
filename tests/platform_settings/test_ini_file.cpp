/*
 * Checks that an in-memory INI document survives the trip to bytes and back, looks names up the
 * way the registry does, and reports damage without losing the sound lines around it, and that
 * files are replaced whole with the permissions asked for. The document tests work on strings
 * alone: values go in through setValue or parse and are read with value. The write test uses a
 * temporary folder and changes two process-wide settings, the umask and the write observer, which
 * it puts back at its end.
 */
#include "../platform_sys/QtPrint.h"
#include "platform/settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using pennant::settings::IniDocument;

namespace {

TEST(IniDocument, WrittenTextsReadBackExactly)
{
    struct Case {
        const char *section;
        const char *name;
        QString value;
    };
    // The rows include text that a bare name=value line would lose or misread: outer blanks, line
    // breaks, an opening quote, a closing backslash, an equals sign or a bracket in the name,
    // control characters and non-ASCII letters.
    const Case cases[] = {
        {"Software\\Kestrelby\\Pennantry\\TeamsForm\\", "Width", "640"},
        {"Software\\Kestrelby\\Pennantry", "Report Header", "  leading and trailing  "},
        {"Software\\Kestrelby\\Pennantry", "Footer", "line one\nline two\r\nline three"},
        {"Software\\Kestrelby\\Pennantry", "Quoted", "\"starts with a quote\" and ends"},
        {"Software\\Kestrelby\\Pennantry", "Path", "C:\\Reports\\Custom\\"},
        {"Software\\Kestrelby\\Pennantry", "a=b", "name holds an equals sign"},
        {"Software\\Kestrelby\\Pennantry", "[odd", "name starts like a section"},
        {"Software\\Kestrelby\\Pennantry", " padded ", "tab\there, bell\x07 too"},
        {"Software\\Kestrelby\\Pennantry", "Empty", ""},
        {"Software\\Kestrelby\\Pennantry", "Unicode", QString::fromUtf8("Sj\xc3\xb6str\xc3\xb6m \xe2\x82\xac")},
        {"Software\\Kestrelby\\Pennantry\\v7\\PickCompFormGrid\\Pick Comp Grid Layout\\", "SortColumn", "Name"},
    };
    IniDocument doc;
    for (const Case &c : cases)
        doc.setValue(QString::fromUtf8(c.section), QString::fromUtf8(c.name), c.value);

    // A value escaped wrongly on writing can show up here as a damaged line, before the values
    // themselves are compared.
    QStringList problems;
    const IniDocument back = IniDocument::parse(doc.toBytes(), &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    for (const Case &c : cases) {
        const auto v = back.value(QString::fromUtf8(c.section), QString::fromUtf8(c.name));
        // Presence is asserted apart from the text because the "Empty" row stores an empty string,
        // which must not come back as a missing value.
        ASSERT_TRUE(v.has_value()) << c.name;
        EXPECT_EQ(*v, c.value) << c.name;
    }
}

TEST(IniDocument, LookupIgnoresCaseAndTrailingBackslashesAsTheRegistryDoes)
{
    const IniDocument doc = IniDocument::parse("[Software\\Kestrelby\\Pennantry\\TeamsForm\\]\nWidth=640\n");
    EXPECT_EQ(doc.value("SOFTWARE\\kestrelby\\pennantry\\teamsform", "WIDTH").value_or(""), "640");
    EXPECT_EQ(doc.value("Software\\Kestrelby\\Pennantry\\TeamsForm\\", "width").value_or(""), "640");
    // The lookup matches one key exactly: a value in TeamsForm is not seen from the key above it.
    EXPECT_FALSE(doc.value("Software\\Kestrelby\\Pennantry", "Width").has_value());

    IniDocument edited = doc;
    // Writing under another spelling must find the existing entry. There is still one section, the
    // section and the name keep the spelling first stored, and only 640 becomes 800.
    edited.setValue("software\\kestrelby\\pennantry\\teamsform", "WIDTH", "800");
    EXPECT_EQ(edited.sections().size(), 1);
    EXPECT_EQ(edited.sections().first().name, "Software\\Kestrelby\\Pennantry\\TeamsForm\\");
    EXPECT_EQ(edited.sections().first().entries.first().name, "Width");
    EXPECT_EQ(edited.value("Software\\Kestrelby\\Pennantry\\TeamsForm", "Width").value_or(""), "800");
}

TEST(IniDocument, DamagedLinesAreSkippedAndReportedWithTheirLineNumbers)
{
    struct Case {
        const char *text;
        int problemLine;
        const char *why;
    };
    // Every row has one damaged line, with x=1 and y=2 still readable in [A]. In the [Broken row,
    // z=9 follows a header that opened no section, yet it must not count as a second problem; [A]
    // is then opened again so that y lands in it. The \x rows try a sign, a blank and a single
    // digit, which a lenient number parser would accept.
    const Case cases[] = {
        {"[A]\nx=1\nthis line has no equals sign\ny=2\n", 3, "neither"},
        {"stray=1\n[A]\nx=1\ny=2\n", 1, "before the first"},
        {"[A]\nx=1\n[Broken\nz=9\n[A]\ny=2\n", 3, "closing"},
        {"[A]\nx=1\nq=\"never closed\ny=2\n", 3, "closing double quote"},
        {"[A]\nx=1\nq=\"bad \\q escape\"\ny=2\n", 3, "escape"},
        {"[A]\nx=1\n=no name\ny=2\n", 3, "without a name"},
        {"[A]\nx=1\nq=\"\\x-1\"\ny=2\n", 3, "\\x escape"},
        {"[A]\nx=1\nq=\"\\x+f\"\ny=2\n", 3, "\\x escape"},
        {"[A]\nx=1\nq=\"\\x 9\"\ny=2\n", 3, "\\x escape"},
        {"[A]\nx=1\nq=\"\\x4\"\ny=2\n", 3, "\\x escape"},
    };
    for (const Case &c : cases) {
        QStringList problems;
        const IniDocument doc = IniDocument::parse(c.text, &problems);
        ASSERT_EQ(problems.size(), 1) << c.text;
        EXPECT_TRUE(problems.first().startsWith(QStringLiteral("line %1:").arg(c.problemLine))) << problems.first().toStdString();
        EXPECT_TRUE(problems.first().contains(c.why)) << problems.first().toStdString();
        EXPECT_EQ(doc.value("A", "x").value_or(""), "1") << c.text;
        EXPECT_EQ(doc.value("A", "y").value_or(""), "2") << c.text;
    }
}

TEST(IniDocument, BinaryDataIsNotReadAsSettings)
{
    // The data holds NUL bytes, so its length comes from the array size, less one for the
    // terminator; a C string would end at the first NUL. The tail is a well-formed section, which
    // must not be picked out of the junk.
    static const char bytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR[A]\nx=1\n";
    const QByteArray junk(bytes, sizeof bytes - 1);
    QStringList problems;
    const IniDocument doc = IniDocument::parse(junk, &problems);
    EXPECT_TRUE(doc.isEmpty());
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().contains("not a text file"));
}

TEST(IniDocument, ReadsWindows1252AndAByteOrderMark)
{
    // Byte E9 followed by a line feed is not valid UTF-8, so the text has to be read as
    // Windows-1252, where E9 is an e with an acute accent.
    const IniDocument latin = IniDocument::parse("[A]\nName=Caf\xe9\n");
    EXPECT_EQ(latin.value("A", "Name").value_or(""), QString::fromUtf8("Caf\xc3\xa9"));
    // If the mark were kept, the first line would not begin with a bracket; if the carriage return
    // were kept, the value would not be plain "x".
    const IniDocument bom = IniDocument::parse("\xef\xbb\xbf[A]\r\nName=x\r\n");
    EXPECT_EQ(bom.value("A", "Name").value_or(""), "x");
}

TEST(IniDocument, RemovingAKeyRemovesEverythingBelowItOnly)
{
    IniDocument doc;
    doc.setValue("Software\\Kestrelby\\Pennantry\\v7\\MemberGrid", "a", "1");
    doc.setValue("Software\\Kestrelby\\Pennantry\\v7\\MemberGrid\\Column1\\", "b", "2");
    // This name begins with the text of the removed key but is a sibling, so the match has to end
    // at a backslash or at the end of the name.
    doc.setValue("Software\\Kestrelby\\Pennantry\\v7\\MemberGridOld\\", "c", "3");
    doc.setValue("Software\\Kestrelby\\Pennantry\\v7", "d", "4");
    // MemberGrid and its Column1 subkey go, one value in each. The spelling in lower case and the
    // missing trailing backslash make no difference.
    EXPECT_EQ(doc.removeKeyTree("software\\kestrelby\\pennantry\\v7\\membergrid"), 2);
    EXPECT_EQ(doc.sectionNames(),
              QStringList({"Software\\Kestrelby\\Pennantry\\v7\\MemberGridOld\\", "Software\\Kestrelby\\Pennantry\\v7"}));
}

// A file written with given permissions has them, never more, from the
// moment it is created: its temporary file is private before it is complete,
// whatever the umask, and the finished file replaces the old one whole.
TEST(AtomicWrite, APrivateFileIsPrivateFromItsCreation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("sub/secret.ini");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // With a umask of 0 nothing is masked out, so privacy has to come from the mode the writer
    // itself asks for.
    const mode_t previousMask = ::umask(0);
    QStringList temporaries;
    // Runs while the temporary file still exists, the one moment when its mode and content can be
    // checked from outside.
    const auto previous = pennant::settings::setAtomicWriteObserver([&](const QString &temporary) {
        temporaries << temporary;
        EXPECT_EQ(QFile::permissions(temporary) & others, QFileDevice::Permissions{});
        QFile t(temporary);
        EXPECT_TRUE(t.open(QIODevice::ReadOnly));
        EXPECT_TRUE(t.readAll().startsWith("new")); // complete before it is visible
    });
    // Over a file that everybody could read: the new one is private.
    QDir().mkpath(dir.filePath("sub"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QFile::setPermissions(path, ownerOnly | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    EXPECT_EQ(pennant::settings::writeFileAtomically(path, "new one", ownerOnly), QString());
    EXPECT_EQ(pennant::settings::writeFileAtomically(dir.filePath("made/here.ini"), "new two", ownerOnly), QString());
    // A target that cannot be replaced: an error, and no temporary file left.
    QDir().mkpath(dir.filePath("sub/taken.ini/inside"));
    // The target is a folder with something in it, which a file cannot replace by renaming.
    EXPECT_NE(pennant::settings::writeFileAtomically(dir.filePath("sub/taken.ini"), "new three", ownerOnly), QString());
    pennant::settings::setAtomicWriteObserver(previous);
    ::umask(previousMask);

    // The failed write counts too: it got as far as a temporary file and then removed it.
    EXPECT_EQ(temporaries.size(), 3);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new one"));
    // On Unix, Qt also reports what the current user may do through the User flags, so the mask
    // leaves just owner, group and other bits to compare.
    for (const QString &file : {path, dir.filePath("made/here.ini")})
        EXPECT_EQ(QFile::permissions(file) & (ownerOnly | others), ownerOnly) << file.toStdString();
    EXPECT_EQ(QDir(dir.filePath("sub")).entryList(QDir::Files), QStringList{"secret.ini"});
}

} // namespace
