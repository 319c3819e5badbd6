// The store on a damaged disk: a played store with one page of its file overwritten, commits
// that fail (a full disk), a file replaced while the program runs, a folder that cannot hold the
// file, and values the database itself cannot keep or that an edited file holds.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/TempDirectory.h"
#include "engine/testing/World.h"
#include "tests/support/engine/FullDisk.h"

using namespace engine;
using engine::testing::LogCapture;
using TempDir = engine::testing::TempDirectory;

namespace {

namespace fs = std::filesystem;

// Page p (0-based) covers the bytes from p * kPage up to (p + 1) * kPage. Choose cuts the file by
// this size and the damage loop overwrites by it, so another page size would break both.
constexpr size_t kPage = 4096;  // SQLite's default page size, which the store keeps

// Reads through stream buffer iterators, which skip no whitespace, so the result can be compared
// byte for byte. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content. The temporary stream closes at the end of the statement, so the
// bytes are in the file before the caller's next step.
void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Full paths of the damaged files a store set aside, in no particular order.
std::vector<std::string> KeptFiles(const fs::path& dir, const std::string& name) {
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string file = e.path().filename().string();
        // rfind with position 0 matches only at the start of the name. Log files moved along with
        // a database are left out, so one set-aside store counts as one.
        if (file.rfind(name + ".corrupt-", 0) == 0 && file.find("-wal") == std::string::npos)
            found.push_back(e.path().string());
    }
    return found;
}

// The progress of a player at stage 35 after a long time of play: the game's keys, the
// publisher layer's, a long impression list (spilling onto overflow pages) and many per-stage
// and per-event entries, written over many frames and updated as play goes on.
using Expected = std::map<std::string, KeyValueStore::Value>;

// Each write goes to the store and to the map, so the map ends up with the last value of every
// key, 1481 in all. The store is destroyed on return, which closes the file before the caller
// touches its bytes.
Expected WritePlayedStore(const std::string& path) {
    Expected expected;
    KeyValueStore store(path);
    auto setInt = [&](const std::string& k, int v) { store.SetInt(k, v), expected[k] = v; };
    auto setText = [&](const std::string& k, const std::string& v) { store.SetString(k, v), expected[k] = v; };
    std::string impressions;
    // Stops by size, not by count: 20000 bytes are nearly five pages of 4096, so this value cannot
    // fit on one leaf and has to spill.
    for (int i = 0; impressions.size() < 20000; ++i) impressions += "{\"impression-record\":" + std::to_string(i) + "},";
    for (int stage = 0; stage <= 35; ++stage) {
        // Three writes to one key within one frame; only the last, 3, is left to find.
        for (int attempt = 1; attempt <= 3; ++attempt) setInt("3StageAttemptCount_Local" + std::to_string(stage), attempt);
        setInt("3StageIndex_LOCAL", stage);
        setInt("3Diamond_Local", 100 * stage + 7);
        // The helpers above take only int and text, so this float is entered in the map by hand.
        store.SetFloat("3RecentRVtargetAnimal_OwnPerone_Local", 0.34f);
        expected["3RecentRVtargetAnimal_OwnPerone_Local"] = 0.34f;
        // The numbers run on without gap or overlap: stage 0 gives 10000 to 10039, stage 35 gives
        // 11400 to 11439. The key event_mark_10600 that Choose looks for is written at stage 15
        // with e = 0.
        for (int e = 0; e < 40; ++e) setText("event_mark_" + std::to_string(stage * 40 + 10000 + e), "sent");
        EXPECT_TRUE(store.Save());
    }
    setText("MP_IMP_LIST", impressions);
    setInt("Zephkit_FIRST_SESSION", 0);
    EXPECT_TRUE(store.Save());
    return expected;
}

// The page types of a b-tree page's first byte.
constexpr unsigned char kTableLeaf = 0x0D, kIndexLeaf = 0x0A;

