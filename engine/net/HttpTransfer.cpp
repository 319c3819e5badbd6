#include "engine/net/HttpTransfer.h"

#include "engine/net/HttpClient.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

HttpTransfer& HttpTransfer::operator=(HttpTransfer&& other) noexcept {
    if (this != &other) {
        Cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

const HttpResponse& HttpTransfer::response() const {
    static const HttpResponse none{0, {}, HttpError::Cancelled, "no transfer"};
    return state_ ? state_->response : none;
}

void HttpTransfer::Cancel() {
    if (!state_ || state_->done) return;
    state_->cancelled = true;
    if (state_->client) state_->client->Remove(*state_);
    state_->done = true;
    state_->response.error = HttpError::Cancelled;
    state_->response.errorMessage = "cancelled";
}

void HttpTransfer::await_suspend(Routine::Handle h) const {
    // The condition holds its own reference: the handle may move while the routine sleeps.
    h.promise().scheduler->WaitCondition(h.promise().slot, [s = state_] { return !s || s->done; }, true);
}

}  // namespace engine
