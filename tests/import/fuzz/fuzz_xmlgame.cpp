// libFuzzer target over the XML game-file readers and the closing-tag scan of
// the append. Whatever the bytes: parsing ends in a document or an
// XmlGameError; a document is read as a basketball and as a baseball game
// without failing, and the streaming basketball reader comes to the same
// game, refusal or error; the declaration fix keeps a declared file as it is and is
// idempotent; the scan ends in an offset in front of a closing tag or in an
// XmlGameError.
#include "import/XmlGameFile.h"
#include "import/XmlGameReaders.h"
#include "import/XmlGameRules.h"

#include <cstdint>
#include <cstdlib>

using namespace pennant::import;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    bool changed = false;
    const QByteArray declared = WithXmlDeclaration(bytes, &changed);
    if (!changed && declared != bytes)
        std::abort();
    if (WithXmlDeclaration(declared) != declared)
        std::abort();

    for (int level : {1, 2}) {
        try {
            const qsizetype at = FindXmlLevelPosition(bytes, level);
            if (at < 0 || at + 1 >= bytes.size() || bytes[at] != '<' || bytes[at + 1] != '/')
                std::abort();
        } catch (const XmlGameError &) {
        }
    }

    // The streaming reader: the same outcome as the document's reader.
    const QDateTime now(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    BasketballGame streamed;
    QString streamedError;
    int streamedOutcome = 0; // 1 read, 2 refused, 3 not well-formed
    try {
        streamedOutcome = ReadBasketballGameText(declared, QStringLiteral("fuzz.xml"), streamed, streamedError, now) ? 1 : 2;
    } catch (const XmlGameError &e) {
        streamedOutcome = 3;
        streamedError = e.message();
    }

    try {
        const QDomDocument doc = ParseXmlGameText(declared, QStringLiteral("fuzz.xml"));
        BasketballGame game;
        QString error;
        const bool read = ReadBasketballGame(doc, game, error, now);
        if (streamedOutcome != (read ? 1 : 2) || streamedError != error)
            std::abort();
        if (read && (streamed.source != game.source || streamed.matchId != game.matchId ||
                     streamed.clockStatus != game.clockStatus || streamed.teams.size() != game.teams.size() ||
                     streamed.officials.size() != game.officials.size() ||
                     streamed.playtraceActions.size() != game.playtraceActions.size() ||
                     streamed.tallyboardActions.size() != game.tallyboardActions.size() ||
                     streamed.scoreboard.size() != game.scoreboard.size() ||
                     streamed.boxScore.size() != game.boxScore.size() ||
                     streamed.hasPlayByPlay != game.hasPlayByPlay || streamed.hasBoxScore != game.hasBoxScore))
            std::abort();
        if (read) {
            for (const PlaytraceAction &a : game.playtraceActions)
                if (a.actionType.size() > 30 || a.subtype.size() > 30 || a.qualifier.size() > 30 ||
                    !a.periodTime.isValid() || !a.actualTime.isValid())
                    std::abort();
        }
        (void)ReadBaseballGame(doc);
    } catch (const XmlGameError &e) {
        if (streamedOutcome != 3 || streamedError != e.message())
            std::abort();
    }

    // The text rules on the raw text.
    const QString text = QString::fromUtf8(bytes.left(200));
    (void)DescribeAction(text);
    (void)ActionTimeToUtc(text, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    (void)MinutesFromText(text);
    (void)PlayerNamePatterns(SplitPlayerName(text));
    return 0;
}
