#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <system_error>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Queues keep one row per text; `seq` only grows (AUTOINCREMENT never reuses a number), so a
// queue's order is its rows' order, and the index finds a queue's front without a scan.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "value NOT NULL);"
    "CREATE TABLE IF NOT EXISTS queue (seq INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT NOT NULL, "
    "value TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS queue_by_key ON queue (key, seq)";
constexpr const char* kQueueInsert = "INSERT INTO queue(key, value) VALUES(?1, ?2)";
enum StoredType { kInt = 0, kFloat = 1, kText = 2 };
// SQLite turns a NaN into NULL, which the NOT NULL column refuses: one NaN would fail every
// later commit. A NaN float is kept as this text instead and read back as a NaN.
constexpr const char* kNaNText = "NaN";

using Values = std::map<std::string, KeyValueStore::Value, std::less<>>;
using QueueRows = KeyValueStore::QueueRows;

void BindText(sqlite3_stmt* s, int at, const std::string& text) {
    sqlite3_bind_text(s, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, column)));
}

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A statement that finalizes itself; `rc` is the result of preparing it.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    int rc = SQLITE_OK;
    Statement(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
};

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Binds key, type and value to an upsert (?1, ?2, ?3). A monostate (a deletion) binds the key only.
template <class Variant>
void Bind(sqlite3_stmt* s, const std::string& key, const Variant& value) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int32_t>) {
                sqlite3_bind_int(s, 2, kInt);
                sqlite3_bind_int(s, 3, v);
            } else if constexpr (std::is_same_v<T, float>) {
                sqlite3_bind_int(s, 2, kFloat);
                if (std::isnan(v))
                    sqlite3_bind_text(s, 3, kNaNText, -1, SQLITE_STATIC);
                else
                    sqlite3_bind_double(s, 3, v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                sqlite3_bind_int(s, 2, kText);
                sqlite3_bind_text(s, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            }
        },
        value);
}

constexpr const char* kUpsert =
    "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET type = ?2, value = ?3";

// The statements a commit runs, kept prepared per connection (KeyValueStore::Prepared).
enum CommitStatement {
    kBegin,
    kCommit,
    kDeleteAllKv,
    kDeleteAllQueue,
    kUpsertRow,
    kRemoveRow,
    kDropQueue,
    kDropTaken,
    kInsertQueueRow,
    kCommitStatementCount
};
constexpr const char* kCommitSql[kCommitStatementCount] = {
    "BEGIN IMMEDIATE",
    "COMMIT",
    "DELETE FROM kv",
    "DELETE FROM queue",
    kUpsert,
    "DELETE FROM kv WHERE key = ?1",
    "DELETE FROM queue WHERE key = ?1",
    "DELETE FROM queue WHERE key = ?1 AND seq <= ?2",
    kQueueInsert,
};

// Steps a kept statement to its end and resets it, so it holds no lock or read open between
// commits. SQLITE_OK when it ran through.
int RunToEnd(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    // The step's result stands; the reset only repeats a failure the step already gave.
    sqlite3_reset(s);
    return rc;
}

// Reads the (type, value) columns of a row. False, with a warning, for a type this store does
// not write. Values beyond the 32-bit range of their type (an edited file) are clamped.
bool ReadValue(sqlite3_stmt* s, int typeColumn, int valueColumn, const std::string& key, KeyValueStore::Value& out) {
    switch (sqlite3_column_int(s, typeColumn)) {
        case kInt: {
            const int64_t v = sqlite3_column_int64(s, valueColumn);
            const int64_t clamped = std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max());
            if (clamped != v)
                Log::Warning("store: key \"", key, "\" holds ", v, ", beyond a 32-bit int; read as ", clamped);
            out = static_cast<int32_t>(clamped);
            return true;
        }
        case kFloat: {
            if (sqlite3_column_type(s, valueColumn) == SQLITE_TEXT) {
                out = std::numeric_limits<float>::quiet_NaN();
                return true;
            }
            const double v = sqlite3_column_double(s, valueColumn);
            constexpr double kMax = std::numeric_limits<float>::max();
            if (std::isfinite(v) && std::abs(v) > kMax) {
                Log::Warning("store: key \"", key, "\" holds ", v, ", beyond a 32-bit float; read as infinity");
                out = v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            } else {
                out = static_cast<float>(v);
            }
            return true;
        }
        case kText: {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, valueColumn));
            const int bytes = sqlite3_column_bytes(s, valueColumn);
            out = std::string(text ? text : "", static_cast<size_t>(bytes));
            return true;
        }
        default:
            Log::Warning("store: key \"", key, "\" has an unknown stored type; ignored");
            return false;
    }
}

