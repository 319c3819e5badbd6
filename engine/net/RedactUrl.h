// RedactUrl: a URL as it may appear in a log line, without what must never be logged.
//
//   Log::Warning("fetch :: ", RedactUrl(url), " :: HTTP 500");
//   // "https://user:secret@host/config.json?token=abc#x" -> "https://***@host/config.json?***"
//
// The credentials of the authority (user:password@) and everything from the query or fragment
// on are replaced by "***": tokens, keys and user ids travel there. Scheme, host, port and path
// stay, which is what a reader of the log needs. Text without "://" is taken as a path with an
// optional query. Every log line, error message and warning that carries a URL goes through it.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string RedactUrl(std::string_view url);

}  // namespace engine