// Decodes one SQLite variable-length integer and moves at past it. Each byte adds 7 bits, highest
// first, and a set top bit means another byte follows: 0x81 0x2C gives (1 << 7) | 0x2C = 172.
// Nothing checks the page's end, so at must stand on a whole number.
uint64_t Varint(const std::string& page, size_t& at) {
    uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        const auto byte = static_cast<unsigned char>(page[at++]);
        // A ninth byte has no continuation bit: all 8 of its bits count, which makes 8 * 7 + 8 =
        // 64.
        if (i == 8) return (v << 8) | byte;
        v = (v << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) break;
    }
    return v;
}

// The keys of the rows a table leaf page holds (the key is the first column of each record).
std::set<std::string> KeysOnTableLeaf(const std::string& page) {
    std::set<std::string> keys;
    // Bytes 3 and 4 of the page header hold the row count, high byte first, and from byte 8 on
    // there is a two-byte offset for each row. The casts keep a byte of 0x80 or more from turning
    // negative. The file's first page has a 100-byte file header in front, so this layout does not
    // fit it.
    const size_t cells = (static_cast<unsigned char>(page[3]) << 8) | static_cast<unsigned char>(page[4]);
    for (size_t c = 0; c < cells; ++c) {
        size_t at = (static_cast<unsigned char>(page[8 + 2 * c]) << 8) | static_cast<unsigned char>(page[9 + 2 * c]);
        Varint(page, at);  // payload size
        Varint(page, at);  // rowid
        const size_t record = at;
        // The header's size includes this number itself, so record + headerSize is the first byte
        // of the first column.
        const uint64_t headerSize = Varint(page, at);
        // SQLite gives text of n bytes the type 13 + 2n: the 16 characters of event_mark_10600
        // have type 45, and (45 - 13) / 2 = 16. The key must be text, as a type below 13 would
        // wrap around in the subtraction.
        const uint64_t keyType = Varint(page, at);
        keys.insert(page.substr(record + headerSize, (keyType - 13) / 2));
    }
    return keys;
}

// Which page to damage, and what that loses.
enum class Target { TableLeafOfEventMarks, TableLeafOfTheStageIndex, IndexLeaf, OverflowOfTheImpressionList };

struct Damage {
    // 0 also means that no page was found, since Choose never picks the first page.
    size_t page = 0;                // 0-based
    // Stays empty for an index leaf: the rows themselves lie on table leaves, so all of them must
    // still be carried over.
    std::set<std::string> lostKeys;  // the rows that page held
};

// Walks the pages of a closed store and returns the first one that fits the target; for an index
// leaf it collects them all and takes the middle one.
Damage Choose(const std::string& file, Target target) {
    const size_t pages = file.size() / kPage;
    std::vector<size_t> indexLeaves;
    // Page 0 is skipped because it holds the file header and the schema; damage there would be
    // another case than a lost leaf.
    for (size_t p = 1; p < pages; ++p) {
        const std::string page = file.substr(p * kPage, kPage);
        const auto type = static_cast<unsigned char>(page[0]);
        if (type == kTableLeaf) {
            std::set<std::string> keys = KeysOnTableLeaf(page);
            // The leaf must not also hold the stage index, so that this case and the next damage
            // different rows and the stage can still be checked here.
            if (target == Target::TableLeafOfEventMarks && keys.count("event_mark_10600") && !keys.count("3StageIndex_LOCAL"))
                return {p, keys};
            if (target == Target::TableLeafOfTheStageIndex && keys.count("3StageIndex_LOCAL")) return {p, keys};
        } else if (type == kIndexLeaf) {
            indexLeaves.push_back(p);
        } else if (target == Target::OverflowOfTheImpressionList && page.find("impression-record") != std::string::npos) {
            return {p, {"MP_IMP_LIST"}};
        }
    }
    if (target == Target::IndexLeaf && !indexLeaves.empty()) return {indexLeaves[indexLeaves.size() / 2], {}};
    // Records the failure without stopping; the page 0 returned next then ends the test at the
    // caller's check.
    ADD_FAILURE() << "no page of the kind asked for";
    return {};
}

