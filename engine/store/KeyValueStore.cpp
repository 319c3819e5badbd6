#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "value NOT NULL)";
enum StoredType { kInt = 0, kFloat = 1, kText = 2 };

const char* TypeNameOf(const KeyValueStore::Value& v) {
    switch (v.index()) {
        case 0: return "int";
        case 1: return "float";
        default: return "text";
    }
}

// A statement that finalizes itself.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    std::error_code ec;
    auto dir = std::filesystem::path(path_).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (!Open()) {
        MoveAside(sqlite3_errmsg(db_));
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        if (!Open()) {
            Log::Error("store: cannot open ", path_, ": ", db_ ? sqlite3_errmsg(db_) : "out of memory",
                       "; values are kept in memory only");
            if (db_) sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
    }
    Load();
}

KeyValueStore::~KeyValueStore() {
    if (db_) {
        Save();
        sqlite3_close(db_);
    }
}

bool KeyValueStore::Open() {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db_, 2000);
    // The first statement reads the header: a file that is not a database fails here.
    if (!Exec(db_, "PRAGMA journal_mode=WAL")) return false;
    if (!Exec(db_, "PRAGMA synchronous=NORMAL")) return false;
    if (!Exec(db_, kSchema)) return false;
    Statement check(db_, "SELECT key, type, value FROM kv LIMIT 1");
    return static_cast<bool>(check);
}

void KeyValueStore::MoveAside(const char* why) {
    // The message belongs to the connection closed below.
    std::string reason = why ? why : "unknown error";
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string aside = path_ + ".corrupt-" + std::to_string(stamp);
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
    Log::Error("store: ", path_, " is not a readable database (", reason,
               "); moved it to ", aside, " and started an empty store");
}

void KeyValueStore::Load() {
    Statement select(db_, "SELECT key, type, value FROM kv");
    if (!select) return;
    while (sqlite3_step(select.stmt) == SQLITE_ROW) {
        auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
        if (!keyText) continue;
        std::string key = keyText;
        switch (sqlite3_column_int(select.stmt, 1)) {
            case kInt: values_[key] = static_cast<int32_t>(sqlite3_column_int(select.stmt, 2)); break;
            case kFloat: values_[key] = static_cast<float>(sqlite3_column_double(select.stmt, 2)); break;
            case kText: {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 2));
                int bytes = sqlite3_column_bytes(select.stmt, 2);
                values_[key] = std::string(text ? text : "", static_cast<size_t>(bytes));
                break;
            }
            default: Log::Warning("store: key \"", key, "\" has an unknown stored type; ignored");
        }
    }
}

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

bool KeyValueStore::Save() {
    if (!db_) {
        pending_.clear();
        pendingDeleteAll_ = false;
        return true;
    }
    if (!hasPendingWrites()) return true;
    bool ok = Exec(db_, "BEGIN IMMEDIATE");
    if (ok && pendingDeleteAll_) ok = Exec(db_, "DELETE FROM kv");
    {
        Statement upsert(db_, "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET type = ?2, value = ?3");
        Statement remove(db_, "DELETE FROM kv WHERE key = ?1");
        ok = ok && upsert && remove;
        for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
            const auto& [key, value] = *it;
            sqlite3_stmt* s = value.index() == 0 ? remove.stmt : upsert.stmt;
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (auto* i = std::get_if<int32_t>(&value)) {
                sqlite3_bind_int(s, 2, kInt);
                sqlite3_bind_int(s, 3, *i);
            } else if (auto* f = std::get_if<float>(&value)) {
                sqlite3_bind_int(s, 2, kFloat);
                sqlite3_bind_double(s, 3, *f);
            } else if (auto* t = std::get_if<std::string>(&value)) {
                sqlite3_bind_int(s, 2, kText);
                sqlite3_bind_text(s, 3, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
            }
            ok = sqlite3_step(s) == SQLITE_DONE;
        }
    }
    if (ok) ok = Exec(db_, "COMMIT");
    if (!ok) {
        Log::Error("store: commit to ", path_, " failed: ", sqlite3_errmsg(db_),
                   "; will try again at the next commit");
        Exec(db_, "ROLLBACK");
        return false;
    }
    pending_.clear();
    pendingDeleteAll_ = false;
    return true;
}

}  // namespace engine