// The integrity check's first complaint, or empty when the file is whole.
std::string IntegrityProblem(sqlite3* db) {
    Statement check(db, "PRAGMA integrity_check(1)");
    if (!check) return sqlite3_errmsg(db);
    const int rc = sqlite3_step(check.stmt);
    if (rc != SQLITE_ROW) return sqlite3_errmsg(db);
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
    std::string result = text ? text : "no answer";
    if (result == "ok") return {};
    std::replace(result.begin(), result.end(), '\n', ' ');
    return result;
}

// What could be read from a table that may hold damaged pages.
struct Salvage {
    Values rows;
    // Every queue's rows that could be read, by key and in order (sequence, text).
    std::map<std::string, std::vector<std::pair<int64_t, std::string>>, std::less<>> queueRows;
    std::vector<std::string> lostKeys;  // keys the index names whose rows cannot be read
    bool damaged = false;
    bool indexComplete = true;          // false: some lost rows may go unnamed
    std::string firstError;

    void Note(sqlite3* db) {
        if (!damaged) firstError = sqlite3_errmsg(db);
        damaged = true;
    }
};

enum class Probe { Row, End, Error };

// The first row at or after `rowid`: found (its rowid in `at`), none, or a page on the way that
// cannot be read.
Probe ProbeAt(sqlite3_stmt* probe, int64_t rowid, int64_t& at) {
    sqlite3_reset(probe);
    sqlite3_bind_int64(probe, 1, rowid);
    const int rc = sqlite3_step(probe);
    if (rc == SQLITE_ROW) {
        at = sqlite3_column_int64(probe, 0);
        return Probe::Row;
    }
    return rc == SQLITE_DONE ? Probe::End : Probe::Error;
}

int64_t SaturatedAdd(int64_t a, uint64_t b) {
    const uint64_t room = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - static_cast<uint64_t>(a);
    return b >= room ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(static_cast<uint64_t>(a) + b);
}

// Every row in rowid order. A plain scan stops at the first page it cannot read; this one steps
// over it. A seek for "the first row at or after p" fails exactly while p falls in the rows of
// the damaged page (the pages before it were read already), so a doubling search and then a
// halving one find the first rowid where reading can resume: one bad page loses only its rows.
// `table` is "kv" or "queue"; `row` takes each row of "SELECT rowid, <columns>".
void ScanTable(sqlite3* db, const std::string& table, const std::string& columns, Salvage& out,
               const std::function<void(sqlite3_stmt*)>& row) {
    const std::string scanSql = "SELECT rowid, " + columns + " FROM " + table +
                                " NOT INDEXED WHERE rowid >= ?1 ORDER BY rowid";
    const std::string probeSql = "SELECT rowid FROM " + table + " NOT INDEXED WHERE rowid >= ?1 ORDER BY rowid LIMIT 1";
    Statement scan(db, scanSql.c_str());
    Statement probe(db, probeSql.c_str());
    if (!scan || !probe) {
        out.Note(db);
        return;
    }
    int64_t cursor = std::numeric_limits<int64_t>::min();
    for (;;) {
        sqlite3_reset(scan.stmt);
        sqlite3_bind_int64(scan.stmt, 1, cursor);
        int rc = SQLITE_OK;
        bool last = false;
        while (!last && (rc = sqlite3_step(scan.stmt)) == SQLITE_ROW) {
            const int64_t rowid = sqlite3_column_int64(scan.stmt, 0);
            row(scan.stmt);
            last = rowid == std::numeric_limits<int64_t>::max();
            if (!last) cursor = rowid + 1;
        }
        if (last || rc == SQLITE_DONE) return;
        out.Note(db);

        int64_t at = 0;
        switch (ProbeAt(probe.stmt, cursor, at)) {
            case Probe::End: return;
            case Probe::Row:
                // The row itself is found but cannot be read (its value sits on a damaged page).
                if (at == std::numeric_limits<int64_t>::max()) return;
                cursor = at + 1;
                continue;
            case Probe::Error: break;
        }
        int64_t bad = cursor, good = 0;
        bool found = false;
        for (uint64_t step = 1;; step = std::min<uint64_t>(step * 2, uint64_t{1} << 62)) {
            const int64_t p = SaturatedAdd(bad, step);
            if (ProbeAt(probe.stmt, p, at) != Probe::Error) {
                good = p;
                found = true;
                break;
            }
            bad = p;
            if (p == std::numeric_limits<int64_t>::max()) break;
        }
        if (!found) return;
        while (static_cast<uint64_t>(good) - static_cast<uint64_t>(bad) > 1) {
            const int64_t mid = SaturatedAdd(bad, (static_cast<uint64_t>(good) - static_cast<uint64_t>(bad)) / 2);
            (ProbeAt(probe.stmt, mid, at) == Probe::Error ? bad : good) = mid;
        }
        cursor = good;
    }
}