struct DamageCase {
    // Becomes the last part of the test's name, where GoogleTest allows only letters, digits and
    // underscores.
    const char* name;
    Target target;
};
// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedPage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPage, EveryReadableRowIsCarriedIntoAFreshStoreThatGoesOnSaving) {
    TempDir dir("store");
    const std::string path = dir.file("store.db");
    const Expected written = WritePlayedStore(path);
    // A log left behind could hold newer copies of pages. The bytes read next would then be
    // incomplete, and opening the store could hide the damage.
    ASSERT_FALSE(fs::exists(path + "-wal")) << "closing the store checkpoints its log into the file";

    std::string bytes = ReadBytes(path);
    // More than 20 pages means the rows are spread over several leaves, so damage to one page
    // leaves most of the store readable.
    ASSERT_GT(bytes.size(), 20 * kPage);
    const Damage damage = Choose(bytes, GetParam().target);
    ASSERT_NE(damage.page, 0u);
    // The page begins with 0xA5, which is no b-tree page type, then 0xBA and so on. On an overflow
    // page the same bytes make a next-page number far past the end of the file. The string keeps
    // this damaged image for the comparison with the set-aside file.
    for (size_t i = 0; i < kPage; ++i) bytes[damage.page * kPage + i] = static_cast<char>(0xA5 ^ (i * 31));
    WriteBytes(path, bytes);

    LogCapture logs;
    {
        KeyValueStore store(path);
        EXPECT_TRUE(store.persistent());
        for (const auto& [key, value] : written) {
            if (damage.lostKeys.count(key)) {
                EXPECT_FALSE(store.HasKey(key)) << key << " was on the damaged page";
            } else {
                // Stops the test here if the key is missing, as at() on the next line would throw.
                ASSERT_TRUE(store.values().count(key)) << key << " was readable and must be carried over";
                EXPECT_EQ(store.values().at(key), value) << key;
            }
        }
        if (!damage.lostKeys.count("3StageIndex_LOCAL")) {
            EXPECT_EQ(store.GetInt("3StageIndex_LOCAL"), 35);
        }
        EXPECT_EQ(store.values().size(), written.size() - damage.lostKeys.size()) << "nothing is made up";

        EXPECT_EQ(logs.Count("", LogLevel::Error), 1u) << "one clear error line";
        EXPECT_TRUE(logs.Contains("is damaged", LogLevel::Error));
        // The line says how much was carried over and names what was lost.
        const size_t kept = written.size() - damage.lostKeys.size();
        if (damage.lostKeys.empty()) {
            EXPECT_TRUE(logs.Contains("all " + std::to_string(kept) + " entries", LogLevel::Error));
        } else {
            EXPECT_TRUE(logs.Contains(std::to_string(kept) + " of " + std::to_string(written.size()), LogLevel::Error));
            // The set is sorted, so this is the alphabetically first lost key, and the log has to
            // name at least that one.
            EXPECT_TRUE(logs.Contains("\"" + *damage.lostKeys.begin() + "\"", LogLevel::Error));
        }

        // Play goes on and is saved.
        for (int frame = 0; frame < 50; ++frame) {
            // The last frame writes 4000 + 49 = 4049, the value expected after reopening.
            store.SetInt("3Diamond_Local", 4000 + frame);
            ASSERT_TRUE(store.Save()) << "frame " << frame;
        }
        store.SetInt("3StageIndex_LOCAL", 36);
        EXPECT_TRUE(store.Save());
    }
    // Counted after the store has been destroyed, so an error while closing would show up too.
    EXPECT_EQ(logs.Count("", LogLevel::Error), 1u) << "no commit failed";

    // The damaged file is kept beside the store, byte for byte.
    const std::vector<std::string> kept = KeptFiles(dir.path(), "store.db");
    ASSERT_EQ(kept.size(), 1u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
    EXPECT_TRUE(ReadBytes(kept[0]) == bytes);

    // Drops the lines of the recovery, so the next check judges the second opening alone.
    logs.Clear();
    KeyValueStore reopened(path);
    EXPECT_FALSE(logs.Contains("store:", LogLevel::Warning)) << "the fresh store opens cleanly";
    EXPECT_EQ(reopened.GetInt("3StageIndex_LOCAL"), 36);
    EXPECT_EQ(reopened.GetInt("3Diamond_Local"), 4049);
    // Both keys were written again after the recovery, so they exist even if the damaged page had
    // held them. The set merges them with the carried-over keys.
    std::set<std::string> expectedKeys{"3StageIndex_LOCAL", "3Diamond_Local"};
    for (const auto& entry : written)
        if (!damage.lostKeys.count(entry.first)) expectedKeys.insert(entry.first);
    EXPECT_EQ(reopened.values().size(), expectedKeys.size());
}

