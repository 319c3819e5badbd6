/*
 * Implements the two ordered key/value containers, the conversion from one to the other, and typed
 * reads of bridge values. Both containers share the same insert and search helpers, so they treat
 * duplicate keys and order alike.
 */
#include "publisher/bridge/NativeValue.h"

#include "engine/core/CharConv.h"

namespace Vexolin::HyperCasual {
namespace {

// Scans linearly and overwrites a key in its old position: putting a=1, b=2, a=3 leaves a=3, b=2.
template <class Entries>
void PutEntry(Entries& entries, const std::string& key, ParameterValue value) {
    for (auto& [k, v] : entries)
        if (k == key) {
            v = std::move(value);
            return;
        }
    entries.emplace_back(key, std::move(value));
}

// The pointer refers into the vector, so it must not be kept across a later insertion, which may
// reallocate.
template <class Entries>
const ParameterValue* FindEntry(const Entries& entries, const std::string& key) {
    for (auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace

EventParameters& EventParameters::Add(const std::string& key, ParameterValue value) {
    PutEntry(entries_, key, std::move(value));
    return *this;
}

const ParameterValue* EventParameters::Find(const std::string& key) const { return FindEntry(entries_, key); }

Bundle Bundle::FromMap(const EventParameters& map) {
    Bundle b;
    for (auto& [key, value] : map.entries()) {
        // A structured binding is named in the capture: clang 14 (the browser build) cannot
        // capture one implicitly.
        std::visit(
            [&b, &key = key](auto&& v) {
                using T = std::decay_t<decltype(v)>;
                // Picks the put method by the exact type held, so a whole number stays whole; the
                // last branch can only be bool.
                if constexpr (std::is_same_v<T, std::string>) b.putString(key, v);
                else if constexpr (std::is_same_v<T, int64_t>) b.putLong(key, v);
                else if constexpr (std::is_same_v<T, double>) b.putDouble(key, v);
                else b.putBoolean(key, v);
            },
            value);
    }
    return b;
}

void Bundle::Put(const std::string& key, ParameterValue value) { PutEntry(entries_, key, std::move(value)); }

const ParameterValue* Bundle::Find(const std::string& key) const { return FindEntry(entries_, key); }

std::string ParameterText(const ParameterValue& value) {
    return std::visit(
        [](auto&& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // The bool branch must come before the numeric one, or a flag would go to the number
            // conversion instead of becoming a word.
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else {
                char buffer[64];
                auto [end, ec] = engine::ToChars(buffer, buffer + sizeof(buffer), v);
                // The text is taken as the range from buffer to end, without a terminator; a
                // failed conversion gives empty text.
                return ec == std::errc() ? std::string(buffer, end) : std::string();
            }
        },
        value);
}

std::string NativeString(const NativeArgs& args, size_t index, const std::string& fallback) {
    if (index < args.size())
        if (auto* s = std::get_if<std::string>(&args[index])) return *s;
    return fallback;
}

bool NativeBool(const NativeArgs& args, size_t index, bool fallback) {
    if (index < args.size())
        if (auto* b = std::get_if<bool>(&args[index])) return *b;
    return fallback;
}

// As in the two readers above, get_if matches the exact alternative without converting: an
// argument holding the double 3.0 gives the fallback, not 3.
int64_t NativeInt(const NativeArgs& args, size_t index, int64_t fallback) {
    if (index < args.size())
        if (auto* i = std::get_if<int64_t>(&args[index])) return *i;
    return fallback;
}

// Null has two forms: the empty alternative, which a default-made NativeValue holds, and an object
// pointer that is itself null. False, 0 and empty text are values, not null.
bool IsNull(const NativeValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return true;
    if (auto* o = std::get_if<NativeObjectPtr>(&value)) return *o == nullptr;
    return false;
}

}  // namespace Vexolin::HyperCasual
