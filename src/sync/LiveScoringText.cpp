/*
 * Composes the request texts of the live-scoring exchanges and picks their replies apart; it does
 * no sending itself. The line-based requests are gathered as lists of bare lines, and message()
 * alone adds the line ends and the UTF-8 encoding. On the way back ExtractDataBlock cuts the
 * scored game out of a reply, and LiveGameFileBytes checks that block as XML and turns it into
 * file bytes. A 3x3 reply has no block step: the whole reply is checked as the document.
 */
#include "sync/LiveScoringText.h"

#include "sync/SyncEncoders.h"
#include "sync/SyncText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace pennant::sync {

namespace {

const QString Crlf = QStringLiteral("\r\n");

QString line(const char *name, const QString &value = {})
{
    return QLatin1String(name) + value;
}

QByteArray message(const QStringList &lines)
{
    // the body starts with a line end and ends without one
    return (Crlf + lines.join(Crlf)).toUtf8();
}

QString number(qint64 n)
{
    return QString::number(n);
}

// Why Bytes are no well-formed XML document; empty when they are.
QString xmlProblem(const QByteArray &bytes, QString *rootName = nullptr)
{
    QXmlStreamReader xml(bytes);
    bool root = false;
    // atEnd() also turns true on an error, so the loop ends at the first fault and hasError() is
    // asked afterwards. The root name may be filled before a later fault is found, so it counts
    // only together with an empty result.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && !root) {
            root = true;
            if (rootName)
                *rootName = xml.name().toString();
        }
    }
    if (xml.hasError())
        return QStringLiteral("%1 (line %2, column %3)")
            .arg(xml.errorString())
            .arg(xml.lineNumber())
            .arg(xml.columnNumber());
    if (!root)
        return QStringLiteral("no element found");
    return {};
}

} // namespace

QByteArray LiveGetMessage(const QString &userName, const QString &password, const LiveMatchRow &match)
{
    return message({line("Username:", userName), line("Password:", password), line("Action:GET"),
                    line("MatchID:", number(match.Match_ID)), line("VenueID:", number(match.VenueOnlineID)),
                    line("CompID:", number(match.CompOnlineID)), line("System:PYC")});
}

QByteArray LiveSetMessage(const QString &userName, const QString &password, int kind, const LiveMatchRow &match,
                          const QString &gameDocument)
{
    // An external venue number wins from 1 up; anything lower falls back, so ExternalVenueID 0
    // with VenueOnlineID 77 sends "VenueID:77".
    const qint64 venue = match.ExternalVenueID >= 1 ? match.ExternalVenueID : match.VenueOnlineID;
    QStringList lines{line("Username:", userName),
                      line("Password:", password),
                      line("Action:SET"),
                      line(kind == PlaytraceKind ? "Type:PTX" : "Type:TYX"),
                      line("MatchID:", number(match.Match_ID)),
                      line("VenueID:", number(venue)),
                      line("Team1ID:", number(match.Team1OnlineID)),
                      line("Team2ID:", number(match.Team2OnlineID)),
                      line("Team1Code:", match.Team1Code),
                      line("Team2Code:", match.Team2Code),
                      line("CompID:", number(match.CompOnlineID)),
                      line("VenueName:", match.VenueName),
                      line("VenueCity:", match.VenueCity),
                      line("SeasonName:", match.SeasonName),
                      line("RoundNumber:", number(match.RoundNumber)),
                      line("RoundName:", match.RoundName),
                      line("Date:", match.Match_Date.toString(QStringLiteral("yyyy-MM-dd"))),
                      line("Time:", match.Match_Time.toString(QStringLiteral("HH:mm:ss"))),
                      line("System:PYC"),
                      line("####Data_START####")};
    // The document is cut into bare lines because message() joins with CR LF again; a CR left in
    // place would go out as CR CR LF. "a\r\nb\r\n" gives "a", "b" and an empty last piece.
    QStringList document = gameDocument.split(QLatin1Char('\n'));
    for (QString &l : document)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Drops the piece after the final line feed, so no blank line precedes the end marker. Only
    // one goes: further blank lines at the end are kept. An empty document becomes no lines at
    // all, and the two markers then follow each other directly.
    if (!document.isEmpty() && document.last().isEmpty())
        document.removeLast();
    lines << document << line("####Data_END####");
    return message(lines);
}

QByteArray LiveConfigMessage(const QString &userName, const QString &password, const QString &setupKey)
{
    return message({line("Username:", userName), line("Password:", password), line("Action:CONFIG"),
                    line("SetupKey:", setupKey), line("System:PYC")});
}