// The key index names every row with its rowid: rows the scan did not reach are looked up one by
// one, and those that still cannot be read are named as lost.
void ReadThroughIndex(sqlite3* db, Salvage& out, const std::set<int64_t>& seen) {
    Statement index(db, "SELECT key, rowid FROM kv INDEXED BY sqlite_autoindex_kv_1 ORDER BY key");
    Statement point(db, "SELECT key, type, value FROM kv WHERE rowid = ?1");
    if (!index || !point) {
        out.indexComplete = false;
        return;
    }
    int rc;
    while ((rc = sqlite3_step(index.stmt)) == SQLITE_ROW) {
        auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(index.stmt, 0));
        const int64_t rowid = sqlite3_column_int64(index.stmt, 1);
        if (!keyText || seen.count(rowid)) continue;
        std::string key = keyText;
        if (out.rows.count(key)) continue;
        sqlite3_reset(point.stmt);
        sqlite3_bind_int64(point.stmt, 1, rowid);
        KeyValueStore::Value value;
        const int found = sqlite3_step(point.stmt);
        if (found == SQLITE_ROW && sqlite3_column_text(point.stmt, 0)) {
            std::string tableKey = reinterpret_cast<const char*>(sqlite3_column_text(point.stmt, 0));
            if (ReadValue(point.stmt, 1, 2, tableKey, value)) out.rows[tableKey] = std::move(value);
        } else if (found != SQLITE_DONE) {
            out.Note(db);
            out.lostKeys.push_back(std::move(key));
        }
    }
    if (rc != SQLITE_DONE) {
        out.Note(db);
        out.indexComplete = false;
    }
}

// The rows of every queue that can be read (a damaged page loses only its own rows).
void ScanQueues(sqlite3* db, Salvage& out) {
    ScanTable(db, "queue", "key, value", out, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 1) == SQLITE_NULL) return;
        out.queueRows[ColumnText(s, 1)].emplace_back(sqlite3_column_int64(s, 0), ColumnText(s, 2));
    });
}

Salvage ReadAllRows(sqlite3* db) {
    Salvage out;
    std::set<int64_t> seen;
    ScanTable(db, "kv", "key, type, value", out, [&](sqlite3_stmt* s) {
        seen.insert(sqlite3_column_int64(s, 0));
        if (auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) {
            std::string key = keyText;
            KeyValueStore::Value value;
            if (ReadValue(s, 2, 3, key, value)) out.rows[key] = std::move(value);
        }
    });
    // A whole table needs no second look; a damaged one is read again through its index.
    if (out.damaged) ReadThroughIndex(db, out, seen);
    return out;
}

// "<file>.corrupt-<unix time>", with "-2", "-3"... when that name is taken: an older kept file is
// never overwritten.
std::string FreeAsideName(const std::string& path) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = path + ".corrupt-" + std::to_string(stamp);
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n) name = base + "-" + std::to_string(n);
    return name;
}

void RemoveDatabaseFiles(const std::string& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(file + suffix, ec);
}

