// The HTTP client against real servers on 127.0.0.1: answers awaited from routines, the ways an
// exchange fails, letting go of an exchange, and certificate checking over HTTPS.
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#endif

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "engine/engine.h"
#include "engine/net/HttpClient.h"
#include "engine/testing/World.h"
#include "tests/support/engine/LocalHttpServer.h"
#include "engine/testing/TempDirectory.h"

using namespace engine;
using engine::testing::World;
using stampede_test::LocalHttpServer;
using stampede_test::PumpUntil;

namespace {

// Awaits one exchange in a routine and keeps what came back.
class Fetcher : public Component {
    ENGINE_COMPONENT(Fetcher)
public:
    bool finished = false;
    HttpResponse response;
    Routine Fetch(HttpRequest request) {
        response = co_await HttpClient::Find()->Send(std::move(request));
        finished = true;
    }
};

struct NetFixture : ::testing::Test {
    World world;
    HttpClient& client = HttpClient::Install(world.engine());
    Fetcher* fetcher = world.scene().CreateGameObject("Fetcher")->AddComponent<Fetcher>();

    HttpResponse Fetch(HttpRequest request, double wallSeconds = 10.0) {
        fetcher->finished = false;
        fetcher->StartRoutine(fetcher->Fetch(std::move(request)));
        EXPECT_TRUE(PumpUntil(world, [&] { return fetcher->finished; }, wallSeconds));
        return fetcher->response;
    }
};

TEST_F(NetFixture, AnswersReachTheAwaitingRoutine) {
    LocalHttpServer server;
    std::mutex mutex;
    std::string seenType, seenBody, seenExpect;
    server.http().Get("/config", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"A":"1"})", "application/json");
    });
    server.http().Post("/send", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        seenType = req.get_header_value("Content-Type");
        seenExpect = req.get_header_value("Expect");
        seenBody = req.body;
        res.set_content(R"({"status":"ok"})", "application/json");
    });
    server.http().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("oops", "text/plain");
    });
    ASSERT_TRUE(server.Start());

    HttpResponse got = Fetch(HttpRequest::Get(server.url("/config")));
    EXPECT_EQ(got.error, HttpError::None) << got.errorMessage;
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, R"({"A":"1"})");
    EXPECT_TRUE(got.succeeded());

    // A body above the size where libcurl would ask "100-continue" first goes out in one go.
    std::string big = R"({"pad":")" + std::string(4000, 'x') + R"("})";
    got = Fetch(HttpRequest::PostJson(server.url("/send"), big));
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, R"({"status":"ok"})");
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seenType, "application/json");
        EXPECT_EQ(seenBody, big);
        EXPECT_EQ(seenExpect, "");
    }

    // An error status is an answer, not a transport failure.
    got = Fetch(HttpRequest::Get(server.url("/broken")));
    EXPECT_EQ(got.error, HttpError::None);
    EXPECT_EQ(got.status, 500);
    EXPECT_EQ(got.body, "oops");
    EXPECT_FALSE(got.succeeded());
    EXPECT_EQ(client.activeCount(), 0u);
}

