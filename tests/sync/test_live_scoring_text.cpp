// The live-scoring messages byte for byte, and the readers of the services'
// replies: accepted and refused answers, data blocks, broken replies.
#include "sync/LiveScoringText.h"

#include <gtest/gtest.h>

using namespace pennant::sync;

namespace {

// Tests text functions alone, with no network or database: messages are built from a match row and
// compared as bytes, replies are passed in as literals. sampleMatch supplies the row, and a test
// that needs another value changes its own copy. The reply tests follow the order of a download:
// read the match count, cut out the data block, then turn that block into the bytes of a game
// file. Row values are picked to show formatting, such as single-digit day and month, a colon
// inside the venue name and an ExternalVenueID left unset.
LiveMatchRow sampleMatch()
{
    LiveMatchRow m;
    m.Match_ID = 4512;
    m.Match_Date = QDate(2026, 3, 7);
    m.Match_Time = QTime(19, 30, 5);
    m.CompOnlineID = 88;
    m.Team1OnlineID = 301;
    m.Team2OnlineID = 302;
    m.VenueOnlineID = 40;
    m.Team1Code = "EAG";
    m.Team2Code = "HAW";
    m.VenueName = "Town Hall: Court 1";
    m.VenueCity = "Northfield";
    m.RoundNumber = 3;
    m.RoundName = "Round 3";
    m.SeasonName = "2026";
    return m;
}

} // namespace

TEST(LiveScoringMessages, GetSetAndConfigAreLaidOutLineByLine)
{
    const LiveMatchRow m = sampleMatch();
    // The password holds a colon and goes out unescaped, so a line's name ends at its first colon.
    // The message opens with a line break and has none after System.
    EXPECT_EQ(LiveGetMessage("club", "pa:ss", m),
              QByteArray("\r\nUsername:club\r\nPassword:pa:ss\r\nAction:GET\r\nMatchID:4512\r\nVenueID:40\r\n"
                         "CompID:88\r\nSystem:PYC"));
    EXPECT_EQ(LiveConfigMessage("club", "pw", "KEY-9"),
              QByteArray("\r\nUsername:club\r\nPassword:pw\r\nAction:CONFIG\r\nSetupKey:KEY-9\r\nSystem:PYC"));
    // The file text comes in with bare line feeds and must leave with CR LF on every line, while
    // nothing follows the end marker.
    EXPECT_EQ(LiveSetMessage("club", "pw", PlaytraceKind, m, "<?xml version=\"1.0\"?>\n<ptxg4512>\n</ptxg4512>\n"),
              QByteArray("\r\nUsername:club\r\nPassword:pw\r\nAction:SET\r\nType:PTX\r\nMatchID:4512\r\nVenueID:40\r\n"
                         "Team1ID:301\r\nTeam2ID:302\r\nTeam1Code:EAG\r\nTeam2Code:HAW\r\nCompID:88\r\n"
                         "VenueName:Town Hall: Court 1\r\nVenueCity:Northfield\r\nSeasonName:2026\r\n"
                         "RoundNumber:3\r\nRoundName:Round 3\r\nDate:2026-03-07\r\nTime:19:30:05\r\nSystem:PYC\r\n"
                         "####Data_START####\r\n<?xml version=\"1.0\"?>\r\n<ptxg4512>\r\n</ptxg4512>\r\n"
                         "####Data_END####"));
}

TEST(LiveScoringMessages, SetSendsTheExternalVenueWhenThereIsOneAndItsKindsType)
{
    LiveMatchRow m = sampleMatch();
    // Only a positive external id replaces the venue's own: 5 is sent as 5, but 0 and -3 both fall
    // back to 40.
    const struct {
        qint64 external;
        int kind;
        const char *venueLine, *typeLine;
    } cases[] = {{0, PlaytraceKind, "VenueID:40", "Type:PTX"},
                 {5, PlaytraceKind, "VenueID:5", "Type:PTX"},
                 {-3, TallyboardKind, "VenueID:40", "Type:TYX"}};
    for (const auto &c : cases) {
        m.ExternalVenueID = c.external;
        // The leading line break makes element 0 a lone CR, so Type is element 4 and VenueID
        // element 6. Splitting at the line feed leaves a CR on each line, hence the "\r" in the
        // expected values.
        const QList<QByteArray> lines = LiveSetMessage("u", "p", c.kind, m, "<a/>").split('\n');
        EXPECT_EQ(lines.value(6), QByteArray(c.venueLine) + "\r") << c.external;
        EXPECT_EQ(lines.value(4), QByteArray(c.typeLine) + "\r") << c.kind;
    }
}

TEST(LiveScoringMessages, Tavrix3on3BodyIsOneEncodedFieldAndLogsNeverShowThePassword)
{
    // Space, equals sign and slash are percent-encoded, while angle brackets and quotes stay as
    // they are.
    EXPECT_EQ(Tavrix3on3SetBody("<a b=\"1 2\"/>"), QByteArray("data=<a%20b%3D\"1%202\"%2F>"));
    // The mask runs to the end of the line, so a password with a space is hidden whole. It has
    // eight stars whatever the length, here 11 characters and below 32.
    EXPECT_EQ(MaskedLiveText("\r\nUsername:u\r\nPassword:secret word\r\nAction:GET"),
              "\r\nUsername:u\r\nPassword:********\r\nAction:GET");
    EXPECT_EQ(MaskedLiveText("<ImportData Username=\"u\" Password=\"0c9669ec677a29edba9daea8a68227df\" Version=\"1\">"),
              "<ImportData Username=\"u\" Password=\"********\" Version=\"1\">");
}

