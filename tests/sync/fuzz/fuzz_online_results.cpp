// libFuzzer entry: any bytes as a downloaded online results file. Every
// section is taken out, every line read in both ways of splitting, every
// field read as text, whole number, identifier and decimal, and every sport's
// layouts worked out over it. A crash, a sanitizer report or an exception is
// a finding; so is a section that does not read back as the lines it was
// made of.

#include "sync/OnlineResults.h"
#include "sync/OnlineResultsLayouts.h"

#include <QVariant>

#include <cstdint>
#include <cstdlib>

using namespace pennant::sync;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = SplitSectionText(text);
    for (const QString &name : OnlineResultsSections) {
        const QStringList section = SectionLines(lines, name);
        if (SplitSectionText(ExtractFileSection(lines, name)) != section)
            std::abort();
        int n = 0;
        for (const QString &line : section) {
            ++n;
            (void)OnlineSectionProgressText(name, n, int(section.size()), qint64(n) * 1234);
            for (OnlineLine::Split split : {OnlineLine::Split::TabAfterField, OnlineLine::Split::EveryTab}) {
                const OnlineLine fields(line, split);
                for (int i = -1; i <= fields.count(); ++i) {
                    (void)fields.text(i);
                    (void)fields.blank(i);
                    (void)fields.whole(i);
                    (void)fields.id(i);
                    (void)fields.decimal(i);
                }
                for (int sport = 0; sport <= 22; ++sport) {
                    if (const InningLayout *l = InningLayoutOf(sport)) {
                        (void)OnlineValueOf(l->score, fields).toString();
                        for (const OnlineValue &v : l->values)
                            (void)OnlineValueOf(v, fields).toString();
                    }
                    if (const DetailedLayout *l = DetailedLayoutOf(sport))
                        for (const OnlineValue &v : l->values)
                            (void)OnlineValueOf(v, fields).toString();
                }
            }
        }
    }
    return 0;
}
