#include "engine/store/KeyValueStore.h"

#include <algorithm>

#include "engine/core/Log.h"

// What every backend shares: the in-memory values, typed reads and the pending writes. Opening,
// loading and committing live with the backend the build picks (sqlite/, or web/ for the
// browser's localStorage).

namespace engine {
namespace {

// Back-off between commit tries while they fail: at most one try in this many calls.
constexpr int kMaxCallsBetweenTries = 64;

const char* TypeNameOf(const KeyValueStore::Value& v) {
    switch (v.index()) {
        case 0: return "int";
        case 1: return "float";
        default: return "text";
    }
}

}  // namespace

template <class T>
T KeyValueStore::Get(const std::string& key, const T& defaultValue, const char* typeName) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    Log::Warning("store: key \"", key, "\" holds a ", TypeNameOf(it->second), ", read as ", typeName,
                 "; using the default");
    return defaultValue;
}

int KeyValueStore::GetInt(const std::string& key, int defaultValue) const {
    return Get<int32_t>(key, defaultValue, "int");
}
float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
    return Get<float>(key, defaultValue, "float");
}
std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return Get<std::string>(key, defaultValue, "text");
}

void KeyValueStore::Set(const std::string& key, Value value) {
    std::visit([&](auto& v) { pending_[key] = v; }, value);
    values_[key] = std::move(value);
}
void KeyValueStore::SetInt(const std::string& key, int value) { Set(key, static_cast<int32_t>(value)); }
void KeyValueStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void KeyValueStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool KeyValueStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }

void KeyValueStore::DeleteKey(const std::string& key) {
    if (values_.erase(key)) pending_[key] = std::monostate{};
}

void KeyValueStore::DeleteAll() {
    values_.clear();
    pending_.clear();
    pendingDeleteAll_ = true;
}

bool KeyValueStore::Save() { return Commit(false); }

void KeyValueStore::CommitSucceeded(const std::string& where) {
    if (failedCommits_ > 0)
        Log::Warning("store: commit to ", where, " succeeded after ", failedCommits_,
                     " failed attempt(s); every kept change is saved");
    failedCommits_ = 0;
    callsUntilRetry_ = 0;
    lastCommitError_.clear();
    pending_.clear();
    pendingDeleteAll_ = false;
}

void KeyValueStore::CommitFailed(const std::string& where, const std::string& error) {
    ++failedCommits_;
    lastCommitError_ = error;
    const size_t kept = pending_.size() + (pendingDeleteAll_ ? 1 : 0);
    if (failedCommits_ == 1) {
        Log::Error("store: commit to ", where, " failed (", error, "); ", kept,
                   " change(s) are kept in memory and will be tried again");
    } else {
        // Said again at the 10th, 100th, 1000th ... failure in a row, not at every one.
        int n = failedCommits_;
        while (n % 10 == 0) n /= 10;
        if (n == 1)
            Log::Error("store: commits to ", where, " have failed ", failedCommits_, " times in a row (", error, "); ",
                       kept, " change(s) are kept in memory");
    }
    // Tries back off: 1, 2, 4 ... calls apart, at most kMaxCallsBetweenTries.
    callsUntilRetry_ = std::min(1 << std::min(failedCommits_ - 1, 6), kMaxCallsBetweenTries) - 1;
}

}  // namespace engine
