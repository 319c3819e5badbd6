// The saved store: types per key, defaults, commits at the end of a frame, reopening, commits
// that leave the file free for other connections, a file that is not a database, and a process
// killed while it writes.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "engine/testing/TempDirectory.h"
#include "tests/support/engine/KilledWriter.h"

using namespace engine;
using engine::testing::LogCapture;
using TempDir = engine::testing::TempDirectory;
using engine::testing::World;
using engine::testing::KillWhileWriting;

namespace {

TEST(KeyValueStore, TypesPerKeyAndDefaults) {
    LogCapture logs;
    KeyValueStore store;
    store.SetInt("3_StageIndex", 7);
    store.SetFloat("volume", 0.5f);
    store.SetString("name", "호랑이");
    EXPECT_EQ(store.GetInt("3_StageIndex"), 7);
    EXPECT_FLOAT_EQ(store.GetFloat("volume"), 0.5f);
    EXPECT_EQ(store.GetString("name"), "호랑이");
    EXPECT_EQ(store.GetInt("missing", 4), 4);

    // Reading a key as another type gives the default and says which key.
    EXPECT_EQ(store.GetInt("volume", -1), -1);
    EXPECT_EQ(store.GetString("3_StageIndex", "d"), "d");
    EXPECT_TRUE(logs.Contains("\"volume\"", LogLevel::Warning));

    // A key takes the type of its last write.
    store.SetString("3_StageIndex", "T");
    EXPECT_EQ(store.GetString("3_StageIndex"), "T");
    EXPECT_TRUE(store.HasKey("name"));
    store.DeleteKey("name");
    EXPECT_FALSE(store.HasKey("name"));
}

TEST(KeyValueStore, ValuesSurviveReopenAndDeletesStick) {
    TempDir dir;
    {
        KeyValueStore store(dir.file("s.db"));
        ASSERT_TRUE(store.persistent());
        store.SetInt("a", -5);
        store.SetFloat("b", 1.25f);
        store.SetString("c", std::string("x\0y", 3));
        store.SetInt("gone", 1);
        EXPECT_TRUE(store.Save());
        store.DeleteKey("gone");
        store.Save();
    }
    KeyValueStore store(dir.file("s.db"));
    EXPECT_EQ(store.GetInt("a"), -5);
    EXPECT_FLOAT_EQ(store.GetFloat("b"), 1.25f);
    EXPECT_EQ(store.GetString("c"), std::string("x\0y", 3));
    EXPECT_FALSE(store.HasKey("gone"));
}

TEST(KeyValueStore, TheEngineCommitsAFramesWritesAtItsEnd) {
    World world;
    world.store().SetInt("n", 1);
    EXPECT_TRUE(world.store().hasPendingWrites());
    world.Step();
    EXPECT_FALSE(world.store().hasPendingWrites());
    // Another connection sees the committed value while the engine still runs.
    KeyValueStore reader(world.dataDirectory() + "/store.db");
    EXPECT_EQ(reader.GetInt("n"), 1);
}

// The store keeps its commit statements prepared from one commit to the next: between commits
// they must hold no transaction or read open, or another connection could neither write nor
// fold the log back into the file, and the log would grow for the whole run.
TEST(KeyValueStore, BetweenCommitsTheFileIsFreeForOtherConnections) {
    TempDir dir;
    const std::string path = dir.file("s.db");
    KeyValueStore store(path);
    for (int frame = 0; frame < 5; ++frame) {
        store.SetInt("n", frame);
        store.SetString("t", std::string(size_t(100 + frame), 'x'));
        store.QueuePush("q", "text " + std::to_string(frame));
        if (frame == 3) store.QueuePop("q");
        if (frame == 4) store.DeleteKey("t");
        ASSERT_TRUE(store.Save());
    }
    ASSERT_EQ(store.QueueLength("q"), 4u);
    std::string front;
    ASSERT_TRUE(store.QueueFront("q", front));
    EXPECT_EQ(front, "text 1");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // No busy wait: a lock still held fails at once.
    sqlite3_stmt* checkpoint = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &checkpoint, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(checkpoint), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(checkpoint, 0), 0) << "a reader or writer of the store was still open";
    sqlite3_finalize(checkpoint);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM kv WHERE key = 'n'; COMMIT", nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);

    // The store goes on committing on its kept statements after the other connection wrote.
    store.SetInt("m", 7);
    store.QueuePush("q", "text 5");
    ASSERT_TRUE(store.Save());
    KeyValueStore reopened(path);
    EXPECT_FALSE(reopened.HasKey("n"));
    EXPECT_FALSE(reopened.HasKey("t"));
    EXPECT_EQ(reopened.GetInt("m"), 7);
    EXPECT_EQ(reopened.QueueTexts("q"), (std::vector<std::string>{"text 1", "text 2", "text 3", "text 4", "text 5"}));
}

TEST(KeyValueStore, AFileThatIsNotADatabaseIsMovedAsideNotLost) {
    TempDir dir;
    {
        std::ofstream(dir.file("s.db")) << "these are not the bytes of a database, but keep them";
    }
    LogCapture logs;
    KeyValueStore store(dir.file("s.db"));
    EXPECT_TRUE(store.persistent());
    EXPECT_FALSE(store.HasKey("anything"));
    EXPECT_TRUE(logs.Contains("not a readable database", LogLevel::Error));
    int moved = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("s.db.corrupt-", 0) == 0) ++moved;
    EXPECT_EQ(moved, 1) << "the old file is kept beside the new store";
    store.SetInt("k", 3);
    EXPECT_TRUE(store.Save());
}

// A child writes frame after frame (two keys that always move together) and is killed at an
// arbitrary moment; the store must open with a whole frame's values.
TEST(KeyValueStore, AKillDuringWritesLeavesEveryCommittedFrame) {
    TempDir dir;
    const std::string path = dir.file("s.db");
    for (int attempt = 0; attempt < 4; ++attempt) {
        ASSERT_TRUE(KillWhileWriting(5 + attempt * 7, [&](auto underWay) {
            KeyValueStore store(path);
            int start = store.GetInt("frame");
            for (int frame = start + 1;; ++frame) {
                store.SetInt("frame", frame);
                store.SetString("copy", std::to_string(frame));
                store.SetFloat("half", frame * 0.5f);
                store.Save();
                if (frame == start + 20) underWay();
            }
        }));

        LogCapture logs;
        KeyValueStore store(path);
        int frame = store.GetInt("frame", -1);
        EXPECT_GE(frame, 20 * (attempt + 1)) << "every acknowledged frame is kept";
        EXPECT_EQ(store.GetString("copy"), std::to_string(frame));
        EXPECT_FLOAT_EQ(store.GetFloat("half"), frame * 0.5f);
        EXPECT_FALSE(logs.Contains("store:", LogLevel::Warning)) << "opens cleanly";
    }
}

}  // namespace
