// The form encoding, the MD5 digest and the round codes of the online exchanges.
#include "sync/SyncEncoders.h"

#include <gtest/gtest.h>

using namespace pennant::sync;

TEST(SyncEncoders, UrlEncodeKeepsSafeBytesAndEscapesTheRest)
{
    struct Case
    {
        QByteArray in;
        QString out;
    };
    // An escape is the byte's value in upper-case hex: 233 is 14 * 16 + 9, hence %E9. The percent
    // sign is itself escaped, so a literal one cannot be taken for the start of an escape. Byte
    // 127 passes unchanged although it is a control character.
    const Case cases[] = {
        {"a b&c", "a%20b%26c"},
        {QByteArray(1, char(233)), "%E9"},
        {"\r\n", "%0D%0A"},
        {"a:b?c", "a:b?c"},
        {"#%*+/;=", "%23%25%2A%2B%2F%3B%3D"},
        {"@!'\"", "@!'\""},
        {QByteArray(1, char(127)), QString(QChar(127))},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UrlEncode(c.in), c.out) << c.in.toHex().constData();
    // Text goes as its UTF-8 bytes.
    EXPECT_EQ(UrlEncode(QStringLiteral("Zo\u00eb")), QStringLiteral("Zo%C3%AB"));
}

TEST(SyncEncoders, MD5TextIsUpperCaseHex)
{
    EXPECT_EQ(MD5Text(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(MD5Text(QStringLiteral("The quick brown fox jumps over the lazy dog")),
              QStringLiteral("9E107D9D372BB6826BD81D3542A419D6"));
}

TEST(SyncEncoders, RoundCodesBothWays)
{
    // Codes are matched whatever their case and come back in upper case. A quarter-final becomes
    // L8, but a semi-final stays SF and does not become L4; in the numbered rounds only the letter
    // changes.
    EXPECT_EQ(TavrixRoundCode(QStringLiteral("qf")), QStringLiteral("L8"));
    EXPECT_EQ(TavrixRoundCode(QStringLiteral("sf")), QStringLiteral("SF"));
    EXPECT_EQ(TavrixRoundCode(QStringLiteral("R16")), QStringLiteral("L16"));
    EXPECT_EQ(TavrixRoundCode(QStringLiteral("r256")), QStringLiteral("L256"));
    EXPECT_EQ(LocalRoundCode(QStringLiteral("L8")), QStringLiteral("QF"));
    EXPECT_EQ(LocalRoundCode(QStringLiteral("l32")), QStringLiteral("R32"));
    // Codes with no counterpart, the empty one included, pass through both directions unchanged.
    for (const char *same : {"RR", ""}) {
        EXPECT_EQ(TavrixRoundCode(QString::fromLatin1(same)), QString::fromLatin1(same));
        EXPECT_EQ(LocalRoundCode(QString::fromLatin1(same)), QString::fromLatin1(same));
    }
}
