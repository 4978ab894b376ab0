/*
 * Passes the bytes with their length to the shared decoder and converts its UTF-8 result to
 * QString.
 */
#include "core/TextDecoding.h"

#include "platform/text/TextDecodingUtf8.h"

namespace pennant {

QString DecodeText(const QByteArray &bytes)
{
    const std::string text = DecodeTextUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace pennant
