// LocalHttpServer: a cpp-httplib server on 127.0.0.1 in a thread of its own, for tests that
// talk real HTTP. Handlers run on the server's threads: guard what they share with the test.
//
//   LocalHttpServer server;
//   server.http().Post("/x", [](const httplib::Request&, httplib::Response& res) { ... });
//   server.Start();                      // picks a free port, or Start(port) to reuse one
//   std::string url = server.url("/x");
//   server.Stop();                       // also done by the destructor
//
// PumpUntil steps a test World and sleeps in the HTTP client between frames, so waiting for a
// loopback answer costs no busy loop and no fixed sleep.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/net/HttpClient.h"
#include "engine/testing/World.h"

namespace stampede_test {

class LocalHttpServer {
public:
    LocalHttpServer() : LocalHttpServer(std::make_unique<httplib::Server>()) {}
    explicit LocalHttpServer(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
        // One request per connection: a kept-alive connection would hold Stop() for the
        // server's keep-alive time.
        server_->set_keep_alive_max_count(1);
    }
    ~LocalHttpServer() { Stop(); }

    httplib::Server& http() { return *server_; }

    // Listens on `port` (0: any free one). False when the port could not be bound.
    bool Start(int port = 0) {
        if (port == 0) {
            port_ = server_->bind_to_any_port("127.0.0.1");
        } else {
            port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
        }
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 500 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server_->is_running();
    }
    void Stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    std::string url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
};

// Steps `world` until `done` holds or `wallSeconds` of real time passed; true if it held.
inline bool PumpUntil(engine::testing::World& world, const std::function<bool()>& done, double wallSeconds = 10.0,
                      float dt = 1.f / 60.f) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (auto* client = engine::HttpClient::Find()) client->Wait(5);
        world.Step(dt);
    }
    return true;
}

}  // namespace stampede_test
