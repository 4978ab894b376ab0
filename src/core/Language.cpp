/*
 * Both functions return one of three codes, so an empty or unknown language falls back to the
 * English columns.
 */
#include "core/Language.h"

#include "core/GlobalState.h"

namespace pennant {

QString LanguageCode(const QString &language)
{
    const QString up = language.trimmed().toUpper();
    return up == QLatin1String("FR") || up == QLatin1String("ES") ? up : QStringLiteral("EN");
}

QString InterfaceLanguageCode() { return LanguageCode(Globals().InterfaceLanguage); }

} // namespace pennant
