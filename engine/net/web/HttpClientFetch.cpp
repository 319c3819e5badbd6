#include "engine/net/HttpClient.h"

// The browser build's HTTP client: every exchange is a fetch (Emscripten's emscripten_fetch, an
// XMLHttpRequest underneath), so it obeys the page's rules: the browser verifies certificates,
// a server on another origin must allow the page (CORS), a page served over HTTPS cannot reach
// plain HTTP, and redirects are followed by the browser (maxRedirects cannot stop them; a
// redirect from HTTPS to HTTP is blocked as mixed content). The browser ends exchanges between
// frames; Poll hands them over in the frame loop, as the desktop client does. Headers the
// browser keeps for itself (User-Agent, Content-Length) are not sent.

#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/net/RedactUrl.h"
#include "engine/net/RequestCheck.h"

namespace engine {
namespace {

// Exchanges in flight, by fetch id. A fetch ends in a browser callback, which may come after its
// transfer was cancelled or its client destroyed: only a fetch still found here is delivered.
std::unordered_map<unsigned, std::weak_ptr<detail::HttpTransferState>>& InFlight() {
    static std::unordered_map<unsigned, std::weak_ptr<detail::HttpTransferState>> inFlight;
    return inFlight;
}

void Deliver(emscripten_fetch_t* fetch, bool transportOk) {
    auto found = InFlight().find(fetch->id);
    if (found == InFlight().end()) return;  // cancelled: emscripten_fetch_close runs this too
    std::shared_ptr<detail::HttpTransferState> state = found->second.lock();
    InFlight().erase(found);
    if (state) {
        HttpResponse& r = state->response;
        r.status = fetch->status;
        if (fetch->numBytes > state->request.maxResponseBytes) {
            r.error = HttpError::ResponseTooLarge;
            r.errorMessage = "the response is larger than " + std::to_string(state->request.maxResponseBytes) + " bytes";
        } else if (fetch->data) {
            r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        }
        // The browser reports an answer with a status outside 2xx as an error too; that is
        // still a completed exchange. No status at all is a transport failure, which the
        // browser does not explain further (refused, unreachable, CORS, timeout).
        if (!transportOk && fetch->status == 0 && r.error == HttpError::None) {
            const bool timedOut = std::strstr(fetch->statusText, "imeout") || std::strstr(fetch->statusText, "imed out");
            r.error = timedOut ? HttpError::Timeout : HttpError::Network;
            r.errorMessage = std::string("the exchange with ") + RedactUrl(state->request.url) + " failed" +
                             (fetch->statusText[0] ? std::string(" (") + fetch->statusText + ")" : std::string());
        }
        state->easy = nullptr;
        state->ended = true;
    }
    emscripten_fetch_close(fetch);
}

void OnSuccess(emscripten_fetch_t* fetch) { Deliver(fetch, true); }
void OnError(emscripten_fetch_t* fetch) { Deliver(fetch, false); }

bool BrowserOwnsHeader(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "user-agent" || lower == "content-length" || lower == "host" || lower == "connection" ||
           lower == "expect";
}

}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    CancelRunning();
}

HttpClient::StatePtr HttpClient::Start(HttpRequest request, Callback onDone) {
    auto state = std::make_shared<detail::HttpTransferState>();
    state->request = std::move(request);
    state->onDone = std::move(onDone);
    state->client = this;
    if (!Configure(*state)) {
        finishedEarly_.push_back(state);
        return state;
    }
    InFlight()[static_cast<emscripten_fetch_t*>(state->easy)->id] = state;
    active_.push_back(state);
    return state;
}

bool HttpClient::Configure(detail::HttpTransferState& state) {
    const HttpRequest& req = state.request;
    if (std::string why = RequestProblem(req); !why.empty()) {
        state.response.error = HttpError::InvalidRequest;
        state.response.errorMessage = std::move(why);
        return false;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    if (req.method.size() >= sizeof attr.requestMethod) {
        state.response.error = HttpError::InvalidRequest;
        state.response.errorMessage = "not an HTTP method: \"" + req.method + "\"";
        return false;
    }
    std::strcpy(attr.requestMethod, req.method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.timeoutMSecs = req.timeoutSeconds > 0 ? static_cast<unsigned long>(req.timeoutSeconds * 1000.f + 0.5f) : 0;
    // The fetch copies the headers and the body when it starts.
    std::vector<const char*> headers;
    for (auto& [name, value] : req.headers) {
        if (value.empty() || BrowserOwnsHeader(name)) continue;
        headers.push_back(name.c_str());
        headers.push_back(value.c_str());
    }
    headers.push_back(nullptr);
    attr.requestHeaders = headers.data();
    if (req.method != "GET" && req.method != "HEAD") {
        attr.requestData = req.body.data();
        attr.requestDataSize = req.body.size();
    }
    state.easy = emscripten_fetch(&attr, req.url.c_str());
    if (!state.easy) {
        state.response.error = HttpError::Network;
        state.response.errorMessage = "the browser refused to start the exchange with " + RedactUrl(req.url);
        return false;
    }
    return true;
}

void HttpClient::Remove(detail::HttpTransferState& state) {
    if (state.easy) {
        auto* fetch = static_cast<emscripten_fetch_t*>(state.easy);
        state.easy = nullptr;
        InFlight().erase(fetch->id);
        emscripten_fetch_close(fetch);  // aborts it; its onerror finds nothing to deliver
    }
    state.client = nullptr;
    auto same = [&](const StatePtr& p) { return p.get() == &state; };
    active_.erase(std::remove_if(active_.begin(), active_.end(), same), active_.end());
    finishedEarly_.erase(std::remove_if(finishedEarly_.begin(), finishedEarly_.end(), same), finishedEarly_.end());
}

void HttpClient::Finish(const StatePtr& state, int) {
    Remove(*state);
    state->done = true;
}

void HttpClient::CollectEnded(std::vector<StatePtr>& ended) {
    for (size_t i = 0; i < active_.size();) {
        if (!active_[i]->ended) {
            ++i;
            continue;
        }
        StatePtr state = active_[i];
        Finish(state, 0);
        ended.push_back(std::move(state));
    }
}

bool HttpClient::Wait(int) {
    // The page cannot block: the browser ends exchanges between frames.
    return !finishedEarly_.empty() || std::any_of(active_.begin(), active_.end(), [](const StatePtr& s) { return s->ended; });
}

}  // namespace engine
