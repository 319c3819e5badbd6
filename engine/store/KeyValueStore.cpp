#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <cstring>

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

// Equal as stored: floats by their bits, so -0 replaces 0 and a NaN its own payload only.
bool SameValue(const KeyValueStore::Value& a, const KeyValueStore::Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
    return a == b;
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
    if (values_.count(key) == 0 && QueueLength(key) > 0) {
        // Reading the texts may fill the queue's cached front; what the store holds is unchanged.
        std::string joined = "[";
        for (const std::string& text : const_cast<KeyValueStore*>(this)->QueueTexts(key)) {
            if (joined.size() > 1) joined += ',';
            joined += text;
        }
        return joined + "]";
    }
    return Get<std::string>(key, defaultValue, "text");
}

void KeyValueStore::Set(const std::string& key, Value value) {
    // Writing what the key already holds is no change: the file holds it, or a pending write of
    // it does (a key is a value or a queue, never both, so no queue needs dropping either).
    if (auto it = values_.find(key); it != values_.end() && SameValue(it->second, value)) return;
    DropQueue(key);
    std::visit([&](auto& v) { pending_[key] = v; }, value);
    values_[key] = std::move(value);
}
void KeyValueStore::SetInt(const std::string& key, int value) { Set(key, static_cast<int32_t>(value)); }
void KeyValueStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void KeyValueStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool KeyValueStore::HasKey(const std::string& key) const { return values_.count(key) > 0 || QueueLength(key) > 0; }

void KeyValueStore::DeleteKey(const std::string& key) {
    if (values_.erase(key)) pending_[key] = std::monostate{};
    DropQueue(key);
}

void KeyValueStore::DeleteAll() {
    values_.clear();
    pending_.clear();
    queues_.clear();
    changedQueues_.clear();
    pendingDeleteAll_ = true;
}

// ---- [SECTION] Queues -------------------------------------------------------------------------

void KeyValueStore::DropQueue(const std::string& key) {
    auto it = queues_.find(key);
    if (it == queues_.end()) return;
    Queue& q = it->second;
    q.dropStored = q.dropStored || q.stored > 0 || q.front.has_value() ||
                   q.takenThrough != std::numeric_limits<int64_t>::min();
    q.stored = 0;
    q.added.clear();
    q.front.reset();
    changedQueues_.insert(key);
}

size_t KeyValueStore::QueueLength(const std::string& key) const {
    auto it = queues_.find(key);
    return it == queues_.end() ? 0 : it->second.length();
}

bool KeyValueStore::QueueFront(const std::string& key, std::string& text) {
    auto it = queues_.find(key);
    if (it == queues_.end() || it->second.length() == 0) return false;
    Queue& q = it->second;
    if (q.stored == 0) {
        text = q.added.front();
        return true;
    }
    if (!q.front && !LoadStoredFront(key, q)) return false;
    text = q.front->second;
    return true;
}

void KeyValueStore::QueuePush(const std::string& key, std::string text) {
    if (values_.erase(key)) pending_[key] = std::monostate{};  // the key becomes a queue
    queues_[key].added.push_back(std::move(text));
    if (!changedQueues_.count(key)) changedQueues_.insert(key);
}

void KeyValueStore::QueuePop(const std::string& key) {
    auto it = queues_.find(key);
    if (it == queues_.end() || it->second.length() == 0) return;
    Queue& q = it->second;
    if (q.stored == 0) {
        q.added.pop_front();
    } else {
        // Which row goes is known only once the front has been read.
        if (!q.front && !LoadStoredFront(key, q)) return;
        q.takenThrough = q.front->first;
        q.front.reset();
        --q.stored;
    }
    if (!changedQueues_.count(key)) changedQueues_.insert(key);
}

std::vector<std::string> KeyValueStore::QueueTexts(const std::string& key, size_t first, size_t count) {
    std::vector<std::string> out;
    auto it = queues_.find(key);
    if (it == queues_.end() || count == 0) return out;
    const Queue& q = it->second;
    const size_t stored = static_cast<size_t>(q.stored);
    if (first < stored) {
        const size_t n = std::min(count, stored - first);
        if (!ReadStoredTexts(key, q, first, n, out)) return {};
        count -= n;
        first = stored;
    }
    for (size_t i = first - stored; i < q.added.size() && count > 0; ++i, --count) out.push_back(q.added[i]);
    return out;
}

void KeyValueStore::ReplaceQueues(QueueRows rows, bool inFile) {
    queues_.clear();
    changedQueues_.clear();
    for (auto& [key, texts] : rows) {
        if (texts.empty()) continue;
        Queue& q = queues_[key];
        if (inFile) {
            q.stored = static_cast<int64_t>(texts.size());
        } else {
            q.added = std::move(texts);
        }
    }
}

void KeyValueStore::QueuesCommitted() {
    const bool inMemory = QueuesLiveInMemory();
    for (const std::string& key : changedQueues_) {
        auto it = queues_.find(key);
        if (it == queues_.end()) continue;
        Queue& q = it->second;
        if (!inMemory) {
            // What was added is now the file's, behind what it held.
            q.stored += static_cast<int64_t>(q.added.size());
            q.added.clear();
            if (q.dropStored) q.takenThrough = std::numeric_limits<int64_t>::min();
            q.dropStored = false;
        }
        if (q.length() == 0) queues_.erase(it);
    }
    changedQueues_.clear();
}

bool KeyValueStore::Save() { return Commit(false); }

std::string KeyValueStore::NamesOf(const std::vector<std::string>& keys) {
    constexpr size_t kNamesShown = 10;
    std::string text;
    for (size_t i = 0; i < keys.size() && i < kNamesShown; ++i) text += (i ? ", " : "") + ("\"" + keys[i] + "\"");
    if (keys.size() > kNamesShown) text += " and " + std::to_string(keys.size() - kNamesShown) + " more";
    return text;
}

void KeyValueStore::SaveOrNameLostAtEnd(const std::string& where) {
    if (!persistent() || !hasPendingWrites() || Commit(true)) return;
    std::vector<std::string> keys;
    for (const auto& entry : pending_) keys.push_back(entry.first);
    for (const auto& key : changedQueues_) keys.push_back(key + " (queue)");
    Log::Error("store: ", keys.size(), " change(s) could not be saved to ", where, " (", lastCommitError_,
               ") and are lost: ", pendingDeleteAll_ ? "deleting every key, " : "", NamesOf(keys));
}

void KeyValueStore::CommitSucceeded(const std::string& where) {
    if (failedCommits_ > 0)
        Log::Warning("store: commit to ", where, " succeeded after ", failedCommits_,
                     " failed attempt(s); every kept change is saved");
    failedCommits_ = 0;
    callsUntilRetry_ = 0;
    lastCommitError_.clear();
    pending_.clear();
    pendingDeleteAll_ = false;
    QueuesCommitted();
}

void KeyValueStore::CommitFailed(const std::string& where, const std::string& error) {
    ++failedCommits_;
    lastCommitError_ = error;
    const size_t kept = pending_.size() + changedQueues_.size() + (pendingDeleteAll_ ? 1 : 0);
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
