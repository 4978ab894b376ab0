// libFuzzer entry: any bytes through the client configuration container
// reader. A refusal is an EPYCException; anything else (a crash, a sanitizer
// report, another exception) is a finding. Items read are written back and
// read again to the same items.

#include "core/EPYCException.h"
#include "core/SllContainer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QList<pennant::TSllItem> items = pennant::ReadSllContainer(bytes);
        (void)pennant::ClientTextFromContainer(bytes, QStringLiteral("0042"));
        bool plain = true;
        for (const pennant::TSllItem &item : items)
            plain = plain && !item.Compressed && item.Name.toUtf8().size() <= 255;
        if (plain) {
            const QList<pennant::TSllItem> again = pennant::ReadSllContainer(pennant::WriteSllContainer(items));
            if (again.size() != items.size())
                std::abort();
            for (qsizetype i = 0; i < items.size(); ++i)
                if (again.at(i).Text != items.at(i).Text || again.at(i).Identifier != items.at(i).Identifier)
                    std::abort();
        }
    } catch (const pennant::EPYCException &) {
    }
    return 0;
}
