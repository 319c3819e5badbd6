// Values that cross the native bridge: what a call on a platform class takes and returns.
//
//   NativeArgs args{std::string("level_start"), Bundle::FromMap(params)};
//   NativeValue v = bridge.CallStatic("com.vexolin.sdk.firebase.core.Analytics", "logEvent", args);
//
// EventParameters is the game-side map (text keys, text / whole / decimal / bool values, kept in
// the order they were added); Bundle is its platform-side form. NativeObject is a platform
// object that answers method calls and field reads; a platform class is a NativeObject for its
// static side (see NativeBridge).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Vexolin::HyperCasual {

using ParameterValue = std::variant<std::string, int64_t, double, bool>;

// An ordered map of event parameters. Adding a key that is present replaces its value in place.
class EventParameters {
public:
    EventParameters() = default;
    EventParameters(std::initializer_list<std::pair<std::string, ParameterValue>> entries) {
        for (auto& [k, v] : entries) Add(k, v);
    }
    EventParameters& Add(const std::string& key, ParameterValue value);
    // One overload per value kind, so that a double is never taken for a whole number (the
    // standard conversion to int would beat the variant's converting constructor).
    EventParameters& Add(const std::string& key, const std::string& value) { return Add(key, ParameterValue(value)); }
    EventParameters& Add(const std::string& key, const char* value) { return Add(key, ParameterValue(std::string(value))); }
    EventParameters& Add(const std::string& key, int value) { return Add(key, ParameterValue(static_cast<int64_t>(value))); }
    EventParameters& Add(const std::string& key, int64_t value) { return Add(key, ParameterValue(value)); }
    EventParameters& Add(const std::string& key, double value) { return Add(key, ParameterValue(value)); }
    EventParameters& Add(const std::string& key, bool value) { return Add(key, ParameterValue(value)); }

    const std::vector<std::pair<std::string, ParameterValue>>& entries() const { return entries_; }
    const ParameterValue* Find(const std::string& key) const;
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

private:
    std::vector<std::pair<std::string, ParameterValue>> entries_;
};

// The platform's key/value bundle, built from EventParameters (map-to-bundle conversion).
class Bundle {
public:
    static Bundle FromMap(const EventParameters& map);

    void putString(const std::string& key, std::string value) { Put(key, std::move(value)); }
    void putLong(const std::string& key, int64_t value) { Put(key, value); }
    void putDouble(const std::string& key, double value) { Put(key, value); }
    void putBoolean(const std::string& key, bool value) { Put(key, value); }

    const std::vector<std::pair<std::string, ParameterValue>>& entries() const { return entries_; }
    const ParameterValue* Find(const std::string& key) const;
    bool empty() const { return entries_.empty(); }

private:
    void Put(const std::string& key, ParameterValue value);
    std::vector<std::pair<std::string, ParameterValue>> entries_;
};

// Text form of a parameter value: text as is, numbers in the shortest round-trip form,
// booleans "true" / "false".
std::string ParameterText(const ParameterValue& value);

class NativeObject;
using NativeObjectPtr = std::shared_ptr<NativeObject>;

using NativeValue =
    std::variant<std::monostate, bool, int64_t, double, std::string, std::vector<std::string>, Bundle, NativeObjectPtr>;
using NativeArgs = std::vector<NativeValue>;

// Typed reads of call arguments and results; a missing or differently typed value gives the
// fallback.
std::string NativeString(const NativeArgs& args, size_t index, const std::string& fallback = {});
bool NativeBool(const NativeArgs& args, size_t index, bool fallback = false);
int64_t NativeInt(const NativeArgs& args, size_t index, int64_t fallback = 0);
bool IsNull(const NativeValue& value);
template <class T>
const T* NativeAs(const NativeValue& value) {
    return std::get_if<T>(&value);
}
// Not on a temporary: the pointer would outlive the value (a call's result dies at the end of
// the full expression, before an if's body runs). Keep the result first, or use NativeGet.
template <class T>
const T* NativeAs(const NativeValue&& value) = delete;
// A copy of the value when it holds a T.
template <class T>
std::optional<T> NativeGet(const NativeValue& value) {
    if (const T* t = std::get_if<T>(&value)) return *t;
    return std::nullopt;
}

}  // namespace Vexolin::HyperCasual
