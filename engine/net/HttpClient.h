// HttpClient: the engine's HTTP client, libcurl's multi interface driven from the frame loop.
//
//   HttpClient::Install(engine);                               // once, at set-up
//   HttpTransfer t = HttpClient::Find()->Send(req);            // owned; co_await it in a routine
//   HttpClient::Find()->Send(req, [](const HttpResponse& r) { ... });   // fire and forget
//
// Nothing blocks: Send only queues the exchange; the client advances every exchange once a frame
// (BeginFrame, before everything else of the frame), and an exchange that ended there resumes its
// awaiting routine in the same frame's routine pass and runs its callback right away, inside
// BeginFrame. Callbacks therefore must not add engine systems; queueing work (a bridge message,
// a flag a routine waits for) is the intended use. An invalid request (not http/https, a header
// with a line break) ends in HttpError::InvalidRequest at the next poll, never inside Send.
//
// Install it outside the engine's system hooks (app set-up, a component hook, a routine): adding
// a system while the engine walks its systems is not safe. Destroying the client (with its
// engine) cancels every running exchange without running callbacks.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/HttpTransfer.h"

namespace engine {

class HttpClient final : public EngineSystem {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    // The engine's client, added when it has none.
    static HttpClient& Install(Engine& engine);
    // The current engine's client, or null when none was installed.
    static HttpClient* Find();

    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    [[nodiscard]] HttpTransfer Send(HttpRequest request);
    void Send(HttpRequest request, Callback onDone);

    // Advances every exchange without blocking and finishes those that ended. The frame loop
    // calls it; tools without a frame loop may call it themselves.
    void Poll();
    // Blocks until some exchange has news or `timeoutMs` passed (returns false at once when none
    // runs). For loops that have nothing else to do but wait for the network.
    bool Wait(int timeoutMs);
    size_t activeCount() const { return active_.size() + finishedEarly_.size(); }

    int order() const override { return -2000; }
    void BeginFrame() override { Poll(); }

private:
    friend class HttpTransfer;
    using StatePtr = std::shared_ptr<detail::HttpTransferState>;

    StatePtr Start(HttpRequest request, Callback onDone);
    bool Configure(detail::HttpTransferState& state);
    void Remove(detail::HttpTransferState& state);
    // Ends every transfer still running (cancelled, waiters told) and detaches the early ones.
    void CancelRunning();
    void Finish(const StatePtr& state, int curlCode);
    // Moves the exchanges that ended since the last poll to `ended` (each backend its own way).
    void CollectEnded(std::vector<StatePtr>& ended);
    // Sets libcurl up, once, at the first request (desktop only).
    void StartLibrary();

    void* multi_ = nullptr;  // CURLM*, made at the first request
    std::vector<StatePtr> active_;
    // Requests refused before they reached libcurl; they end at the next poll.
    std::vector<StatePtr> finishedEarly_;
};

}  // namespace engine