QByteArray Tavrix3on3SetBody(const QString &document)
{
    return QByteArrayLiteral("data=") + UrlEncode(document).toLatin1();
}

QString MaskedLiveText(const QString &text)
{
    // The value stops before a CR or LF, so the line end survives the replacement:
    // "Password:abc\r\nAction:GET" becomes "Password:********\r\nAction:GET". An empty value
    // matches too and is masked the same way.
    static const QRegularExpression passwordLine(QStringLiteral("(^|\\n)(Password:)[^\\r\\n]*"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression passwordAttribute(QStringLiteral("(\\sPassword=)(\"[^\"]*\"|'[^']*')"));
    QString masked = text;
    masked.replace(passwordLine, QStringLiteral("\\1\\2********"));
    // Either quote style matches, and the masked value comes out in double quotes.
    masked.replace(passwordAttribute, QStringLiteral("\\1\"********\""));
    return masked;
}

LiveSetReply ReadLiveSetReply(const QString &reply)
{
    const QStringList lines = ReplyLines(reply);
    LiveSetReply r;
    r.accepted = ReadReplyText(lines, QStringLiteral("RESPONSE")).toUpper() == QLatin1String("VALID");
    // The key is read whatever the verdict, so a filled key alone does not mean the request was
    // accepted.
    r.matchKey = ReadReplyText(lines, QStringLiteral("MATCHKEY"));
    return r;
}

int ReadLiveMatchCount(const QString &reply)
{
    return ReadReplyInt(ReplyLines(reply), QStringLiteral("NumberMatches"));
}

QString ExtractDataBlock(const QString &reply)
{
    const QStringList lines = ReplyLines(reply);
    qsizetype start = -1;
    // The marker may stand anywhere in its line; other text on that line is not taken as data.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].toUpper().contains(QLatin1String("####DATA_START"))) {
            start = i;
            break;
        }
    if (start < 0)
        return {};
    QString block;
    for (qsizetype i = start + 1; i < lines.size(); ++i) {
        if (lines[i].toUpper().contains(QLatin1String("####DATA_END")))
            return block;
        // Kept lines keep their indentation. The lines "<a>", "" and "</a>" between the markers
        // give "<a>\n</a>\n".
        if (!lines[i].trimmed().isEmpty())
            block += lines[i] + QLatin1Char('\n');
    }
    return {}; // no end marker: a cut-off reply
}

QByteArray LiveGameFileBytes(const QString &block, int matchId)
{
    if (block.trimmed().isEmpty())
        throw LiveReplyError(QStringLiteral("The reply for match %1 holds no game data").arg(matchId));
    // With one character per byte, Latin-1 restores the bytes as they were received, and the
    // parser decodes them by the encoding the XML declaration names. The check therefore has to
    // run before the declaration is removed.
    const QByteArray bytes = block.toLatin1();
    const QString problem = xmlProblem(bytes);
    if (!problem.isEmpty())
        throw LiveReplyError(
            QStringLiteral("The game data returned for match %1 is not an XML document: %2").arg(matchId).arg(problem));
    // The block ends with a line feed, so the split leaves an empty last piece. It is dropped
    // because the return line adds the final CR LF itself; a declaration line followed by "<a/>\n"
    // comes out as "<a/>\r\n".
    QStringList lines = block.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty() && lines.first().contains(QLatin1String("<?xml version")))
        lines.removeFirst();
    return lines.join(Crlf).toLatin1() + Crlf.toLatin1();
}

bool IsTavrix3on3Reply(const QString &reply, QString *error)
{
    QString root;
    QString problem = xmlProblem(reply.toLatin1(), &root);
    // The root is compared only for a well-formed document, so a parse error keeps its own
    // message. The comparison is case-sensitive.
    if (problem.isEmpty() && root != QLatin1String("ImportData"))
        problem = QStringLiteral("its root element is \"%1\", not \"ImportData\"").arg(root);
    // Written on success too, as an empty string, so a message from an earlier call does not
    // linger in the caller's variable.
    if (error)
        *error = problem.isEmpty() ? QString()
                                   : QStringLiteral("The Tavrix 3x3 Fieldhouse reply is not an import document: %1")
                                         .arg(problem);
    return problem.isEmpty();
}

QString Tavrix3on3ReplyFileText(const QString &reply)
{
    // A second declaration would make the document ill-formed, so a reply that has one is returned
    // unchanged.
    if (reply.contains(QLatin1String("<?xml version")))
        return reply;
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + Crlf + reply;
}

} // namespace pennant::sync