// Writes `rows` and `queues` into a new database at `file` in one transaction.
bool WriteDatabase(const std::string& file, const Values& rows, const QueueRows& queues, std::string& error) {
    RemoveDatabaseFiles(file);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = Exec(db, kSchema);
    if (rc == SQLITE_OK) rc = Exec(db, "BEGIN");
    if (rc == SQLITE_OK) {
        Statement upsert(db, kUpsert);
        rc = upsert.rc;
        for (auto it = rows.begin(); rc == SQLITE_OK && it != rows.end(); ++it) {
            Bind(upsert.stmt, it->first, it->second);
            rc = sqlite3_step(upsert.stmt);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
    }
    if (rc == SQLITE_OK) {
        Statement insert(db, kQueueInsert);
        rc = insert.rc;
        for (auto it = queues.begin(); rc == SQLITE_OK && it != queues.end(); ++it) {
            for (auto text = it->second.begin(); rc == SQLITE_OK && text != it->second.end(); ++text) {
                sqlite3_reset(insert.stmt);
                BindText(insert.stmt, 1, it->first);
                BindText(insert.stmt, 2, *text);
                rc = sqlite3_step(insert.stmt);
                if (rc == SQLITE_DONE) rc = SQLITE_OK;
            }
        }
    }
    if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK) error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    if (rc != SQLITE_OK) RemoveDatabaseFiles(file);
    return rc == SQLITE_OK;
}

}  // namespace

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) OpenAtStart();
}

KeyValueStore::~KeyValueStore() {
    SaveOrNameLostAtEnd(path_);
    CloseConnection();
}

KeyValueStore::OpenResult KeyValueStore::OpenConnection(std::string& error) {
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db_, 2000);
        // The first statement reads the header: a file that is not a database fails here, and
        // one whose first page (the schema) is damaged fails at the schema.
        rc = Exec(db_, "PRAGMA journal_mode=WAL");
        if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA synchronous=NORMAL");
        if (rc == SQLITE_OK) rc = Exec(db_, kSchema);
        if (rc == SQLITE_OK) rc = Statement(db_, "SELECT key, type, value FROM kv LIMIT 1").rc;
    }
    if (rc == SQLITE_OK) return OpenResult::Opened;
    error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    CloseConnection();
    return IsDamage(rc) ? OpenResult::NotADatabase : OpenResult::CannotOpen;
}

