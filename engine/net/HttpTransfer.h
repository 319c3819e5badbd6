// HttpTransfer: the handle of one HTTP exchange started with HttpClient::Send(request). It owns
// the exchange: letting go of an unfinished handle (destroying it, or the routine that awaits it
// being stopped) cancels the exchange. Awaiting it inside a routine resumes the routine in the
// routine pass of the frame in which the client saw the exchange end:
//
//   HttpResponse r = co_await HttpClient::Find()->Send(HttpRequest::Get(url));
//   // re-check your Refs here: frames have passed
//
// Outside a routine, poll done() and read response(). Move-only; main thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/routine/Routine.h"

namespace engine {

class HttpClient;

namespace detail {
// Shared by the client (while the exchange runs) and the handle (while someone holds it).
struct HttpTransferState {
    HttpRequest request;
    HttpResponse response;
    std::function<void(const HttpResponse&)> onDone;
    HttpClient* client = nullptr;  // null once the client let go of it (finished or shut down)
    void* easy = nullptr;          // the backend's handle while it runs (libcurl's easy handle, or the fetch)
    void* headerList = nullptr;    // curl_slist*
    bool ended = false;            // the backend finished it between polls; the next poll hands it over
    char errorBuffer[256] = {};
    bool done = false;
    bool cancelled = false;
    bool tooLarge = false;
};
}  // namespace detail

class HttpTransfer {
public:
    HttpTransfer() = default;
    explicit HttpTransfer(std::shared_ptr<detail::HttpTransferState> state) : state_(std::move(state)) {}
    HttpTransfer(HttpTransfer&& other) noexcept = default;
    HttpTransfer& operator=(HttpTransfer&& other) noexcept;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    ~HttpTransfer() { Cancel(); }

    bool valid() const { return state_ != nullptr; }
    bool done() const { return !state_ || state_->done; }
    // The outcome; meaningful once done(). A cancelled exchange reads HttpError::Cancelled.
    const HttpResponse& response() const;
    // Stops an unfinished exchange at once. Does nothing to a finished one.
    void Cancel();

    bool await_ready() const { return done(); }
    void await_suspend(Routine::Handle h) const;
    HttpResponse await_resume() const { return response(); }

private:
    std::shared_ptr<detail::HttpTransferState> state_;
};

}  // namespace engine
