#pragma once
// Small texts the online exchanges share: the form encoding of a posted
// value, the MD5 digest the 3x3 platform asks for in place of a password, and
// the translation of knockout round codes between the association's notation
// and the basketball federation's. Depends on QtCore only.

#include <QByteArray>
#include <QString>

namespace pennant::sync {

// Form-encodes bytes: below 32, 128 and above, and the nine characters
// blank # % & * + / ; = become "%" and two upper-case hexadecimal digits;
// every other byte is kept (letters, digits, ":", "?", "@", "!", "'", '"').
QString UrlEncode(const QByteArray &bytes);
// The same over the text's UTF-8 bytes (the documents posted are UTF-8).
QString UrlEncode(const QString &text);

// The MD5 digest of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
QString MD5Text(const QString &text);

// Round codes compare upper-cased; a code outside the table comes back
// upper-cased and otherwise unchanged ("RR" stays "RR", "" stays "").
// Association to federation: "QF" -> "L8", "R16" -> "L16", ... "R256" -> "L256".
QString TavrixRoundCode(const QString &code);
// Federation to association: "L8" -> "QF", "L16" -> "R16", ...
QString LocalRoundCode(const QString &code);

} // namespace pennant::sync
