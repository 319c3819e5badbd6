// Event<Args...>: a multicast event in the style the publisher layer is written in.
//
//   Event<const std::string&> OnAdLoaded;
//   OnAdLoaded += Delegate<void(const std::string&)>(this, &Listener::HandleLoaded);
//   OnAdLoaded -= Delegate<void(const std::string&)>(this, &Listener::HandleLoaded);
//   OnAdLoaded.Invoke("banner");      // does nothing when no one subscribed
//
// A Delegate has an identity (a member function on an object, a free function, or a lambda with
// an explicit key) so the same handler can be taken off again. Raising walks a snapshot of the
// subscribers, so a handler may unsubscribe itself or others while the event is being raised;
// handlers removed during a raise are not called afterwards in it.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

template <class... Args>
class Event {
public:
    using Handler = Delegate<void(Args...)>;

    void operator+=(Handler handler) {
        if (handler) entries_.push_back(std::make_shared<Entry>(Entry{std::move(handler), true}));
    }
    // Removes the most recently added subscription equal to `handler`, as C# events do.
    void operator-=(const Handler& handler) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if ((*it)->handler == handler) {
                (*it)->subscribed = false;
                entries_.erase(std::next(it).base());
                return;
            }
        }
    }

    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (e->subscribed) e->handler(args...);
        }
    }

    bool HasSubscribers() const { return !entries_.empty(); }
    size_t SubscriberCount() const { return entries_.size(); }
    void Clear() {
        for (auto& e : entries_) e->subscribed = false;
        entries_.clear();
    }

private:
    struct Entry {
        Handler handler;
        bool subscribed;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace engine