INSTANTIATE_TEST_SUITE_P(Store, DamagedPage,
                         ::testing::Values(DamageCase{"TableLeafOfEventMarks", Target::TableLeafOfEventMarks},
                                           DamageCase{"TableLeafOfTheStageIndex", Target::TableLeafOfTheStageIndex},
                                           DamageCase{"IndexLeaf", Target::IndexLeaf},
                                           DamageCase{"OverflowOfTheImpressionList", Target::OverflowOfTheImpressionList}),
                         [](const auto& p) { return std::string(p.param.name); });

using engine::testing::FullDisk;

TEST(StoreCommits, AFailingCommitIsLoggedOnceKeepsItsWritesAndSavesThemLater) {
    TempDir dir("store");
    const std::string path = dir.file("s.db");
    LogCapture logs;
    FullDisk disk;
    {
        KeyValueStore store(path);
        store.SetInt("3StageIndex_LOCAL", 35);
        // Makes sure the log exists before its size is taken below: fs::file_size throws for a
        // missing file.
        ASSERT_TRUE(store.Save());

        // Leaves 1000 bytes beyond the log as it stands, less than one page, while the 64 KiB text
        // needs at least 16 pages. The commit cannot fit.
        disk.Fill(fs::file_size(path + "-wal") + 1000);
        const std::string big(64 * 1024, 'x');
        store.SetString("MP_IMP_LIST", big);
        EXPECT_FALSE(store.Save());
        // Starts at 1 for the Save above. The last value written is 2999, which must be in the
        // file at the end.
        int calls = 1;
        for (; calls < 3000; ++calls) {
            store.SetInt("3Diamond_Local", calls);  // the game goes on writing every frame
            EXPECT_FALSE(store.Save());
        }
        // The first failure, and one line with the count at 10 failures in a row; not one a frame.
        EXPECT_EQ(logs.Count("commit", LogLevel::Error), 2u);
        EXPECT_GE(store.failedCommits(), 10);
        // Nearly 3000 calls but fewer than 200 failures: Save also returns false when it skips an
        // attempt, without counting that as a failure.
        EXPECT_LT(store.failedCommits(), 200) << "tries back off while failing";
        EXPECT_EQ(store.GetString("MP_IMP_LIST"), big) << "reads still see every write";

        disk.Free();
        bool saved = false;
        // The back-off may still turn away some calls after space is free again, so success is
        // allowed to take up to 100 of them.
        for (int call = 0; call < 100 && !saved; ++call) saved = store.Save();
        EXPECT_TRUE(saved) << "a later commit saves what was kept";
        EXPECT_EQ(store.failedCommits(), 0);
        EXPECT_TRUE(logs.Contains("succeeded after", LogLevel::Warning));
    }
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.GetInt("3StageIndex_LOCAL"), 35);
    EXPECT_EQ(reopened.GetString("MP_IMP_LIST").size(), 64u * 1024);
    EXPECT_EQ(reopened.GetInt("3Diamond_Local"), 2999);
}

