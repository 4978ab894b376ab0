// libFuzzer target over the XML game-file readers and the closing-tag scan of
// the append. Whatever the bytes: parsing ends in a document or an
// XmlGameError; a document is read as a basketball and as a baseball game
// without failing; the declaration fix keeps a declared file as it is and is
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

    try {
        const QDomDocument doc = ParseXmlGameText(declared, QStringLiteral("fuzz.xml"));
        BasketballGame game;
        QString error;
        const QDateTime now(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        if (ReadBasketballGame(doc, game, error, now)) {
            for (const PlaytraceAction &a : game.playtraceActions)
                if (a.actionType.size() > 30 || a.subtype.size() > 30 || a.qualifier.size() > 30 ||
                    !a.periodTime.isValid() || !a.actualTime.isValid())
                    std::abort();
        }
        (void)ReadBaseballGame(doc);
    } catch (const XmlGameError &) {
    }

    // The text rules on the raw text.
    const QString text = QString::fromUtf8(bytes.left(200));
    (void)DescribeAction(text);
    (void)ActionTimeToUtc(text, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    (void)MinutesFromText(text);
    (void)PlayerNamePatterns(SplitPlayerName(text));
    return 0;
}
