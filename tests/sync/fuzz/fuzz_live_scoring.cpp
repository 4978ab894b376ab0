// libFuzzer entry: any bytes as a reply of the live-scoring services or the
// 3x3 platform (one character per byte, as the transport reads them). The
// readers may refuse a reply (LiveReplyError); anything else (a crash, a
// sanitizer report, another exception) is a finding. A game file made of a
// block never holds an end marker line, and a block lies inside the reply.

#include "sync/LiveScoringText.h"

#include <cstdint>
#include <cstdlib>

using namespace pennant::sync;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)ReadLiveSetReply(reply);
    (void)ReadLiveMatchCount(reply);
    const QString block = ExtractDataBlock(reply);
    if (block.size() > reply.size() + reply.count(QLatin1Char('\n')) + 1)
        std::abort();
    try {
        const QByteArray file = LiveGameFileBytes(block, 1);
        if (file.toUpper().contains("####DATA_END"))
            std::abort();
    } catch (const LiveReplyError &) {
    }
    QString why;
    if (IsTavrix3on3Reply(reply, &why) != why.isEmpty())
        std::abort();
    (void)Tavrix3on3ReplyFileText(reply);
    (void)MaskedLiveText(reply);
    return 0;
}