// A value written again as it stands is no change to commit; one that differs from what the file
// holds is, even when it equals a write still kept from a failed commit or a value changed and
// changed back before the commit.
TEST(StoreCommits, OnlyChangedValuesAreCommittedAndKeptWritesAreNotForgotten) {
    TempDir dir("store");
    const std::string path = dir.file("s.db");
    FullDisk disk;
    {
        KeyValueStore store(path);
        store.SetInt("3Diamond_Local", 10);
        store.SetFloat("gauge", 0.f);
        store.SetString("name", "tiger");
        ASSERT_TRUE(store.Save());

        store.SetInt("3Diamond_Local", 10);
        store.SetFloat("gauge", 0.f);
        store.SetString("name", "tiger");
        EXPECT_FALSE(store.hasPendingWrites()) << "the same values again";

        // The two zeros are equal under ==, so telling them apart takes more than a plain
        // comparison. The sign is checked again after reopening.
        store.SetFloat("gauge", -0.f);
        EXPECT_TRUE(store.hasPendingWrites()) << "-0 is another float than 0";
        // Ends on the value the file already holds, after a detour through 11.
        store.SetInt("3Diamond_Local", 11);
        store.SetInt("3Diamond_Local", 10);
        store.SetString("name", "lion");
        store.SetString("name", "tiger");
        ASSERT_TRUE(store.Save());

        disk.Fill(fs::file_size(path + "-wal") + 1000);
        store.SetString("big", std::string(64 * 1024, 'x'));
        store.SetInt("3Diamond_Local", 12);
        EXPECT_FALSE(store.Save());
        // The store already holds 12 in memory while the file still has 10. The big text is
        // pending as well, so it is the 12 read after reopening that shows this key was not
        // dropped.
        store.SetInt("3Diamond_Local", 12);  // as the failed commit left it: still owed
        EXPECT_TRUE(store.hasPendingWrites());
        disk.Free();
        bool saved = false;
        for (int call = 0; call < 100 && !saved; ++call) saved = store.Save();
        ASSERT_TRUE(saved);
        store.SetInt("3Diamond_Local", 12);
        EXPECT_FALSE(store.hasPendingWrites());
    }
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.GetInt("3Diamond_Local"), 12);
    EXPECT_TRUE(std::signbit(reopened.GetFloat("gauge")));
    EXPECT_EQ(reopened.GetString("name"), "tiger");
    EXPECT_EQ(reopened.GetString("big").size(), 64u * 1024);
}

TEST(StoreCommits, RepeatedFailuresAreCountedNotRepeated) {
    TempDir dir("store");
    const std::string path = dir.file("s.db");
    LogCapture logs;
    FullDisk disk;
    KeyValueStore store(path);
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    disk.Fill(fs::file_size(path + "-wal") + 1000);
    store.SetString("b", std::string(64 * 1024, 'y'));
    while (store.failedCommits() < 100) store.Save();
    // The first failure, then one line each at 10 and 100 failures in a row.
    EXPECT_EQ(logs.Count("", LogLevel::Error), 3u);
    EXPECT_TRUE(logs.Contains("have failed 10 times", LogLevel::Error));
    EXPECT_TRUE(logs.Contains("have failed 100 times", LogLevel::Error));
    disk.Free();
    bool saved = false;
    for (int call = 0; call < 100 && !saved; ++call) saved = store.Save();
    EXPECT_TRUE(saved);
}

TEST(StoreCommits, WritesThatCanNeverBeSavedAreNamedWhenTheStoreEnds) {
    TempDir dir("store");
    const std::string path = dir.file("s.db");
    LogCapture logs;
    FullDisk disk;
    {
        KeyValueStore store(path);
        store.SetInt("a", 1);
        ASSERT_TRUE(store.Save());
        disk.Fill(fs::file_size(path + "-wal") + 1000);
        store.SetString("3Unsaved", std::string(64 * 1024, 'z'));
        EXPECT_FALSE(store.Save());
    }
    // Space returns only after the store has ended, so a last attempt to save while closing fails
    // as well and the loss has to be reported.
    disk.Free();
    EXPECT_TRUE(logs.Contains("could not be saved", LogLevel::Error));
    EXPECT_TRUE(logs.Contains("\"3Unsaved\"", LogLevel::Error));
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.GetInt("a"), 1) << "what was saved before stays";
}

