// RequestCheck: the rules every HTTP backend applies before a request goes out, so the desktop's
// libcurl client and the browser's fetch client refuse the same requests with the same words.
//
//   if (std::string why = RequestProblem(request); !why.empty()) ... // HttpError::InvalidRequest
//
// Refused: a URL that is not http:// or https:// or holds a line break, a method that is not a
// token, a header name that is not a token, a header value with a line break.
#pragma once

#include <string>

#include "engine/net/HttpRequest.h"

namespace engine {

// Empty when the request may go out, else why not (URLs shown through RedactUrl).
std::string RequestProblem(const HttpRequest& request);
bool IsHttpsUrl(const std::string& url);

}  // namespace engine
