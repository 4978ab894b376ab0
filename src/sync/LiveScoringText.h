#pragma once
// The texts of the live-scoring exchanges: the request messages sent to the
// live-statistics and stadium scoring services (SET, GET, CONFIG), the 3x3
// platform's form body, and the readers of their replies. Depends on QtCore
// and QtXml only (the fuzz target builds it alone).
//
// A message is a CR LF separated list of "Name:value" lines that starts with
// an empty line; values go unchanged. A reply is read as name-colon-value
// lines; the scored game comes back between "####Data_START####" and
// "####Data_END####" marker lines.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <stdexcept>

namespace pennant::sync {

// The exchange kinds of a live-scoring profile.
enum LiveScoringKind : int { TallyboardKind = 0, PlaytraceKind = 1, Tavrix3on3Kind = 2 };

// The current match of an exchange, as the runs select it.
struct LiveMatchRow {
    int Match_ID = 0;
    QDate Match_Date;
    QTime Match_Time;
    qint64 CompOnlineID = 0, Team1OnlineID = 0, Team2OnlineID = 0, VenueOnlineID = 0, ExternalVenueID = 0;
    QString Team1Code, Team2Code, VenueName, VenueCity;
    int RoundNumber = 0;
    QString RoundName, SeasonName;
};

// A reply that cannot be used: the text says what is wrong and where.
class LiveReplyError : public std::runtime_error
{
public:
    explicit LiveReplyError(const QString &message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// GET: the scored game of the match.
QByteArray LiveGetMessage(const QString &userName, const QString &password, const LiveMatchRow &match);
// SET of kind 0 (Tallyboard) or 1 (Playtrace): the match's set-up and its
// game document between the data markers.
QByteArray LiveSetMessage(const QString &userName, const QString &password, int kind, const LiveMatchRow &match,
                          const QString &gameDocument);
// CONFIG: the profile's set-up key.
QByteArray LiveConfigMessage(const QString &userName, const QString &password, const QString &setupKey);
// The 3x3 SET: the one form field "data=" with the document form-encoded.
QByteArray Tavrix3on3SetBody(const QString &document);

// A message or document as it may be logged: the value of a "Password:" line
// and of a "Password" attribute become "********".
QString MaskedLiveText(const QString &text);

// The reply of a SET or CONFIG: accepted when "RESPONSE" reads "VALID" (any
// case); the match key from "MATCHKEY".
struct LiveSetReply {
    bool accepted = false;
    QString matchKey;
};
LiveSetReply ReadLiveSetReply(const QString &reply);

// The number of matches a GET reply reports ("NumberMatches", blanks
// removed; 0 when missing or not a number).
int ReadLiveMatchCount(const QString &reply);

// The lines strictly between the first "####DATA_START" line and the next
// "####DATA_END" line (any case), blank lines left out, each followed by a
// line feed; empty when a marker is missing or nothing lies between them.
QString ExtractDataBlock(const QString &reply);

// The game file made of a data block: the block must be a well-formed XML
// document; its XML declaration line, when first, is removed; lines end with
// CR LF. The text's characters are the reply's bytes (one per character).
// Throws LiveReplyError for an empty block or one that is not XML.
QByteArray LiveGameFileBytes(const QString &block, int matchId);

// The 3x3 platform's reply: accepted when it is an XML document whose root is
// "ImportData". Error, when given, says why not.
bool IsTavrix3on3Reply(const QString &reply, QString *error = nullptr);
// The reply as the saved file holds it: an XML declaration line first when
// the reply has none.
QString Tavrix3on3ReplyFileText(const QString &reply);

} // namespace pennant::sync
