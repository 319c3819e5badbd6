#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/net/RedactUrl.h"
#include "engine/net/RequestCheck.h"

namespace engine {
namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            std::fputs("engine: libcurl failed to initialize\n", stderr);
            std::abort();
        }
    });
}

long Milliseconds(float seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000.f + 0.5f) : 0L; }

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto& state = *static_cast<detail::HttpTransferState*>(user);
    const size_t bytes = size * count;
    if (state.response.body.size() + bytes > state.request.maxResponseBytes) {
        state.tooLarge = true;
        return 0;  // makes libcurl end the transfer with CURLE_WRITE_ERROR
    }
    state.response.body.append(data, bytes);
    return bytes;
}

HttpError ErrorFor(CURLcode code, bool tooLarge) {
    switch (code) {
        case CURLE_OK: return HttpError::None;
        // The scheme was checked before the request went out: an unsupported protocol now is the
        // server's doing (an answer that is not HTTP, a redirect to another scheme).
        case CURLE_URL_MALFORMAT: return HttpError::InvalidRequest;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpError::CouldNotResolve;
        case CURLE_COULDNT_CONNECT: return HttpError::CouldNotConnect;
        case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return HttpError::Tls;
        case CURLE_FILESIZE_EXCEEDED: return HttpError::ResponseTooLarge;
        case CURLE_WRITE_ERROR: return tooLarge ? HttpError::ResponseTooLarge : HttpError::Network;
        default: return HttpError::Network;
    }
}

}  // namespace

// libcurl (and the TLS library under it, several megabytes once started) is set up at the first
// request: a run that sends nothing, like most headless runs, never pays for it.
HttpClient::HttpClient() = default;

void HttpClient::StartLibrary() {
    if (multi_) return;
    GlobalInit();
    multi_ = curl_multi_init();
    if (!multi_) {
        std::fputs("engine: curl_multi_init failed\n", stderr);
        std::abort();
    }
}

HttpClient::~HttpClient() {
    CancelRunning();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient::StatePtr HttpClient::Start(HttpRequest request, Callback onDone) {
    auto state = std::make_shared<detail::HttpTransferState>();
    state->request = std::move(request);
    state->onDone = std::move(onDone);
    state->client = this;
    StartLibrary();
    if (!Configure(*state)) {
        finishedEarly_.push_back(state);
        return state;
    }
    CURLMcode mc = curl_multi_add_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(state->easy));
    if (mc != CURLM_OK) {
        state->response.error = HttpError::Network;
        state->response.errorMessage = curl_multi_strerror(mc);
        curl_easy_cleanup(static_cast<CURL*>(state->easy));
        state->easy = nullptr;
        finishedEarly_.push_back(state);
        return state;
    }
    active_.push_back(state);
    return state;
}

// Fills the libcurl handle from the request. False (with the response's error set) when the
// request is refused before anything goes out.
bool HttpClient::Configure(detail::HttpTransferState& state) {
    const HttpRequest& req = state.request;
    auto refuse = [&](std::string why) {
        state.response.error = HttpError::InvalidRequest;
        state.response.errorMessage = std::move(why);
        return false;
    };
    if (std::string why = RequestProblem(req); !why.empty()) return refuse(std::move(why));
    const bool https = IsHttpsUrl(req.url);

    CURL* easy = curl_easy_init();
    if (!easy) return refuse("curl_easy_init failed");
    state.easy = easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &state);
    curl_easy_setopt(easy, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!req.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, req.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(req.timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(req.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req.maxResponseBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Stampede");
    if (req.maxRedirects > 0) {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(req.maxRedirects));
        // A redirect may not take an HTTPS exchange to plain HTTP.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    }

    if (req.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (req.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (req.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, req.method.c_str());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The state owns the request, so the body outlives the exchange without a copy.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    }

    // No "Expect: 100-continue" round trip for larger bodies.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (auto& [name, value] : req.headers) {
        std::string line = value.empty() ? name + ":" : name + ": " + value;
        if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
    }
    state.headerList = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    return true;
}

void HttpClient::Remove(detail::HttpTransferState& state) {
    if (state.easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(state.easy));
        curl_easy_cleanup(static_cast<CURL*>(state.easy));
        state.easy = nullptr;
    }
    if (state.headerList) {
        curl_slist_free_all(static_cast<curl_slist*>(state.headerList));
        state.headerList = nullptr;
    }
    state.client = nullptr;
    auto same = [&](const StatePtr& p) { return p.get() == &state; };
    active_.erase(std::remove_if(active_.begin(), active_.end(), same), active_.end());
    finishedEarly_.erase(std::remove_if(finishedEarly_.begin(), finishedEarly_.end(), same), finishedEarly_.end());
}

void HttpClient::Finish(const StatePtr& state, int curlCode) {
    auto code = static_cast<CURLcode>(curlCode);
    if (state->easy) {
        long status = 0;
        curl_easy_getinfo(static_cast<CURL*>(state->easy), CURLINFO_RESPONSE_CODE, &status);
        state->response.status = status;
        state->response.error = ErrorFor(code, state->tooLarge);
        if (state->response.error == HttpError::ResponseTooLarge) {
            state->response.errorMessage =
                "the response is larger than " + std::to_string(state->request.maxResponseBytes) + " bytes";
        } else if (code != CURLE_OK) {
            std::string message = state->errorBuffer[0] ? state->errorBuffer : curl_easy_strerror(code);
            // The message ends up in log lines; it must not carry the URL's query or credentials.
            const std::string& url = state->request.url;
            const std::string redacted = RedactUrl(url);
            if (!url.empty() && redacted != url)
                for (size_t at = message.find(url); at != std::string::npos; at = message.find(url, at + redacted.size()))
                    message.replace(at, url.size(), redacted);
            state->response.errorMessage = std::move(message);
        }
    }
    Remove(*state);
    state->done = true;
}

void HttpClient::CollectEnded(std::vector<StatePtr>& ended) {
    if (active_.empty()) return;
    CURLM* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        detail::HttpTransferState* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        auto it = std::find_if(active_.begin(), active_.end(), [&](const StatePtr& p) { return p.get() == raw; });
        if (it == active_.end()) continue;
        StatePtr state = *it;
        Finish(state, msg->data.result);
        ended.push_back(std::move(state));
    }
}

bool HttpClient::Wait(int timeoutMs) {
    if (active_.empty()) return !finishedEarly_.empty();
    int fds = 0;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, timeoutMs, &fds);
    return fds > 0;
}

}  // namespace engine
