#include "engine/net/HttpClient.h"

#include "engine/core/Engine.h"

// What both backends share: installing and finding the client, sending, and ending what is still
// running when the client goes. Starting, configuring and polling transfers live with the backend
// the build picks (curl/, or web/ for the browser's fetch).

namespace engine {

HttpClient& HttpClient::Install(Engine& engine) {
    if (auto* client = engine.GetSystem<HttpClient>()) return *client;
    return engine.AddSystem<HttpClient>();
}

HttpClient* HttpClient::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<HttpClient>() : nullptr;
}

HttpTransfer HttpClient::Send(HttpRequest request) { return HttpTransfer(Start(std::move(request), {})); }

void HttpClient::Send(HttpRequest request, Callback onDone) { Start(std::move(request), std::move(onDone)); }

void HttpClient::Poll() {
    std::vector<StatePtr> ended;
    ended.swap(finishedEarly_);
    for (auto& s : ended) s->client = nullptr;
    CollectEnded(ended);
    for (auto& s : ended) s->done = true;
    // Callbacks last: one of them may cancel or start other exchanges.
    for (auto& s : ended) {
        if (!s->cancelled && s->onDone) {
            auto onDone = std::move(s->onDone);
            onDone(s->response);
        }
    }
}

void HttpClient::CancelRunning() {
    std::vector<StatePtr> running;
    running.swap(active_);
    for (auto& state : running) {
        Remove(*state);
        state->cancelled = true;
        state->done = true;
        state->response.error = HttpError::Cancelled;
        state->response.errorMessage = "the HTTP client shut down";
    }
    for (auto& state : finishedEarly_) state->client = nullptr;
    finishedEarly_.clear();
}

}  // namespace engine
