/*
 * Answers method calls and field reads from two maps of handlers filled by the chainable setters.
 * A call is logged and counted before its handler is looked up, while a field read leaves no
 * record.
 */
#include "publisher/bridge/NativeObject.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Vexolin::HyperCasual {

ScriptedNativeObject& ScriptedNativeObject::Method(const std::string& name, MethodHandler handler) {
    methods_[name] = std::move(handler);
    return *this;
}

ScriptedNativeObject& ScriptedNativeObject::Field(const std::string& name, NativeValue value) {
    // A fixed value is stored as a getter returning a copy, so Get has a single path for both
    // kinds of field.
    fields_[name] = [value] { return value; };
    return *this;
}

ScriptedNativeObject& ScriptedNativeObject::FieldGetter(const std::string& name, FieldHandler handler) {
    fields_[name] = std::move(handler);
    return *this;
}

// With kKeptCalls at 64, the call that finds 128 records drops the oldest 64 and then adds its
// own, leaving 65.
NativeValue ScriptedNativeObject::Call(const std::string& method, const NativeArgs& args) {
    // Dropping the older half at twice the limit keeps the cost per call constant.
    if (calls_.size() >= 2 * kKeptCalls) calls_.erase(calls_.begin(), calls_.end() - kKeptCalls);
    // Recorded before the lookup, so calls of unknown methods show up too.
    calls_.push_back({method, args});
    ++callCounts_[method];
    auto it = methods_.find(method);
    if (it == methods_.end()) {
        engine::Log::Warning("NativeBridge :: ", className_, " has no method ", method);
        return {};
    }
    return it->second(args);
}

NativeValue ScriptedNativeObject::Get(const std::string& field) {
    auto it = fields_.find(field);
    if (it == fields_.end()) {
        engine::Log::Warning("NativeBridge :: ", className_, " has no field ", field);
        return {};
    }
    return it->second();
}

size_t ScriptedNativeObject::CallCount(const std::string& method) const {
    auto it = callCounts_.find(method);
    return it == callCounts_.end() ? 0 : it->second;
}

}  // namespace Vexolin::HyperCasual