void KeyValueStore::CloseConnection() {
    // A connection with statements left unfinalized would not close.
    for (sqlite3_stmt*& s : prepared_) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

sqlite3_stmt* KeyValueStore::Prepared(int which, int& rc) {
    static_assert(kCommitStatementCount <= kPreparedCount);
    sqlite3_stmt*& s = prepared_[which];
    if (!s) rc = sqlite3_prepare_v2(db_, kCommitSql[which], -1, &s, nullptr);
    return s;
}

void KeyValueStore::GoMemoryOnly() {
    CloseConnection();
    memoryOnly_ = true;
    pending_.clear();
    pendingDeleteAll_ = false;
    changedQueues_.clear();
}

void KeyValueStore::OpenAtStart() {
    const fs::path folder = fs::path(path_).parent_path();
    std::error_code folderError;
    if (!folder.empty()) fs::create_directories(folder, folderError);
    std::string error;
    switch (OpenConnection(error)) {
        case OpenResult::Opened: LoadOrSalvage(); return;
        case OpenResult::CannotOpen:
            if (folderError)
                error = "its folder " + folder.string() + " cannot be made: " + folderError.message();
            Log::Error("store: cannot open ", path_, " (", error,
                       "); values are kept in memory only and nothing will be saved this run");
            GoMemoryOnly();
            return;
        case OpenResult::NotADatabase: break;
    }
    std::string aside, why;
    if (!ReplaceWithFreshFile({}, {}, aside, why)) {
        Log::Error("store: ", path_, " is not a readable database (", error, ") and cannot be replaced (", why,
                   "); it is left as it is, and values are kept in memory only this run");
        GoMemoryOnly();
        return;
    }
    if (OpenConnection(why) != OpenResult::Opened) {
        Log::Error("store: ", path_, " is not a readable database (", error, "); kept it as ", aside,
                   ", but the new store cannot be opened (", why, "); values are kept in memory only this run");
        GoMemoryOnly();
        return;
    }
    Log::Error("store: ", path_, " is not a readable database (", error, "); kept it as ", aside,
               " and started an empty store");
}

void KeyValueStore::LoadOrSalvage() {
    std::string problem = IntegrityProblem(db_);
    Salvage found = ReadAllRows(db_);
    values_ = std::move(found.rows);
    if (problem.empty() && !found.damaged) {
        // A whole file: only the queues' lengths are read; their texts stay in the file.
        Statement lengths(db_, "SELECT key, count(*) FROM queue GROUP BY key");
        int rc = lengths.rc;
        while (rc == SQLITE_OK && (rc = sqlite3_step(lengths.stmt)) == SQLITE_ROW) {
            queues_[ColumnText(lengths.stmt, 0)].stored = sqlite3_column_int64(lengths.stmt, 1);
            rc = SQLITE_OK;
        }
        if (rc == SQLITE_DONE) return;
        queues_.clear();
        found.Note(db_);
    }
    if (problem.empty()) problem = found.firstError;
    ScanQueues(db_, found);
    QueueRows queueRows;
    size_t queued = 0;
    for (auto& [key, rows] : found.queueRows) {
        std::sort(rows.begin(), rows.end());
        for (auto& row : rows) queueRows[key].push_back(std::move(row.second));
        queued += rows.size();
    }
    found.queueRows.clear();

    const size_t total = values_.size() + found.lostKeys.size();
    std::string outcome;
    if (found.lostKeys.empty() && found.indexComplete) {
        outcome = "all " + std::to_string(total) + " entries";
    } else {
        outcome = std::to_string(values_.size()) + " of " + std::to_string(total) +
                  (found.indexComplete ? "" : " or more") + " entries";
        if (!found.lostKeys.empty()) outcome += " (lost, unreadable: " + NamesOf(found.lostKeys) + ")";
        if (!found.indexComplete) outcome += " (some lost entries cannot be named)";
    }
    if (queued > 0) outcome += " and " + std::to_string(queued) + " queued texts that could be read";
    // The damaged file is kept as it is: its log is not checkpointed into it on close.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    CloseConnection();
    std::string aside, error;
    if (!ReplaceWithFreshFile(values_, queueRows, aside, error) || OpenConnection(error) != OpenResult::Opened) {
        Log::Error("store: ", path_, " is damaged (", problem, ") and cannot be replaced (", error, "); ", outcome,
                   " are used, kept in memory only this run; the file is left as it is");
        GoMemoryOnly();
        ReplaceQueues(std::move(queueRows), false);
        return;
    }
    ReplaceQueues(std::move(queueRows), true);
    Log::Error("store: ", path_, " is damaged (", problem, "); kept it as ", aside, " and carried ", outcome,
               " into a fresh store");
}

bool KeyValueStore::ReplaceWithFreshFile(const Values& rows, const QueueRows& queues, std::string& aside,
                                         std::string& error) {
    CloseConnection();
    aside = FreeAsideName(path_);
    const std::string fresh = path_ + ".fresh";
    std::error_code ec;
    // Keep the old file under the new name (a second link to it, or a copy), then build the new
    // one beside it, then move the old write-ahead log along (it holds the old file's latest
    // commits and must never be replayed into the new one), and only then swap the new file in.
    // A crash at any step leaves either the old file or the new one in place.
    if (fs::exists(path_, ec)) {
        fs::create_hard_link(path_, aside, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(path_, aside, ec);
        }
        if (ec) {
            error = "cannot keep it as " + aside + ": " + ec.message();
            return false;
        }
    }
    auto undo = [&] {
        std::error_code ignored;
        fs::remove(aside, ignored);
        RemoveDatabaseFiles(fresh);
    };
    if (!WriteDatabase(fresh, rows, queues, error)) {
        error = "cannot write " + fresh + ": " + error;
        undo();
        return false;
    }
    if (fs::exists(path_ + "-wal", ec) && fs::file_size(path_ + "-wal", ec) == 0) {
        fs::remove(path_ + "-wal", ec);  // opened but never written: nothing to keep
    } else if (fs::exists(path_ + "-wal", ec)) {
        fs::rename(path_ + "-wal", aside + "-wal", ec);
        if (ec) {
            error = "cannot move its log " + path_ + "-wal aside: " + ec.message();
            undo();
            return false;
        }
    }
    fs::remove(path_ + "-shm", ec);
    fs::rename(fresh, path_, ec);
    if (ec) {
        error = "cannot put " + fresh + " in its place: " + ec.message();
        return false;
    }
    return true;
}

void KeyValueStore::RecoverFromDamage(const std::string& why) {
    // Every value the program knows is in memory: the new file gets them all. The queues' texts
    // are in the damaged file: every one that can still be read goes along.
    size_t expected = 0, carried = 0;
    for (const auto& [key, q] : queues_) expected += q.length();
    QueueRows queues = AllQueueRows();
    for (const auto& [key, texts] : queues) carried += texts.size();
    if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    CloseConnection();
    std::string aside, error;
    if (!ReplaceWithFreshFile(values_, queues, aside, error)) {
        lastCommitError_ = path_ + " is damaged (" + why + ") and cannot be replaced (" + error + ")";
        return;
    }
    if (OpenConnection(error) != OpenResult::Opened) {
        lastCommitError_ = "the store that replaced the damaged " + path_ + " cannot be opened (" + error + ")";
        return;
    }
    pending_.clear();
    pendingDeleteAll_ = false;
    ReplaceQueues(std::move(queues), true);
    std::string queueNote;
    if (expected > 0)
        queueNote = carried == expected ? " and all " + std::to_string(carried) + " queued texts"
                                        : " and " + std::to_string(carried) + " of " + std::to_string(expected) +
                                              " queued texts (the others could not be read)";
    Log::Error("store: ", path_, " was found damaged while saving (", why, "); kept it as ", aside,
               " and wrote all ", values_.size(), " values", queueNote, " into a fresh store");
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
    std::string error;
    int rc = SQLITE_OK;
    if (!db_) {
        // Dropped after a failed commit: open it anew.
        switch (OpenConnection(error)) {
            case OpenResult::Opened: break;
            case OpenResult::NotADatabase: RecoverFromDamage(error); break;
            case OpenResult::CannotOpen: rc = SQLITE_CANTOPEN; break;
        }
    }
    if (db_ && hasPendingWrites()) {
        rc = TryCommit(error);
        if (IsDamage(rc)) {
            RecoverFromDamage(error);
            rc = hasPendingWrites() ? SQLITE_CORRUPT : SQLITE_OK;
            error = lastCommitError_;
        }
    } else if (!db_ && rc == SQLITE_OK) {
        rc = SQLITE_CORRUPT;  // the damaged file could not be replaced
        error = lastCommitError_;
    }
    if (rc == SQLITE_OK) {
        CommitSucceeded(path_);
        return true;
    }
    CommitFailed(path_, error);
    // A connection that failed (disk full, lock lost, file replaced) is dropped; the next try opens
    // the file anew.
    CloseConnection();
    return false;
}

int KeyValueStore::TryCommit(std::string& error) {
    int rc = SQLITE_OK;
    // The message is taken before ROLLBACK, which would replace it.
    auto run = [&](int which) {
        if (rc != SQLITE_OK) return;
        sqlite3_stmt* s = Prepared(which, rc);
        if (s) rc = RunToEnd(s);
    };
    run(kBegin);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return rc;
    }
    if (pendingDeleteAll_) {
        run(kDeleteAllKv);
        run(kDeleteAllQueue);
    }
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
        sqlite3_stmt* s = Prepared(it->second.index() == 0 ? kRemoveRow : kUpsertRow, rc);
        if (!s) break;
        Bind(s, it->first, it->second);
        rc = RunToEnd(s);
    }
    if (rc == SQLITE_OK) rc = CommitQueues();
    run(kCommit);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        Exec(db_, "ROLLBACK");
    }
    return rc;
}

}  // namespace engine

