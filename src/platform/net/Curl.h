#pragma once

// Shared by the transfer classes of this folder only: the libcurl handle and its set-up.

#include <QString>

#include <curl/curl.h>

namespace pennant::net::detail {

// Initialises libcurl once per process.
void ensureCurl();

// An easy handle with an error buffer; cleaned up on destruction.
class Easy
{
public:
    Easy();
    ~Easy();
    Easy(const Easy &) = delete;
    Easy &operator=(const Easy &) = delete;

    CURL *get() const { return m_curl; }
    explicit operator bool() const { return m_curl != nullptr; }
    // The library's detailed text for `code`, falling back to its short text.
    QString errorText(CURLcode code) const;
    void reset();

private:
    CURL *m_curl = nullptr;
    char m_error[CURL_ERROR_SIZE] = {};
};

} // namespace pennant::net::detail
