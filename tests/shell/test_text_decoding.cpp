// The one decoder of text files from outside: UTF-8, else Windows-1252.
#include "../platform_sys/QtPrint.h"

#include "core/SllContainer.h"
#include "core/TextDecoding.h"
#include "maintenance/UpdateDownloadFormat.h"

#include <gtest/gtest.h>

using namespace pennant;

TEST(DecodeText, Utf8ElseWindows1252)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"plain ASCII", "Report, 1", QStringLiteral("Report, 1")},
        {"UTF-8", "caf\xc3\xa9 \xe2\x82\xac", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac")},
        {"UTF-8 with a byte-order mark", "\xef\xbb\xbfName", QStringLiteral("Name")},
        {"Windows-1252 accents", "caf\xe9", QString::fromUtf8("caf\xc3\xa9")},
        // what Latin-1 gets wrong: the euro sign, curly quotes and dashes
        {"Windows-1252 typography", "\x80 \x93quoted\x94 \x96 \x85",
         QString::fromUtf8("\xe2\x82\xac \xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\x93 \xe2\x80\xa6")},
        {"an unassigned code keeps its value", "a\x81z", QString::fromUtf16(u"a\u0081z")},
        {"empty", QByteArray(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DecodeText(c.bytes), c.expected) << c.what;
        // every reader decodes the same way
        EXPECT_EQ(DecodeConfigText(c.bytes), c.expected) << c.what;
        EXPECT_EQ(maintenance::decodeText(c.bytes), c.expected) << c.what;
    }
}