namespace engine {

bool KeyValueStore::QueuesLiveInMemory() const { return !persistent(); }

// Inside the commit's transaction: the rows taken from each changed queue's front (or all of
// them, for a rewritten key) go, and its added texts follow the rows that stay.
int KeyValueStore::CommitQueues() {
    int rc = SQLITE_OK;
    for (auto key = changedQueues_.begin(); rc == SQLITE_OK && key != changedQueues_.end(); ++key) {
        auto it = queues_.find(*key);
        const Queue* q = it == queues_.end() ? nullptr : &it->second;
        sqlite3_stmt* drop = nullptr;
        if (!q || q->dropStored) {
            if (!(drop = Prepared(kDropQueue, rc))) break;
            sqlite3_reset(drop);
        } else if (q->takenThrough != std::numeric_limits<int64_t>::min()) {
            if (!(drop = Prepared(kDropTaken, rc))) break;
            sqlite3_reset(drop);
            sqlite3_bind_int64(drop, 2, q->takenThrough);
        }
        if (drop) {
            BindText(drop, 1, *key);
            rc = RunToEnd(drop);
        }
        if (q && !q->added.empty()) {
            sqlite3_stmt* insert = Prepared(kInsertQueueRow, rc);
            for (size_t i = 0; insert && rc == SQLITE_OK && i < q->added.size(); ++i) {
                BindText(insert, 1, *key);
                BindText(insert, 2, q->added[i]);
                rc = RunToEnd(insert);
            }
        }
    }
    return rc;
}

bool KeyValueStore::OpenForReading() {
    if (db_) return true;
    std::string error;
    if (persistent() && OpenConnection(error) == OpenResult::Opened) return true;
    if (!reportedUnreadableQueue_)
        Log::Error("store: the queues in ", path_, " cannot be read just now (", error.empty() ? "no file" : error,
                   "); they are kept and read again later");
    reportedUnreadableQueue_ = true;
    return false;
}

bool KeyValueStore::LoadStoredFront(const std::string& key, Queue& q) {
    if (!OpenForReading()) return false;
    Statement front(db_, "SELECT seq, value FROM queue WHERE key = ?1 AND seq > ?2 ORDER BY seq LIMIT 1");
    if (!front) return false;
    BindText(front.stmt, 1, key);
    sqlite3_bind_int64(front.stmt, 2, q.takenThrough);
    const int rc = sqlite3_step(front.stmt);
    if (rc == SQLITE_ROW) {
        q.front.emplace(sqlite3_column_int64(front.stmt, 0), ColumnText(front.stmt, 1));
        return true;
    }
    if (rc == SQLITE_DONE) {
        // The file holds fewer rows than counted (changed from outside): what it holds is the queue.
        Log::Error("store: the queue \"", key, "\" in ", path_, " holds fewer texts than it did; going on with ",
                   q.added.size(), " not yet saved");
        q.stored = 0;
        return false;
    }
    if (!reportedUnreadableQueue_)
        Log::Error("store: the queue \"", key, "\" in ", path_, " cannot be read (", sqlite3_errmsg(db_), ")");
    reportedUnreadableQueue_ = true;
    return false;
}

bool KeyValueStore::ReadStoredTexts(const std::string& key, const Queue& q, size_t first, size_t count,
                                    std::vector<std::string>& out) {
    if (!OpenForReading()) return false;
    Statement texts(db_, "SELECT value FROM queue WHERE key = ?1 AND seq > ?2 ORDER BY seq LIMIT ?4 OFFSET ?3");
    if (!texts) return false;
    BindText(texts.stmt, 1, key);
    sqlite3_bind_int64(texts.stmt, 2, q.takenThrough);
    sqlite3_bind_int64(texts.stmt, 3, static_cast<int64_t>(first));
    sqlite3_bind_int64(texts.stmt, 4, static_cast<int64_t>(std::min<size_t>(count, INT64_MAX)));
    int rc;
    while ((rc = sqlite3_step(texts.stmt)) == SQLITE_ROW) out.push_back(ColumnText(texts.stmt, 0));
    return rc == SQLITE_DONE;
}

KeyValueStore::QueueRows KeyValueStore::AllQueueRows() {
    QueueRows out;
    if (db_) {
        // Tolerant of damaged pages: this also serves to carry queues out of a damaged file.
        Salvage found;
        ScanQueues(db_, found);
        for (auto& [key, rows] : found.queueRows) {
            auto it = queues_.find(key);
            if (it == queues_.end() || it->second.dropStored) continue;
            std::sort(rows.begin(), rows.end());
            for (auto& row : rows)
                if (row.first > it->second.takenThrough) out[key].push_back(std::move(row.second));
        }
    }
    for (const auto& [key, q] : queues_)
        for (const std::string& text : q.added) out[key].push_back(text);
    return out;
}

}  // namespace engine
