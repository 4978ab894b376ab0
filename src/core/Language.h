#pragma once
// The language code of the translated columns (NAME_EN, NAME_FR, NAME_ES ...).

#include <QString>

namespace pennant {

// "FR" or "ES" when Language is one of them (any case, spaces ignored),
// otherwise "EN".
QString LanguageCode(const QString &language);

// The code of the interface language (Globals().InterfaceLanguage).
QString InterfaceLanguageCode();

} // namespace pennant
