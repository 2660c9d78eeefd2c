#pragma once
#include "net/http_client.h"

#include <curl/curl.h>

namespace lanxi {

// libcurl's global set-up, done once before the first handle of any thread.
void EnsureCurlInitialised();

// Why a transfer failed, in the client's terms; `bodyTooLarge` says the write callback
// refused a body over its limit (libcurl reports only that the body was not taken).
HttpError HttpErrorOf(CURLcode code, bool bodyTooLarge);

} // namespace lanxi
