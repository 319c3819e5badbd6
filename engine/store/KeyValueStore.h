// KeyValueStore: saved progress and settings. 32-bit ints, 32-bit floats and texts under text
// keys, typed per key.
//
//   KeyValueStore store(dataDir + "/store.db");
//   store.SetInt("3StageIndex_LOCAL", store.GetInt("3StageIndex_LOCAL") + 1);
//   store.Save();   // the engine does this at the end of every frame
//
// Reads come from an in-memory copy. Writes land in memory at once and are committed to the
// SQLite database (WAL mode) together in one transaction at the end of the frame, or at Save().
// A crash therefore loses at most the current frame, and SQLite keeps the file whole.
//
// The browser build keeps the same values in the page's localStorage instead (store/web): the
// path is the item's key, the item holds StoreDocument's JSON text, and a commit is one setItem
// of the whole text, so a frame's writes still land together. What is said below of a damaged
// file holds for a damaged item (kept aside as "<key>.corrupt-<time>", a damaged entry left out
// by key), and a page without localStorage keeps its values in memory only.
//
// Reading a key as another type than it was written with logs a warning and gives the default.
//
// Damage is met at open, not found out later by lost saves:
// - a file that is not a database is kept beside the store (`<file>.corrupt-<time>`) with one
//   error line, and the store starts empty;
// - a database that fails its integrity check, or whose rows cannot all be read, is kept the same
//   way, every row that can still be read (row by row, stepping over unreadable pages, then by
//   the key index) is carried into a fresh file that takes its place, and one error line says
//   what was kept and which keys were lost;
// - a file that cannot be opened at all (its folder cannot be made, no access) is left alone and
//   the store keeps its values in memory only for this run (`persistent()` is false), saying so.
// A commit that fails keeps every pending write; the error is logged once (again with a count at
// 10, 100, 1000... failures), the connection is reopened for the next try, tries back off to one
// in every 64 calls, and a file found damaged while running is replaced by a fresh one holding
// every value in memory. Values the program never managed to save are named when the store ends.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

struct sqlite3;  // the SQLite backend's connection (unused in the browser build)

namespace engine {

class KeyValueStore {
public:
    // An empty path keeps everything in memory only.
    explicit KeyValueStore(std::string path = {});
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Commits every write made since the last commit. Returns false on failure (logged as above);
    // the writes stay pending and are tried again at a later commit. While commits keep failing
    // some calls return false without trying (the back-off).
    bool Save();
    bool hasPendingWrites() const { return !pending_.empty() || pendingDeleteAll_; }
    const std::string& path() const { return path_; }
    // Whether the values reach a file (false for an empty path or a file that cannot be opened).
    bool persistent() const { return !path_.empty() && !memoryOnly_; }
    // Commits that failed in a row (0 after a success).
    int failedCommits() const { return failedCommits_; }

    using Value = std::variant<int32_t, float, std::string>;
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }

private:
    enum class OpenResult { Opened, NotADatabase, CannotOpen };
    OpenResult OpenConnection(std::string& error);
    void CloseConnection();
    void OpenAtStart();
    void LoadOrSalvage();
    bool ReplaceWithFreshFile(const std::map<std::string, Value, std::less<>>& rows, std::string& aside,
                              std::string& error);
    void GoMemoryOnly();
    bool Commit(bool force);
    // A commit's outcome, the same for every backend; `where` names the file or item in the log.
    void CommitSucceeded(const std::string& where);
    void CommitFailed(const std::string& where, const std::string& error);
    int TryCommit(std::string& error);
    void RecoverFromDamage(const std::string& why);
    template <class T>
    T Get(const std::string& key, const T& defaultValue, const char* typeName) const;
    void Set(const std::string& key, Value value);

    std::string path_;
    sqlite3* db_ = nullptr;
    bool memoryOnly_ = false;
    std::map<std::string, Value, std::less<>> values_;
    // Keys written or deleted since the last commit; a missing value means deleted.
    std::map<std::string, std::variant<std::monostate, int32_t, float, std::string>> pending_;
    bool pendingDeleteAll_ = false;

    int failedCommits_ = 0;
    int callsUntilRetry_ = 0;
    std::string lastCommitError_;
};

}  // namespace engine
