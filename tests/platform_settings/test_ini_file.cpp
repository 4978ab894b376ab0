#include "../platform_sys/QtPrint.h"
#include "platform/settings/IniFile.h"

#include <gtest/gtest.h>

using pennant::settings::IniDocument;

namespace {

TEST(IniDocument, WrittenTextsReadBackExactly)
{
    struct Case {
        const char *section;
        const char *name;
        QString value;
    };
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

    QStringList problems;
    const IniDocument back = IniDocument::parse(doc.toBytes(), &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    for (const Case &c : cases) {
        const auto v = back.value(QString::fromUtf8(c.section), QString::fromUtf8(c.name));
        ASSERT_TRUE(v.has_value()) << c.name;
        EXPECT_EQ(*v, c.value) << c.name;
    }
}

TEST(IniDocument, LookupIgnoresCaseAndTrailingBackslashesAsTheRegistryDoes)
{
    const IniDocument doc = IniDocument::parse("[Software\\Kestrelby\\Pennantry\\TeamsForm\\]\nWidth=640\n");
    EXPECT_EQ(doc.value("SOFTWARE\\kestrelby\\pennantry\\teamsform", "WIDTH").value_or(""), "640");
    EXPECT_EQ(doc.value("Software\\Kestrelby\\Pennantry\\TeamsForm\\", "width").value_or(""), "640");
    EXPECT_FALSE(doc.value("Software\\Kestrelby\\Pennantry", "Width").has_value());

    IniDocument edited = doc;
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
    const Case cases[] = {
        {"[A]\nx=1\nthis line has no equals sign\ny=2\n", 3, "neither"},
        {"stray=1\n[A]\nx=1\ny=2\n", 1, "before the first"},
        {"[A]\nx=1\n[Broken\nz=9\n[A]\ny=2\n", 3, "closing"},
        {"[A]\nx=1\nq=\"never closed\ny=2\n", 3, "closing double quote"},
        {"[A]\nx=1\nq=\"bad \\q escape\"\ny=2\n", 3, "escape"},
        {"[A]\nx=1\n=no name\ny=2\n", 3, "without a name"},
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
    QByteArray junk("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[A]\nx=1\n", 26);
    QStringList problems;
    const IniDocument doc = IniDocument::parse(junk, &problems);
    EXPECT_TRUE(doc.isEmpty());
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().contains("not a text file"));
}

TEST(IniDocument, ReadsWindows1252AndAByteOrderMark)
{
    const IniDocument latin = IniDocument::parse("[A]\nName=Caf\xe9\n");
    EXPECT_EQ(latin.value("A", "Name").value_or(""), QString::fromUtf8("Caf\xc3\xa9"));
    const IniDocument bom = IniDocument::parse("\xef\xbb\xbf[A]\r\nName=x\r\n");
    EXPECT_EQ(bom.value("A", "Name").value_or(""), "x");
}

TEST(IniDocument, RemovingAKeyRemovesEverythingBelowItOnly)
{
    IniDocument doc;
    doc.setValue("Software\\Kestrelby\\Pennantry\\v7\\MemberGrid", "a", "1");
    doc.setValue("Software\\Kestrelby\\Pennantry\\v7\\MemberGrid\\Column1\\", "b", "2");
    doc.setValue("Software\\Kestrelby\\Pennantry\\v7\\MemberGridOld\\", "c", "3");
    doc.setValue("Software\\Kestrelby\\Pennantry\\v7", "d", "4");
    EXPECT_EQ(doc.removeKeyTree("software\\kestrelby\\pennantry\\v7\\membergrid"), 2);
    EXPECT_EQ(doc.sectionNames(),
              QStringList({"Software\\Kestrelby\\Pennantry\\v7\\MemberGridOld\\", "Software\\Kestrelby\\Pennantry\\v7"}));
}

} // namespace
