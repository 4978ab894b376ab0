/*
 * Turns one line of a text list into a typed QVariant, with the caller's default standing in when
 * the index or the text does not fit.
 */
#include "core/ListValues.h"

#include <QDate>
#include <QLocale>
#include "platform/sys/TypedDates.h"

namespace pennant {

QString ControlCharsToSpaces(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return out;
}

void ReadListValue(const QStringList &list, int index, QChar kind, const QVariant &defaultValue, QVariant &value)
{
    if (index < 0 || index >= list.size()) {
        value = defaultValue;
        return;
    }
    const QString line = list.at(index).trimmed();
    switch (kind.toUpper().unicode()) {
    case 'D': {
        const QDate d = sys::ReadTypedDate(line, sys::IsoDates::Accepted);
        value = d.isValid() ? QVariant(d) : defaultValue;
        return;
    }
    case 'I': {
        bool ok = false;
        const int n = line.toInt(&ok);
        value = ok ? n : defaultValue.toInt();
        return;
    }
    case 'N': {
        bool ok = false;
        QLocale c = QLocale::c();
        // Without this the C locale would read "1,234" as 1234; rejected here, it goes to the
        // user's locale, where a comma may be the decimal sign.
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        double d = c.toDouble(line, &ok);
        if (!ok)
            d = QLocale().toDouble(line, &ok);
        value = ok ? QVariant(d) : defaultValue;
        return;
    }
    // Trimmed last, because a leading control character becomes a blank only here.
    case 'S': value = ControlCharsToSpaces(list.at(index)).trimmed(); return;
    default: return;
    }
}

} // namespace pennant
