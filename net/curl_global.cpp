/*
 * Holds libcurl's process-wide set-up and translates libcurl result codes into the client's
 * HttpError categories.
 */
#include "net/curl_global.h"

#include <curl/curl.h>

#include <mutex>

namespace lanxi {

void EnsureCurlInitialised() {
    // call_once runs the global init exactly once, even when several threads make their first
    // request at the same time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpError HttpErrorOf(CURLcode code, bool bodyTooLarge) {
    // A body refused by the write callback reaches libcurl as a write error, so the flag is
    // checked first to report TooLarge instead of Other.
    if (bodyTooLarge) {
        return HttpError::TooLarge;
    }
    switch (code) {
    case CURLE_OK:
        return HttpError::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpError::HostNotFound;
    case CURLE_COULDNT_CONNECT:
        return HttpError::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::TimedOut;
    // Every handshake, certificate, CRL, pinning and engine failure collapses into Tls.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return HttpError::Tls;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpError::TooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpError::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpError::Cancelled;
    // Any code not listed here, including write and receive errors, becomes Other.
    default:
        return HttpError::Other;
    }
}

} // namespace lanxi
