#include "platform/db/UpperCase.h"

namespace pennant::db {

QString upperCase(const QString &text)
{
    // The engine maps one code point to one code point (the simple case
    // mapping), so letters whose full upper case is longer keep their form.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(i + 1).unicode());
            ++i;
        }
        char32_t u = QChar::toUpper(c);
        // Greek letters with iota below: Qt leaves them as they are (their
        // full upper case is two letters); their simple upper case is the
        // same letter with the iota adscript.
        if (c >= 0x1F80 && c <= 0x1FAF && (c & 0xF) < 8)
            u = c + 8;
        else if (c == 0x1FB3 || c == 0x1FC3 || c == 0x1FF3)
            u = c + 9;
        if (QChar::requiresSurrogates(u)) {
            out += QChar(QChar::highSurrogate(u));
            out += QChar(QChar::lowSurrogate(u));
        } else {
            out += QChar(char16_t(u));
        }
    }
    return out;
}

} // namespace pennant::db
