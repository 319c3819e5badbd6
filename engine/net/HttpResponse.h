// HttpResponse: how one HTTP exchange ended.
//
//   if (r.error != HttpError::None)   -> no usable answer (r.errorMessage says why)
//   else                               -> r.status and r.body are the server's answer
//
// An error status (404, 500) is not an HttpError: the exchange worked and the server said no.
// ResponseTooLarge keeps the status line the server sent, so a caller can tell "the server
// accepted but talked too much" from "the server was not reached".
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class HttpError {
    None,
    InvalidRequest,    // not an http(s) URL, an unknown method, a malformed URL
    CouldNotResolve,   // DNS
    CouldNotConnect,   // refused, unreachable
    Timeout,           // the server was too slow or silent
    Tls,               // handshake failed or the certificate was not trusted
    ResponseTooLarge,  // the body passed HttpRequest::maxResponseBytes
    Network,           // any other transport failure (connection reset, garbage instead of HTTP)
    Cancelled,         // the caller let go of the transfer, or the client was shut down
};

std::string_view HttpErrorName(HttpError error);

struct HttpResponse {
    long status = 0;  // 0 when no status line was received
    std::string body;
    HttpError error = HttpError::None;
    // Fit for a log line: a URL in it is shown through RedactUrl (no credentials, no query).
    std::string errorMessage;

    // The exchange completed and the status is 2xx.
    bool succeeded() const { return error == HttpError::None && status >= 200 && status < 300; }
};

}  // namespace engine
