/*
 * Sets libcurl up once per process, then ties an easy handle and the buffer for its error text to
 * the lifetime of one object.
 */
#include "platform/net/Curl.h"

#include <mutex>

namespace pennant::net::detail {

void ensureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Easy::Easy()
{
    ensureCurl();
    m_curl = curl_easy_init();
    if (m_curl)
        curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
}

Easy::~Easy()
{
    reset();
}

void Easy::reset()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
    m_curl = nullptr;
}

QString Easy::errorText(CURLcode code) const
{
    // The buffer stays empty when libcurl had no detail to add.
    if (m_error[0])
        return QString::fromUtf8(m_error).trimmed();
    return QString::fromUtf8(curl_easy_strerror(code));
}

} // namespace pennant::net::detail
