// KeyValueStore: saved progress and settings. 32-bit ints, 32-bit floats and texts under text
// keys, typed per key.
//
//   KeyValueStore store(dataDir + "/store.db");
//   store.SetInt("3StageIndex_LOCAL", store.GetInt("3StageIndex_LOCAL") + 1);
//   store.Save();   // the engine does this at the end of every frame
//
// Reads come from an in-memory copy. Writes land in memory at once and are committed to the
// SQLite database (WAL mode) together in one transaction at the end of the frame, or at Save().
// A crash therefore loses at most the current frame, and SQLite keeps the file whole. Writing
// the value a key already holds is no change, and a frame with no change commits nothing.
//
// The browser build keeps the same values in the page's localStorage instead (store/web): the
// path is the item's key, the item holds StoreDocument's JSON text, and a commit is one setItem
// of the whole text, so a frame's writes still land together. What is said below of a damaged
// file holds for a damaged item (kept aside as "<key>.corrupt-<time>", a damaged entry left out
// by key), and a page without localStorage keeps its values in memory only.
//
// Reading a key as another type than it was written with logs a warning and gives the default.
//
// A key may hold a queue instead of a value: an ordered list of texts added at the back and
// taken from the front, for records that pile up (the ad impressions waiting to be sent):
//
//   store.QueuePush("MP_IMP_LIST", record);    // costs the same at any length
//   std::string first;
//   if (store.QueueFront("MP_IMP_LIST", first)) ... send it ... store.QueuePop("MP_IMP_LIST");
//
// Each text is a row of its own in the file, committed in the same transaction as the frame's
// other writes; only the length, the front and the texts not yet committed are in memory, so a
// long queue costs no memory (the browser build keeps its queues in memory, in its one item).
// An empty queue is no key at all. Read as a text (GetString), a queue gives its texts joined into
// one JSON array, "[t1,t2,...]": the one text older builds kept such a list in, so readers of
// that layout keep working when the texts are JSON (reading so costs the whole queue).
// Writing a value under a queue's key replaces the queue, and
// pushing onto a value's key replaces the value: in one commit, so turning a saved text into a
// queue of its parts is crash-safe.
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
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;  // the SQLite backend's connection and statements (unused in the browser build)
struct sqlite3_stmt;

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
    // True for a value and for a queue that is not empty.
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // The queue under `key` (0: none, or the key holds a value).
    size_t QueueLength(const std::string& key) const;
    // Its first text; false when it is empty or the file cannot be read just now (logged).
    bool QueueFront(const std::string& key, std::string& text);
    void QueuePush(const std::string& key, std::string text);
    // Takes the first text away; nothing when the queue is empty.
    void QueuePop(const std::string& key);
    // Texts from position `first` on, at most `count` (inspection and tests: reads the file).
    std::vector<std::string> QueueTexts(const std::string& key, size_t first = 0,
                                        size_t count = std::numeric_limits<size_t>::max());

    // Commits every write made since the last commit. Returns false on failure (logged as above);
    // the writes stay pending and are tried again at a later commit. While commits keep failing
    // some calls return false without trying (the back-off).
    bool Save();
    bool hasPendingWrites() const { return !pending_.empty() || pendingDeleteAll_ || !changedQueues_.empty(); }
    const std::string& path() const { return path_; }
    // Whether the values reach a file (false for an empty path or a file that cannot be opened).
    bool persistent() const { return !path_.empty() && !memoryOnly_; }
    // Commits that failed in a row (0 after a success).
    int failedCommits() const { return failedCommits_; }

    using Value = std::variant<int32_t, float, std::string>;
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }
    // Every text of every queue, in order (the browser's document, a fresh file after damage).
    using QueueRows = std::map<std::string, std::deque<std::string>, std::less<>>;

private:
    enum class OpenResult { Opened, NotADatabase, CannotOpen };
    OpenResult OpenConnection(std::string& error);
    void CloseConnection();
    void OpenAtStart();
    void LoadOrSalvage();
    bool ReplaceWithFreshFile(const std::map<std::string, Value, std::less<>>& rows, const QueueRows& queues,
                              std::string& aside, std::string& error);
    void GoMemoryOnly();
    bool Commit(bool force);
    // A commit's outcome, the same for every backend; `where` names the file or item in the log.
    void CommitSucceeded(const std::string& where);
    void CommitFailed(const std::string& where, const std::string& error);
    int TryCommit(std::string& error);
    // At the end: commits what is pending, or names in one error line what is lost.
    void SaveOrNameLostAtEnd(const std::string& where);
    // Up to ten keys, quoted, for log lines ("\"a\", \"b\" and 3 more").
    static std::string NamesOf(const std::vector<std::string>& keys);
    void RecoverFromDamage(const std::string& why);
    // One queue. The file holds `stored` of its texts (rows whose sequence is above
    // `takenThrough`, unless `dropStored`); `added` follows them, not yet committed. A store
    // without a file (memory only, the browser) keeps the whole queue in `added`.
    struct Queue {
        int64_t stored = 0;
        int64_t takenThrough = std::numeric_limits<int64_t>::min();
        bool dropStored = false;  // the file's rows go at the next commit (the key was rewritten)
        std::deque<std::string> added;
        std::optional<std::pair<int64_t, std::string>> front;  // the first stored row, once read
        size_t length() const { return static_cast<size_t>(stored) + added.size(); }
    };
    bool QueuesLiveInMemory() const;
    int CommitQueues();
    bool OpenForReading();
    // Reads the first stored row of `q` into q.front; false when the file cannot be read.
    bool LoadStoredFront(const std::string& key, Queue& q);
    bool ReadStoredTexts(const std::string& key, const Queue& q, size_t first, size_t count,
                         std::vector<std::string>& out);
    void DropQueue(const std::string& key);
    QueueRows AllQueueRows();
    void QueuesCommitted();
    void ReplaceQueues(QueueRows rows, bool inFile);
    template <class T>
    T Get(const std::string& key, const T& defaultValue, const char* typeName) const;
    void Set(const std::string& key, Value value);

    std::string path_;
    sqlite3* db_ = nullptr;
    // The statements every commit runs, prepared at their first use on a connection and kept
    // until it closes (preparing them costs more than a frame's few writes).
    static constexpr int kPreparedCount = 10;
    sqlite3_stmt* prepared_[kPreparedCount] = {};
    sqlite3_stmt* Prepared(int which, int& rc);
    bool memoryOnly_ = false;
    std::map<std::string, Value, std::less<>> values_;
    // Keys written or deleted since the last commit; a missing value means deleted.
    std::map<std::string, std::variant<std::monostate, int32_t, float, std::string>> pending_;
    bool pendingDeleteAll_ = false;
    std::map<std::string, Queue, std::less<>> queues_;
    std::set<std::string, std::less<>> changedQueues_;  // queues with changes not yet committed
    bool reportedUnreadableQueue_ = false;

    int failedCommits_ = 0;
    int callsUntilRetry_ = 0;
    std::string lastCommitError_;
};

}  // namespace engine
