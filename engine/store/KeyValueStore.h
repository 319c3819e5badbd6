// KeyValueStore: saved progress and settings. 32-bit ints, 32-bit floats and texts under text
// keys, typed per key.
//
// Reads come from an in-memory copy. Writes land in memory at once and are committed to the
// SQLite database (WAL mode) together in one transaction at the end of the frame, or at Save().
// A crash therefore loses at most the current frame, and SQLite keeps the file whole.
//
// Reading a key as another type than it was written with logs a warning and gives the default.
// A file that is not a database is moved aside (".corrupt-<time>") with an error line, and the
// store starts empty rather than refusing to run.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

struct sqlite3;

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

    // Commits every write made since the last commit. Returns false (and logs) on failure; the
    // writes stay pending and are tried again at the next commit.
    bool Save();
    bool hasPendingWrites() const { return !pending_.empty() || pendingDeleteAll_; }
    const std::string& path() const { return path_; }
    bool persistent() const { return db_ != nullptr; }

    using Value = std::variant<int32_t, float, std::string>;
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }

private:
    bool Open();
    void Load();
    void MoveAside(const char* reason);
    template <class T>
    T Get(const std::string& key, const T& defaultValue, const char* typeName) const;
    void Set(const std::string& key, Value value);

    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
    // Keys written or deleted since the last commit; a missing value means deleted.
    std::map<std::string, std::variant<std::monostate, int32_t, float, std::string>> pending_;
    bool pendingDeleteAll_ = false;
};

}  // namespace engine
