// HttpRequest: what one HTTP exchange asks for. Plain data; HttpClient::Send copies it.
//
//   auto req = HttpRequest::PostJson(base + "/send-data/v1", record.dump());
//   req.timeoutSeconds = 20;
//
// Only http:// and https:// URLs are accepted. HTTPS always verifies the server's certificate
// and host name against the system's trust store (or `caFile` when set); there is no switch to
// turn that off. Redirects are not followed unless `maxRedirects` allows them, and a redirect
// never leaves HTTPS for plain HTTP.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    // Sent in this order. Content-Length is computed; an empty value removes a default header.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The whole exchange, connection included; a server that answers slowly or not at all ends
    // in HttpError::Timeout after this many seconds of wall-clock time.
    float timeoutSeconds = 30.f;
    float connectTimeoutSeconds = 10.f;
    // Larger bodies end the exchange with HttpError::ResponseTooLarge (the status code is kept).
    size_t maxResponseBytes = 1u << 20;
    int maxRedirects = 0;
    // A PEM file of certificate authorities to trust instead of the system's store (a private
    // server with its own CA). Empty: the system's store.
    std::string caFile;

    static HttpRequest Get(std::string url) {
        HttpRequest r;
        r.url = std::move(url);
        return r;
    }
    static HttpRequest PostJson(std::string url, std::string json) {
        HttpRequest r;
        r.method = "POST";
        r.url = std::move(url);
        r.headers.emplace_back("Content-Type", "application/json");
        r.body = std::move(json);
        return r;
    }
};

}  // namespace engine