// The file is replaced by something that is not a database while commits fail; the store
// reopens it, keeps it aside and writes every value it holds into a fresh file.
TEST(StoreCommits, AFileDamagedWhileRunningIsReplacedByOneHoldingEveryValue) {
    TempDir dir("store");
    const std::string path = dir.file("s.db");
    LogCapture logs;
    FullDisk disk;
    {
        KeyValueStore store(path);
        store.SetInt("3StageIndex_LOCAL", 35);
        store.SetString("name", "호랑이");
        ASSERT_TRUE(store.Save());
        disk.Fill(fs::file_size(path + "-wal") + 1000);
        store.SetString("MP_IMP_LIST", std::string(64 * 1024, 'x'));
        EXPECT_FALSE(store.Save());
        disk.Free();
        // Overwrites the file in place while the store still has it open, so the values saved
        // earlier now exist only in the store's memory.
        WriteBytes(path, "the disk lost this file; these are not the bytes of a database");
        store.SetInt("3Diamond_Local", 9);
        // Expected to work on the first call: after a single failure no back-off stands in the
        // way.
        EXPECT_TRUE(store.Save());
        EXPECT_TRUE(logs.Contains("found damaged while saving", LogLevel::Error));
        // One more commit shows that the replacement file takes ordinary saves, not just the
        // rescue.
        store.SetInt("3Diamond_Local", 10);
        EXPECT_TRUE(store.Save());
    }
    EXPECT_EQ(KeptFiles(dir.path(), "s.db").size(), 1u);
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.GetInt("3StageIndex_LOCAL"), 35);
    EXPECT_EQ(reopened.GetString("name"), "호랑이");
    EXPECT_EQ(reopened.GetString("MP_IMP_LIST").size(), 64u * 1024);
    EXPECT_EQ(reopened.GetInt("3Diamond_Local"), 10);
}

TEST(StoreOpen, AFolderThatCannotHoldTheFileKeepsValuesInMemoryAndSaysSo) {
    TempDir dir("store");
    // A plain file takes the folder's name, so no path below it can be opened or created.
    WriteBytes(dir.file("data"), "a file where the data folder should be");
    LogCapture logs;
    KeyValueStore store(dir.file("data") + "/store.db");
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(logs.Contains("cannot open", LogLevel::Error));
    EXPECT_TRUE(logs.Contains("nothing will be saved", LogLevel::Error));
    EXPECT_FALSE(logs.Contains("moved", LogLevel::Info)) << "nothing was moved";
    EXPECT_FALSE(logs.Contains("kept it as", LogLevel::Info));
    EXPECT_EQ(ReadBytes(dir.file("data")), "a file where the data folder should be");
    // The one entry is that plain file: no store and no set-aside copy has appeared beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    store.SetInt("k", 3);
    EXPECT_EQ(store.GetInt("k"), 3) << "play goes on in memory";
}

TEST(StoreValues, ANaNFloatIsKeptAndDoesNotBlockTheCommit) {
    TempDir dir("store");
    const std::string path = dir.file("s.db");
    {
        KeyValueStore store(path);
        // SQLite turns a NaN bound as a number into NULL, so the value needs special handling to
        // come back as NaN. The int written with it shows that the rest of the commit goes
        // through.
        store.SetFloat("gauge", std::numeric_limits<float>::quiet_NaN());
        store.SetInt("3StageIndex_LOCAL", 4);
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(store.failedCommits(), 0);
    }
    KeyValueStore reopened(path);
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(reopened.GetFloat("gauge")));
    EXPECT_EQ(reopened.GetInt("3StageIndex_LOCAL"), 4);
}

TEST(StoreValues, EditedValuesBeyondTheirTypeAreClampedWithAWarning) {
    TempDir dir("store");
    const std::string path = dir.file("s.db");
    { KeyValueStore store(path); }
    // The store opened and closed above has created the kv table. Writing through SQLite directly
    // bypasses the setters, whose types could not hold such values.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO kv VALUES('3StageIndex_LOCAL', 0, 3000000000), ('3Diamond_Local', 0, -3000000000), "
                           "('3Gauge', 1, 1e300)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Starts before the store opens, so a warning counts whether it comes from loading or from
    // reading.
    LogCapture logs;
    KeyValueStore store(path);
    // 3000000000 is above the int limit of 2147483647 and -3000000000 is below -2147483648, so
    // each goes to its nearest end. 1e300 is beyond the float range of about 3.4e38 and becomes
    // infinity, not the largest float.
    EXPECT_EQ(store.GetInt("3StageIndex_LOCAL"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.GetInt("3Diamond_Local"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.GetFloat("3Gauge"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(logs.Contains("\"3StageIndex_LOCAL\" holds 3000000000", LogLevel::Warning));
    EXPECT_TRUE(logs.Contains("\"3Gauge\"", LogLevel::Warning));
}

}  // namespace