// A TCP server that answers every connection with bytes that are not HTTP.
class GarbageServer {
public:
    GarbageServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd_, 4);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            char buffer[1024];
            (void)!read(c, buffer, sizeof buffer);
            const char reply[] = "NOT HTTP AT ALL\r\n\r\n";
            (void)!write(c, reply, sizeof reply - 1);
            close(c);
        });
    }
    ~GarbageServer() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(NetFixture, FailuresAreStatesWithTheirCause) {
    LocalHttpServer server;
    server.http().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        res.set_content("late", "text/plain");
    });
    server.http().Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(64 * 1024, 'b'), "text/plain");
    });
    server.http().Get("/stream", [](const httplib::Request&, httplib::Response& res) {
        // No Content-Length: the limit must hold while the body streams in.
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            std::string chunk(8 * 1024, 's');
            for (int i = 0; i < 16; ++i)
                if (!sink.write(chunk.data(), chunk.size())) return false;
            sink.done();
            return true;
        });
    });
    ASSERT_TRUE(server.Start());

    // A port nobody listens on: bind one, then let it go.
    int closedPort;
    {
        LocalHttpServer gone;
        ASSERT_TRUE(gone.Start());
        closedPort = gone.port();
    }
    GarbageServer garbage;

    HttpRequest slow = HttpRequest::Get(server.url("/slow"));
    slow.timeoutSeconds = 0.1f;
    HttpRequest big = HttpRequest::Get(server.url("/big"));
    big.maxResponseBytes = 1024;
    HttpRequest stream = HttpRequest::Get(server.url("/stream"));
    stream.maxResponseBytes = 20 * 1024;
    HttpRequest badHeader = HttpRequest::Get(server.url("/big"));
    badHeader.headers.emplace_back("X-Id", "1\r\nX-Injected: yes");

    struct Case {
        const char* name;
        HttpRequest request;
        HttpError error;
        long status;
    } cases[] = {
        {"refused", HttpRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/"), HttpError::CouldNotConnect, 0},
        {"too slow", slow, HttpError::Timeout, 0},
        {"too large", big, HttpError::ResponseTooLarge, 200},
        {"too large, streamed", stream, HttpError::ResponseTooLarge, 200},
        {"not HTTP", HttpRequest::Get("http://127.0.0.1:" + std::to_string(garbage.port()) + "/"), HttpError::Network, 0},
        {"file URL", HttpRequest::Get("file:///etc/passwd"), HttpError::InvalidRequest, 0},
        {"no scheme", HttpRequest::Get("127.0.0.1/x"), HttpError::InvalidRequest, 0},
        {"header injection", badHeader, HttpError::InvalidRequest, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponse got = Fetch(c.request);
        EXPECT_EQ(got.error, c.error) << HttpErrorName(got.error) << ": " << got.errorMessage;
        EXPECT_EQ(got.status, c.status);
        EXPECT_FALSE(got.errorMessage.empty());
        EXPECT_LE(got.body.size(), c.request.maxResponseBytes);
    }
    EXPECT_EQ(client.activeCount(), 0u);
}

// Error messages end up in log lines: the URL they name must have lost its query and credentials.
TEST_F(NetFixture, ErrorMessagesNeverCarryAQueryOrCredentials) {
    int closedPort;
    {
        LocalHttpServer gone;
        ASSERT_TRUE(gone.Start());
        closedPort = gone.port();
    }
    const std::string secrets = "reader:hunter2@";
    const std::string query = "?token=SECRET";
    const std::string urls[] = {
        "http://" + secrets + "127.0.0.1:" + std::to_string(closedPort) + "/config.json" + query,
        "ftp://" + secrets + "127.0.0.1/config.json" + query,
        "gopher://" + secrets + "127.0.0.1/x" + query,
        "http://" + secrets + "[::1/x" + query,
        "http://" + secrets + "no-such-host.invalid/x" + query,
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        HttpResponse got = Fetch(HttpRequest::Get(url));
        EXPECT_NE(got.error, HttpError::None);
        EXPECT_FALSE(got.errorMessage.empty());
        EXPECT_EQ(got.errorMessage.find("hunter2"), std::string::npos) << got.errorMessage;
        EXPECT_EQ(got.errorMessage.find("SECRET"), std::string::npos) << got.errorMessage;
    }
}

TEST_F(NetFixture, LettingGoCancelsAndShutdownSkipsCallbacks) {
    LocalHttpServer server;
    std::atomic<int> hits{0};
    server.http().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("late", "text/plain");
    });
    ASSERT_TRUE(server.Start());

    // The awaiting routine's owner is destroyed: its exchange is cancelled with it.
    fetcher->StartRoutine(fetcher->Fetch(HttpRequest::Get(server.url("/slow"))));
    ASSERT_TRUE(PumpUntil(world, [&] { return hits.load() == 1; }));
    EXPECT_EQ(client.activeCount(), 1u);
    world.scene().DestroyImmediate(fetcher->gameObject());
    EXPECT_EQ(client.activeCount(), 0u);

    // A handle let go of before it finished.
    {
        HttpTransfer t = client.Send(HttpRequest::Get(server.url("/slow")));
        EXPECT_FALSE(t.done());
    }
    EXPECT_EQ(client.activeCount(), 0u);

    // A finished handle keeps its answer; the callback form runs once.
    int calls = 0;
    long status = 0;
    client.Send(HttpRequest::Get(server.url("/slow")), [&](const HttpResponse& r) {
        ++calls;
        status = r.status;
    });
    ASSERT_TRUE(PumpUntil(world, [&] { return calls > 0; }));
    world.RunFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(status, 200);

    // An engine that ends with an exchange in flight runs no callback afterwards.
    {
        World other;
        HttpClient& otherClient = HttpClient::Install(other.engine());
        bool called = false;
        otherClient.Send(HttpRequest::Get(server.url("/slow")), [&](const HttpResponse&) { called = true; });
        other.Step();
        EXPECT_EQ(otherClient.activeCount(), 1u);
        EXPECT_FALSE(called);
    }
}

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
// A throw-away certificate for 127.0.0.1, written as PEM files in a temporary directory.
struct TestCertificate {
    engine::testing::TempDirectory dir{"tls"};
    std::string certFile = dir.file("cert.pem"), keyFile = dir.file("key.pem");

    TestCertificate() {

        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        const char* exts[][2] = {{"subjectAltName", "IP:127.0.0.1"}, {"basicConstraints", "critical,CA:TRUE"}};
        for (auto& e : exts) {
            X509_EXTENSION* x = X509V3_EXT_conf(nullptr, &ctx, e[0], e[1]);
            X509_add_ext(cert, x, -1);
            X509_EXTENSION_free(x);
        }
        X509_sign(cert, key, EVP_sha256());

        FILE* f = std::fopen(certFile.c_str(), "w");
        PEM_write_X509(f, cert);
        std::fclose(f);
        f = std::fopen(keyFile.c_str(), "w");
        PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

TEST_F(NetFixture, HttpsTrustsOnlyVerifiedCertificates) {
    TestCertificate cert;
    LocalHttpServer server(std::make_unique<httplib::SSLServer>(cert.certFile.c_str(), cert.keyFile.c_str()));
    server.http().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    ASSERT_TRUE(server.Start());

    // Self-signed and unknown to the system's trust store: refused, nothing read.
    HttpResponse got = Fetch(HttpRequest::Get(server.url("/x", "https")));
    EXPECT_EQ(got.error, HttpError::Tls) << got.errorMessage;
    EXPECT_EQ(got.body, "");

    // The same server, its certificate named as the authority to trust: accepted.
    HttpRequest trusted = HttpRequest::Get(server.url("/x", "https"));
    trusted.caFile = cert.certFile;
    got = Fetch(trusted);
    EXPECT_EQ(got.error, HttpError::None) << got.errorMessage;
    EXPECT_EQ(got.body, "secret");

    // Trusted, but reached under a name the certificate does not carry: refused.
    HttpRequest wrongName = HttpRequest::Get("https://localhost:" + std::to_string(server.port()) + "/x");
    wrongName.caFile = cert.certFile;
    got = Fetch(wrongName);
    EXPECT_NE(got.error, HttpError::None);
    EXPECT_EQ(got.body, "");
}
#endif

}  // namespace
