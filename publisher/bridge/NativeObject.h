// NativeObject: a platform object reached through the native bridge (method calls and field
// reads), and ScriptedNativeObject, one assembled from handlers.
//
//   auto analytics = std::make_shared<ScriptedNativeObject>("com.vexolin.sdk.firebase.core.Analytics");
//   analytics->Method("logEvent", [](const NativeArgs& a) { ...; return NativeValue{}; });
//   bridge.RegisterClass(analytics);
//
// The desktop stand-ins of the platform classes and the tests' fakes are scripted objects. A call
// of a method the object does not have logs a warning naming the class and the method and
// returns null, as a failed platform call would leave the caller with nothing. Every call is
// recorded (name and arguments) so tests can read what the layer asked of the platform.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "publisher/bridge/NativeValue.h"

namespace Vexolin::HyperCasual {

class NativeObject {
public:
    virtual ~NativeObject() = default;
    virtual const std::string& className() const = 0;
    virtual NativeValue Call(const std::string& method, const NativeArgs& args) = 0;
    virtual NativeValue Get(const std::string& field) = 0;
};

class ScriptedNativeObject : public NativeObject {
public:
    using MethodHandler = std::function<NativeValue(const NativeArgs&)>;
    using FieldHandler = std::function<NativeValue()>;

    explicit ScriptedNativeObject(std::string className) : className_(std::move(className)) {}

    ScriptedNativeObject& Method(const std::string& name, MethodHandler handler);
    ScriptedNativeObject& Field(const std::string& name, NativeValue value);
    ScriptedNativeObject& FieldGetter(const std::string& name, FieldHandler handler);

    const std::string& className() const override { return className_; }
    NativeValue Call(const std::string& method, const NativeArgs& args) override;
    NativeValue Get(const std::string& field) override;

    struct CallRecord {
        std::string method;
        NativeArgs args;
    };
    // The latest calls, oldest first: at least the last kKeptCalls (a long run must not keep
    // every call it ever made: the memory would grow with every stage played).
    static constexpr size_t kKeptCalls = 64;
    const std::vector<CallRecord>& calls() const { return calls_; }
    // Every call of `method` since the start or the last ClearCalls (counted, not kept).
    size_t CallCount(const std::string& method) const;
    void ClearCalls() {
        calls_.clear();
        callCounts_.clear();
    }

private:
    std::string className_;
    std::map<std::string, MethodHandler> methods_;
    std::map<std::string, FieldHandler> fields_;
    std::vector<CallRecord> calls_;
    std::map<std::string, size_t, std::less<>> callCounts_;  // one entry per method called
};

}  // namespace Vexolin::HyperCasual
