#include "engine/store/KeyValueStore.h"

// The browser build's store: the values live in the page's localStorage as one item (the store's
// path is its key), holding StoreDocument's JSON text. A commit writes the whole text with one
// setItem, so a frame's writes land together and a tab closed mid-commit leaves the old values
// or the new ones. A damaged item is kept aside under "<key>.corrupt-<unix time>" and the store
// starts empty; a damaged entry is left out by key and the rest kept. Where localStorage cannot
// be used (storage turned off, a sandboxed frame) the store keeps its values in memory only for
// the session, saying so. Queues live in memory and in the same item (one entry each). A failed setItem (the quota) keeps every pending write for the next
// try, logged and backed off as on the desktop.

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/StoreDocument.h"

namespace engine {
namespace {

// The item's text, or null when there is none; "\x01<error>" when localStorage cannot be read.
// The caller frees the result.
EM_JS(char*, StoreItemRead, (const char* key), {
    var text;
    try {
        text = globalThis.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
        text = String.fromCharCode(1) + e;
    }
    if (text === null) return 0;
    var size = lengthBytesUTF8(text) + 1;
    var at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
});

// Empty on success, else the reason (the caller frees it).
EM_JS(char*, StoreItemWrite, (const char* key, const char* text), {
    var error = "";
    try {
        globalThis.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
    } catch (e) {
        error = "" + e;
    }
    var size = lengthBytesUTF8(error) + 1;
    var at = _malloc(size);
    stringToUTF8(error, at, size);
    return at;
});

EM_JS(int, StoreItemExists, (const char* key), {
    try {
        return globalThis.localStorage.getItem(UTF8ToString(key)) !== null ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

std::string Take(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// How log lines name the store's item.
std::string ItemName(const std::string& key) { return "localStorage \"" + key + "\""; }

// An unused "<key>.corrupt-<time>[-n]" name, so an older kept item is never overwritten.
std::string FreeAsideKey(const std::string& key) {
    const std::string base = key + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = base;
    for (int n = 1; StoreItemExists(name.c_str()); ++n) name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) OpenAtStart();
}

KeyValueStore::~KeyValueStore() { SaveOrNameLostAtEnd(ItemName(path_)); }

void KeyValueStore::GoMemoryOnly() {
    memoryOnly_ = true;
    pending_.clear();
    pendingDeleteAll_ = false;
    changedQueues_.clear();
}

void KeyValueStore::OpenAtStart() {
    char* raw = StoreItemRead(path_.c_str());
    if (!raw) return;  // nothing saved yet
    const std::string text = Take(raw);
    if (!text.empty() && text[0] == '\x01') {
        Log::Error("store: localStorage cannot be used (", text.substr(1),
                   "); values are kept in memory only and nothing will be saved this session");
        GoMemoryOnly();
        return;
    }
    std::vector<std::string> lost;
    std::string problem;
    QueueRows queues;
    if (StoreDocument::Read(text, values_, lost, problem, &queues)) {
        ReplaceQueues(std::move(queues), false);
        if (!lost.empty())
            Log::Error("store: localStorage \"", path_, "\": kept ", values_.size(), " of ", values_.size() + lost.size(),
                       " entries (lost, unreadable: ", NamesOf(lost), ")");
        return;
    }
    // The whole item is damaged: keep it for whoever wants to look, start empty.
    const std::string aside = FreeAsideKey(path_);
    const std::string keptError = Take(StoreItemWrite(aside.c_str(), text.c_str()));
    if (keptError.empty()) {
        Log::Error("store: localStorage \"", path_, "\" is not a readable store (", problem, "); kept it as \"", aside,
                   "\" and started an empty store");
    } else {
        Log::Error("store: localStorage \"", path_, "\" is not a readable store (", problem, ") and cannot be kept aside (",
                   keptError, "); started an empty store");
    }
    // The first commit replaces the damaged item.
    pendingDeleteAll_ = true;
}

bool KeyValueStore::Commit(bool force) {
    if (!persistent()) {
        pending_.clear();
        pendingDeleteAll_ = false;
        QueuesCommitted();
        return true;
    }
    if (!hasPendingWrites()) return true;
    if (!force && callsUntilRetry_ > 0) {
        --callsUntilRetry_;
        return false;
    }
    // values_ already holds every write; the item becomes exactly it.
    const std::string error = Take(StoreItemWrite(path_.c_str(), StoreDocument::Write(values_, AllQueueRows()).c_str()));
    const std::string where = ItemName(path_);
    if (error.empty()) {
        CommitSucceeded(where);
        return true;
    }
    CommitFailed(where, error);
    return false;
}

}  // namespace engine

namespace engine {

// Every queue is whole in memory here (and written into the one item at each commit).
bool KeyValueStore::QueuesLiveInMemory() const { return true; }
int KeyValueStore::CommitQueues() { return 0; }
bool KeyValueStore::OpenForReading() { return false; }
bool KeyValueStore::LoadStoredFront(const std::string&, Queue&) { return false; }
bool KeyValueStore::ReadStoredTexts(const std::string&, const Queue&, size_t, size_t, std::vector<std::string>&) {
    return false;
}

KeyValueStore::QueueRows KeyValueStore::AllQueueRows() {
    QueueRows out;
    for (const auto& [key, q] : queues_)
        if (!q.added.empty()) out[key] = q.added;
    return out;
}

}  // namespace engine
