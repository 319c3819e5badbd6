// Event<Args...>: a multicast event in the style the publisher layer is written in.
//
//   Event<const std::string&> OnAdLoaded;
//   loaded_ = OnAdLoaded.Subscribe(this, &Listener::HandleLoaded);   // Subscription member
//   OnAdLoaded.Invoke("banner");      // does nothing when no one subscribed
//   loaded_.Reset();                  // or let the Subscription go: the handler is taken off
//
// Subscribe returns an owned Subscription: the handler stays on the event exactly as long as the
// Subscription lives (or until Reset), so a subscriber that keeps it as a member can never be
// called after it is gone. With a component as the owner the handler is also skipped from the
// moment the component is destroyed (a Ref checks it before every call), even though its memory,
// and with it the Subscription, lives on to the end of the frame. A Subscription may outlive its
// event; it then has nothing to take off.
//
// The older pairing is still there for handlers that are not members: += a Delegate, -= the same
// Delegate. A Delegate has an identity (a member function on an object, a free function, or a
// lambda with an explicit key) so the same handler can be taken off again.
//
// Raising walks a snapshot of the subscribers, so a handler may unsubscribe itself or others
// while the event is being raised; handlers removed during a raise are not called afterwards in
// it. Handlers run in the order they were added.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;
    // A free function.
    Delegate(R (*fn)(Args...)) : call_([fn](Args... a) { return fn(std::forward<Args>(a)...); }) {
        key_.object = nullptr;
        std::memcpy(key_.method, &fn, sizeof(fn));
    }
    // A member function on an object.
    template <class C>
    Delegate(C* object, R (C::*method)(Args...))
        : call_([object, method](Args... a) { return (object->*method)(std::forward<Args>(a)...); }) {
        static_assert(sizeof(method) <= sizeof(Key::method));
        key_.object = object;
        std::memcpy(key_.method, &method, sizeof(method));
    }
    // Any callable, identified by the key the caller gives (usually the subscribing object).
    template <class F>
    static Delegate Keyed(const void* key, F&& fn) {
        Delegate d;
        d.call_ = std::forward<F>(fn);
        d.key_.object = key;
        return d;
    }

    R operator()(Args... args) const { return call_(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(call_); }
    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a.key_.object == b.key_.object &&
               std::memcmp(a.key_.method, b.key_.method, sizeof(a.key_.method)) == 0;
    }

private:
    struct Key {
        const void* object = nullptr;
        unsigned char method[2 * sizeof(void*)] = {};
    };
    std::function<R(Args...)> call_;
    Key key_;
};

namespace detail {
struct EventEntryFlag {
    bool subscribed = true;
};
}  // namespace detail

// One handler's place on an event, taken off when the Subscription is reset, assigned over or
// destroyed. Move-only; an empty Subscription (default-made) holds nothing.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept : remove_(std::move(other.remove_)), entry_(std::move(other.entry_)) {
        other.remove_ = nullptr;
    }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            remove_ = std::move(other.remove_);
            entry_ = std::move(other.entry_);
            other.remove_ = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    // Takes the handler off the event now (nothing when the event is gone or it was taken off).
    void Reset() {
        if (!remove_) return;
        std::function<void()> remove = std::move(remove_);
        remove_ = nullptr;
        entry_.reset();
        remove();
    }
    // Whether the handler is still on a live event.
    bool active() const {
        auto entry = entry_.lock();
        return entry && entry->subscribed;
    }

private:
    template <class... Args>
    friend class Event;
    Subscription(std::function<void()> remove, std::weak_ptr<detail::EventEntryFlag> entry)
        : remove_(std::move(remove)), entry_(std::move(entry)) {}

    std::function<void()> remove_;
    std::weak_ptr<detail::EventEntryFlag> entry_;
};

template <class... Args>
class Event {
public:
    using Handler = Delegate<void(Args...)>;

    Event() = default;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;
    // Not copyable: a copy would share (or lose) the subscriptions of the original.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { Clear(); }

    // `handler` stays subscribed while the returned Subscription lives.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        if (!handler) return {};
        std::shared_ptr<Entry> entry = Add(std::move(handler));
        std::weak_ptr<State> state = state_;
        std::weak_ptr<Entry> weakEntry = entry;
        return Subscription(
            [state, weakEntry] {
                auto e = weakEntry.lock();
                if (!e) return;
                e->subscribed = false;
                if (auto s = state.lock()) std::erase(s->entries, e);
            },
            std::weak_ptr<detail::EventEntryFlag>(entry));
    }
    // `method` on `owner` while the returned Subscription lives. A component (any engine Object)
    // is called only while it is alive: never once it was destroyed.
    template <class C>
    [[nodiscard]] Subscription Subscribe(C* owner, void (C::*method)(Args...)) {
        if constexpr (std::is_base_of_v<Object, C>) {
            return Subscribe(Handler::Keyed(owner, [target = Ref<C>(owner), method](Args... args) {
                if (C* o = target.Get()) (o->*method)(std::forward<Args>(args)...);
            }));
        } else {
            return Subscribe(Handler(owner, method));
        }
    }

    void operator+=(Handler handler) {
        if (handler) Add(std::move(handler));
    }
    // Removes the most recently added subscription equal to `handler`, as C# events do.
    void operator-=(const Handler& handler) {
        if (!state_) return;
        auto& entries = state_->entries;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if ((*it)->handler == handler) {
                (*it)->subscribed = false;
                entries.erase(std::next(it).base());
                return;
            }
        }
    }

    void Invoke(Args... args) const {
        if (!state_ || state_->entries.empty()) return;
        auto snapshot = state_->entries;
        for (auto& e : snapshot) {
            if (e->subscribed) e->handler(args...);
        }
    }

    bool HasSubscribers() const { return state_ && !state_->entries.empty(); }
    size_t SubscriberCount() const { return state_ ? state_->entries.size() : 0; }
    void Clear() {
        if (!state_) return;
        for (auto& e : state_->entries) e->subscribed = false;
        state_->entries.clear();
    }

private:
    struct Entry : detail::EventEntryFlag {
        explicit Entry(Handler h) : handler(std::move(h)) {}
        Handler handler;
    };
    // Shared with the subscriptions, which may outlive the event (they hold it weakly).
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };

    std::shared_ptr<Entry> Add(Handler handler) {
        if (!state_) state_ = std::make_shared<State>();
        auto entry = std::make_shared<Entry>(std::move(handler));
        state_->entries.push_back(entry);
        return entry;
    }

    std::shared_ptr<State> state_;
};

}  // namespace engine
