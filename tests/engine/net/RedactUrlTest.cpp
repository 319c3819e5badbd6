// RedactUrl: what of a URL may reach a log line.
#include <gtest/gtest.h>

#include "engine/net/RedactUrl.h"

namespace {

TEST(RedactUrl, DropsCredentialsQueryAndFragmentAndKeepsTheRest) {
    struct Case {
        const char* url;
        const char* logged;
    } cases[] = {
        {"https://config.example.com/remote.json", "https://config.example.com/remote.json"},
        {"https://config.example.com/remote.json?token=abc123", "https://config.example.com/remote.json?***"},
        {"https://user:secret@config.example.com:8443/a/b?x=1#frag", "https://***@config.example.com:8443/a/b?***"},
        {"http://user@host/", "http://***@host/"},
        {"http://us@er:p@ss@host/p", "http://***@host/p"},  // a password with an '@' of its own
        {"http://host?token=1", "http://host?***"},
        {"http://host#access_token=1", "http://host#***"},
        {"http://host/a@b/c", "http://host/a@b/c"},  // an '@' in the path is no credential
        {"HTTPS://Host/Path", "HTTPS://Host/Path"},
        {"ftp://u:p@files.example.com/x?y", "ftp://***@files.example.com/x?***"},
        {"127.0.0.1/x?token=1", "127.0.0.1/x?***"},
        {"/data/remote.json", "/data/remote.json"},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(engine::RedactUrl(c.url), c.logged) << c.url;
}

}  // namespace
