// Helpers for the publisher services' tests: an impression-data endpoint on 127.0.0.1 whose
// answers the test scripts, and a world with the publisher layer's environment.
//
//   ImpressionServer server;                  // answers {"status":"ok"} unless told otherwise
//   server.SetResponder([](int n, const nlohmann::json&) { return Reply{500, "busy"}; });
//   ASSERT_TRUE(server.Start());
//   AdImpressionTracker::settings().endpointBase = server.base();
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/testing/World.h"
#include "publisher/environment/SdkEnvironment.h"
#include "tests/support/engine/LocalHttpServer.h"
#include "tests/support/publisher/LocalConfigurationFile.h"

namespace services_test {

struct Reply {
    int status = 200;
    std::string body = R"({"status":"ok"})";
};

struct Received {
    std::string path;
    std::string contentType;
    nlohmann::json body;  // discarded when the body was not JSON
    int status = 0;       // what the server answered
    std::string idempotencyKey;  // the Idempotency-Key header ("" when none)
};

class ImpressionServer {
public:
    // n counts every request the server got (0 first), across restarts.
    using Responder = std::function<Reply(int n, const nlohmann::json& body)>;

    void SetResponder(Responder responder) {
        std::lock_guard lock(mutex_);
        responder_ = std::move(responder);
    }
    bool Start(int port = 0) {
        server_ = std::make_unique<stampede_test::LocalHttpServer>();
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            Reply reply;
            {
                std::lock_guard lock(mutex_);
                auto body = nlohmann::json::parse(req.body, nullptr, false);
                if (responder_) reply = responder_(count_, body);
                received_.push_back({req.path, req.get_header_value("Content-Type"), body, reply.status,
                                     req.get_header_value("Idempotency-Key")});
                ++count_;
            }
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        };
        server_->http().Post("/send-data/v1", handle);
        server_->http().Post("/send-data/ironsource/v1", handle);
        if (!server_->Start(port)) return false;
        port_ = server_->port();
        return true;
    }
    // Stops, then listens again on the same port (the tracker keeps its address).
    bool Restart() {
        Stop();
        return Start(port_);
    }
    void Stop() {
        if (server_) server_->Stop();
        server_.reset();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return received_.size();
    }

private:
    mutable std::mutex mutex_;
    Responder responder_;
    std::vector<Received> received_;
    int count_ = 0;
    int port_ = 0;
    std::unique_ptr<stampede_test::LocalHttpServer> server_;
};

// As stampede_test::PumpUntil, but a frame taken while an exchange is in flight lasts no game
// time: how long the loopback server takes to answer (longer on a loaded machine) never shows
// in game-time waits measured around it.
inline bool PumpOnGameClock(engine::testing::World& world, const std::function<bool()>& done, double wallSeconds,
                            float dt) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::HttpClient* client = engine::HttpClient::Find();
        const bool inFlight = client && client->activeCount() > 0;
        if (inFlight) client->Wait(5);
        world.Step(inFlight ? 0.f : dt);
    }
    return true;
}

using publisher_test::PlistXml;
using publisher_test::WriteLocalConfiguration;

}  // namespace services_test
