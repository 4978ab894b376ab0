#pragma once
// Text files from outside (configuration containers, scripts, manifests,
// information files, lists) come in UTF-8 or, from older programs and
// editors, in Windows-1252. Every reader decodes them here.

#include <QByteArray>
#include <QString>

namespace pennant {

// Bytes as UTF-8 when they are valid UTF-8 (a leading byte-order mark
// dropped), else as Windows-1252: 0x80 to 0x9F are its typographic
// characters (euro sign, quotes, dashes), the five codes it leaves unassigned
// keep their own value, and the rest is Latin-1. Never fails.
QString DecodeText(const QByteArray &bytes);

} // namespace pennant