TEST(LiveScoringReplies, SetReplyIsAcceptedOnlyForValid)
{
    // VALID must be the whole value, since a search for the word would also accept INVALID and
    // VALIDATED. Case and spaces around the colon don't matter. The key is read independently of
    // the verdict: the VALIDATED reply is refused and still yields K-77.
    const struct {
        const char *reply;
        bool accepted;
        const char *key;
    } cases[] = {
        {"RESPONSE:VALID\r\nMATCHKEY:K-77", true, "K-77"},
        {"response : VALID\r\nmatchkey : K 1", true, "K 1"},
        {"Response:valid", true, ""},
        {"RESPONSE:VALIDATED\r\nMATCHKEY:K-77", false, "K-77"},
        {"RESPONSE:INVALID", false, ""},
        {"", false, ""},
        {"<html>Server error</html>", false, ""},
    };
    for (const auto &c : cases) {
        const LiveSetReply r = ReadLiveSetReply(c.reply);
        EXPECT_EQ(r.accepted, c.accepted) << c.reply;
        EXPECT_EQ(r.matchKey, QString(c.key)) << c.reply;
    }
}

TEST(LiveScoringReplies, DataBlockLiesStrictlyBetweenTheMarkers)
{
    // Blank and whitespace-only lines are dropped and each kept line ends in a bare line feed. A
    // marker counts in either case and with other text on its line, and that text is not part of
    // the block.
    const struct {
        const char *reply;
        const char *block;
    } cases[] = {
        {"NumberMatches:1\r\n####Data_START####\r\n<a>\r\n\r\n  \r\n</a>\r\n####Data_END####\r\n", "<a>\n</a>\n"},
        {"####data_start####\n<a/>\n####DATA_END####", "<a/>\n"},
        {"####Data_START####\r\n####Data_END####", ""},             // adjacent markers
        {"NumberMatches:1\r\n####Data_START####", ""},              // start marker last
        {"####Data_START####\r\n<game>\r\n<period no=\"1\">", ""},  // cut off: no end marker
        {"<a/>\r\n####Data_END####", ""},                           // no start marker
        {"x####Data_START####x\r\nL1\r\nx####Data_END####", "L1\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractDataBlock(c.reply), QString(c.block)) << c.reply;
    // A count that is missing or not a number reads as 0, so a broken reply looks like one without
    // matches.
    EXPECT_EQ(ReadLiveMatchCount("Numbermatches : 2 \r\n"), 2);
    EXPECT_EQ(ReadLiveMatchCount("NumberMatches:two"), 0);
    EXPECT_EQ(ReadLiveMatchCount(""), 0);
}

TEST(LiveScoringReplies, GameFileDropsTheDeclarationAndRefusesWhatIsNotXml)
{
    // two matches reported, a block of three lines of which the first is the declaration
    const QString reply = "NumberMatches: 2\r\n####Data_START####\r\n<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<ptxg9 no=\"9\">\r\n</ptxg9>\r\n####Data_END####";
    EXPECT_EQ(ReadLiveMatchCount(reply), 2);
    EXPECT_EQ(LiveGameFileBytes(ExtractDataBlock(reply), 9), QByteArray("<ptxg9 no=\"9\">\r\n</ptxg9>\r\n"));
    // a block without declaration is kept whole; bytes above 127 survive unchanged
    EXPECT_EQ(LiveGameFileBytes(QString::fromLatin1("<g n=\"\xC3\xA9\"/>\n"), 9), QByteArray("<g n=\"\xC3\xA9\"/>\r\n"));

    // The text is parsed to its end: a good start such as <game> is not enough when elements stay
    // open or close under another name.
    const char *const refused[] = {"", "Sorry, no data\n", "<game>\n<period>\n", "<a></b>\n"};
    for (const char *block : refused) {
        try {
            LiveGameFileBytes(block, 9);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the other blocks are still tried.
            ADD_FAILURE() << "accepted: " << block;
        } catch (const LiveReplyError &e) {
            EXPECT_TRUE(e.text.contains("match 9")) << e.text.toStdString();
        }
    }
}

TEST(LiveScoringReplies, Tavrix3on3ReplyMustBeAnImportDataDocument)
{
    QString why;
    EXPECT_TRUE(IsTavrix3on3Reply("<ImportData><AthleteList/></ImportData>", &why));
    EXPECT_TRUE(why.isEmpty());
    // Being well formed is not enough: the root must be ImportData in exactly this case, and it
    // must be closed.
    const char *const refused[] = {"", "<importdata/>", "<Error>bad login</Error>", "<ImportData><AthleteList>",
                                   "RESPONSE:VALID"};
    for (const char *reply : refused) {
        EXPECT_FALSE(IsTavrix3on3Reply(reply, &why)) << reply;
        EXPECT_FALSE(why.isEmpty()) << reply;
    }
    // The declaration is added only where the reply has none; a reply that brings its own, even
    // without an encoding, stays unchanged.
    EXPECT_EQ(Tavrix3on3ReplyFileText("<ImportData/>"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ImportData/>");
    EXPECT_EQ(Tavrix3on3ReplyFileText("<?xml version=\"1.0\"?><ImportData/>"), "<?xml version=\"1.0\"?><ImportData/>");
}
