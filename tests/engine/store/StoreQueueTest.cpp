// The store's queues: order across commits and reopens (in a file and in memory), a value and a
// queue replacing each other under one key in one commit, also when the process is killed
// while it commits, queue changes kept through commits that fail, and a damaged page of a long
// queue losing only its own texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/TempDirectory.h"
#include "engine/testing/World.h"
#include "tests/support/engine/FullDisk.h"
#include "tests/support/engine/KilledWriter.h"

using namespace engine;
using engine::testing::FullDisk;
using engine::testing::KillWhileWriting;
using engine::testing::LogCapture;
using TempDir = engine::testing::TempDirectory;
using Texts = std::vector<std::string>;

namespace {

// Pops and pushes mixed with commits: what is read is always the queue in its order, whether
// the texts are still in memory or already in the file.
TEST(StoreQueue, TextsComeOutInTheOrderTheyWentInAcrossCommitsAndReopens) {
    // The explicit length keeps the zero byte and the "y" after it; built from the bare literal,
    // the string would end at "x".
    const std::string withNul("x\0y", 3);
    const std::string large(64 * 1024, 'L');  // spills onto overflow pages
    for (const bool inFile : {true, false}) {
        SCOPED_TRACE(inFile ? "in a file" : "in memory");
        TempDir dir;
        const std::string path = inFile ? dir.file("s.db") : std::string();
        {
            KeyValueStore store(path);
            // Nothing is saved yet, so the front read and the pop below work on texts that are in
            // memory alone.
            for (const char* t : {"a", "b", "c"}) store.QueuePush("q", t);
            std::string front;
            ASSERT_TRUE(store.QueueFront("q", front));
            EXPECT_EQ(front, "a");
            store.QueuePop("q");  // taken before it ever reached the file
            ASSERT_TRUE(store.Save());

            // After the commit above, "b" and "c" are saved. These two pushes are pending while
            // the pop takes "b", which leaves "c", the text with the zero byte and the large one:
            // length 3.
            store.QueuePush("q", withNul);
            store.QueuePush("q", large);
            store.QueuePop("q");  // "b", from the file
            EXPECT_EQ(store.QueueLength("q"), 3u);
            ASSERT_TRUE(store.QueueFront("q", front));
            EXPECT_EQ(front, "c");
            EXPECT_EQ(store.QueueTexts("q"), (Texts{"c", withNul, large}));
            // The arguments are a start index and a count. Index 1 is the first pending text,
            // right behind the saved "c", so the index has to run on from the saved texts into the
            // pending ones.
            EXPECT_EQ(store.QueueTexts("q", 1, 1), (Texts{withNul})) << "a range across file and memory";
            ASSERT_TRUE(store.Save());
            // The commit moves the pending texts into the store; the list read must be the same
            // before and after it.
            EXPECT_EQ(store.QueueTexts("q"), (Texts{"c", withNul, large}));
            // No Save follows this push, yet the reopened store below must find the text: closing
            // a store commits what is still pending.
            store.QueuePush("other", "o");
            EXPECT_TRUE(store.HasKey("q"));
        }
        // The in-memory store's contents end with it, so there is nothing to reopen.
        if (!inFile) continue;
        KeyValueStore store(path);
        EXPECT_EQ(store.QueueTexts("q"), (Texts{"c", withNul, large})) << "reopened";
        EXPECT_EQ(store.QueueTexts("other"), (Texts{"o"})) << "queues do not mix";
        while (store.QueueLength("q") > 0) store.QueuePop("q");
        store.QueuePop("q");  // popping an empty queue does nothing
        EXPECT_FALSE(store.HasKey("q")) << "an empty queue is no key";
        store.QueuePush("q", "after");
        ASSERT_TRUE(store.Save());
        // The second store is opened while the first is still open, so it sees what Save committed
        // and gains nothing from a commit at closing. Three pops and the new push went into that
        // one commit.
        KeyValueStore again(path);
        EXPECT_EQ(again.QueueTexts("q"), (Texts{"after"})) << "new texts follow, never before older ones";
    }
}

// Each replacement is checked in the running store and again after reopening, since a row left
// behind in the file would show up only then.
TEST(StoreQueue, AValueAndAQueueUnderOneKeyReplaceEachOther) {
    TempDir dir;
    const std::string path = dir.file("s.db");
    LogCapture logs;
    {
        KeyValueStore store(path);
        store.SetString("k", "[1,2]");
        store.SetInt("kept", 7);
        ASSERT_TRUE(store.Save());
        // The value under "k" is already saved, so this push has to remove it from the file with
        // the next commit, not just from memory.
        store.QueuePush("k", "1");
        store.QueuePush("k", "2");
        EXPECT_EQ(store.values().count("k"), 0u) << "the push replaced the value";
        // Asked for as a string, a queue is put together as a list of its texts: "1" and "2" give
        // [1,2].
        EXPECT_EQ(store.GetString("k", "none"), "[1,2]") << "read as a text, the queue is the list it replaced";
        ASSERT_TRUE(store.Save());
    }
    {
        KeyValueStore store(path);
        EXPECT_EQ(store.values().count("k"), 0u);
        EXPECT_EQ(store.QueueTexts("k"), (Texts{"1", "2"}));
        // The queue's two texts are in the file by now. Setting the value has to drop both, and
        // the length is 0 at once, before any commit.
        store.SetInt("k", 3);  // and a value replaces the queue
        EXPECT_EQ(store.QueueLength("k"), 0u);
        store.QueuePush("q", "gone");
        // Saving first puts "gone" into the file, so that DeleteKey has to remove a saved text and
        // not merely forget a pending one.
        ASSERT_TRUE(store.Save());
        store.DeleteKey("q");
        ASSERT_TRUE(store.Save());
    }
    {
        KeyValueStore store(path);
        EXPECT_EQ(store.GetInt("k"), 3);
        EXPECT_EQ(store.QueueLength("k"), 0u);
        EXPECT_FALSE(store.HasKey("q"));
        EXPECT_EQ(store.GetInt("kept"), 7);
        // Left unsaved on purpose: DeleteAll must drop this pending push along with the saved
        // values, or the next commit would bring "q" back.
        store.QueuePush("q", "x");
        store.DeleteAll();
        ASSERT_TRUE(store.Save());
    }
    KeyValueStore store(path);
    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(store.HasKey("q"));
}

// A child turns a saved text into a queue of its parts and back, commit after commit, and is
// killed at an arbitrary moment: the reopened store holds the whole text or the whole queue,
// never both, never a part.
TEST(StoreQueue, AKillWhileATextBecomesAQueueLeavesTheOneOrTheOther) {
    TempDir dir;
    const std::string path = dir.file("s.db");
    constexpr int kParts = 200;
    std::string whole;
    // The text reads 0,1,2 and so on up to 199, each number followed by a comma; the queue form
    // holds the same numbers as 200 texts.
    for (int i = 0; i < kParts; ++i) whole += std::to_string(i) + ",";
    {
        KeyValueStore store(path);
        store.SetString("list", whole);
        ASSERT_TRUE(store.Save());
    }
    // The file is carried over from one attempt to the next, so each child starts from whatever
    // the previous kill left. The first argument runs through 3, 8, 13, 18, 23 and 28 to vary the
    // attempts.
    for (int attempt = 0; attempt < 6; ++attempt) {
        ASSERT_TRUE(KillWhileWriting(3 + attempt * 5, [&](auto underWay) {
            KeyValueStore store(path);
            // The loop has no end of its own; the child runs until it is killed.
            for (int round = 0;; ++round) {
                // Every round turns the stored form into the other one. Removing the old form and
                // adding all the parts happen before the one Save, so they belong to a single
                // commit; a Save in between would allow a part of the queue to be found.
                if (store.values().count("list")) {
                    for (int i = 0; i < kParts; ++i) store.QueuePush("list", std::to_string(i));
                } else {
                    while (store.QueueLength("list") > 0) store.QueuePop("list");
                    store.SetString("list", whole);
                }
                store.Save();
                // Round 4 is the fifth commit, so both directions have been through the file
                // before the child reports that it is under way.
                if (round == 4) underWay();
            }
        }));

        KeyValueStore store(path);
        const bool text = store.values().count("list") > 0;
        const size_t queued = store.QueueLength("list");
        SCOPED_TRACE(attempt);
        if (text) {
            EXPECT_EQ(store.GetString("list"), whole);
            EXPECT_EQ(queued, 0u) << "never both";
        } else {
            // An assertion rather than an expectation, because the loop below indexes 200 parts.
            ASSERT_EQ(queued, size_t(kParts)) << "never a part";
            const Texts parts = store.QueueTexts("list");
            for (int i = 0; i < kParts; ++i) EXPECT_EQ(parts[size_t(i)], std::to_string(i));
        }
    }
}

// Texts "0" to "4" are saved, then changes pile up over two failing commits: one pop, four pushes,
// another pop. 5 - 1 + 4 - 1 leaves 7 texts, "2" to "8". A change lost or applied twice would
// shift the front or the length.
TEST(StoreQueue, ChangesKeptThroughFailingCommitsAreSavedByTheNextOne) {
    TempDir dir("store");
    const std::string path = dir.file("s.db");
    LogCapture logs;
    FullDisk disk;
    {
        KeyValueStore store(path);
        for (int i = 0; i < 5; ++i) store.QueuePush("q", std::to_string(i));
        ASSERT_TRUE(store.Save());
        // The limit is 1000 bytes past the present size of SQLite's write-ahead log, while the
        // four texts pushed below are over 16 KB each, so the commit cannot fit.
        disk.Fill(std::filesystem::file_size(path + "-wal") + 1000);
        store.QueuePop("q");
        for (int i = 5; i < 9; ++i) store.QueuePush("q", std::to_string(i) + std::string(16 * 1024, '.'));
        EXPECT_FALSE(store.Save());
        // A further change after the failure: it has to join the ones kept from the first try, not
        // replace them.
        store.QueuePop("q");
        EXPECT_FALSE(store.Save());
        std::string front;
        ASSERT_TRUE(store.QueueFront("q", front)) << "read while the file cannot be written";
        EXPECT_EQ(front, "2");
        EXPECT_EQ(store.QueueLength("q"), 7u);
        disk.Free();
        bool saved = false;
        // The first call after space is back need not succeed, so Save is repeated, with a bound
        // of 100 calls so that a store that never recovers fails the test instead of hanging it.
        for (int call = 0; call < 100 && !saved; ++call) saved = store.Save();
        EXPECT_TRUE(saved);
    }
    KeyValueStore store(path);
    const Texts texts = store.QueueTexts("q");
    ASSERT_EQ(texts.size(), 7u);
    // Texts "2", "3" and "4" come first, so index 3 is "5" and index 6 is "8". Only the first
    // character of those is compared, the rest being filler dots.
    EXPECT_EQ(texts[0], "2");
    EXPECT_EQ(texts[3].substr(0, 1), "5");
    EXPECT_EQ(texts[6].substr(0, 1), "8");
}

TEST(StoreQueue, ADamagedPageOfALongQueueLosesOnlyTheTextsOnIt) {
    TempDir dir("store");
    const std::string path = dir.file("s.db");
    constexpr int kTexts = 600;
    // The number is padded to six digits, so 7 gives queued-text-000007 and comparing texts as
    // strings orders them by number. The check of the order further down relies on that. The 80
    // dots make the texts long enough to spread over many pages.
    auto text = [](int n) {
        std::string digits = std::to_string(n);
        return "queued-text-" + std::string(6 - digits.size(), '0') + digits + std::string(80, '.');
    };
    {
        KeyValueStore store(path);
        store.SetInt("3StageIndex_LOCAL", 35);
        for (int n = 0; n < kTexts; ++n) {
            store.QueuePush("MP_IMP_LIST", text(n));
            // A commit after every 50 texts, the last one at n = 599, so all 600 are saved in 12
            // commits.
            if (n % 50 == 49) ASSERT_TRUE(store.Save());
        }
    }
    std::string bytes;
    {
        // The file is read once the store is closed; while it is open, recent pages may still be
        // in the write-ahead log instead of here.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    constexpr size_t kPage = 4096;
    // A leaf of the queue's table from the middle of the file, and how many texts it holds.
    size_t damaged = 0, lost = 0;
    // The search starts halfway through the file so that the first and last texts, which are
    // checked later, are not on the page it picks. Zero means that no page has been found yet.
    for (size_t p = bytes.size() / kPage / 2; p < bytes.size() / kPage && damaged == 0; ++p) {
        const std::string page = bytes.substr(p * kPage, kPage);
        if (static_cast<unsigned char>(page[0]) != 0x0D) continue;  // a table leaf
        // Each text contains the marker once, so the number of matches on the page is the number
        // of texts that will be lost with it.
        for (size_t at = page.find("queued-text-"); at != std::string::npos; at = page.find("queued-text-", at + 1))
            ++lost;
        if (lost > 0) damaged = p;
    }
    ASSERT_NE(damaged, 0u);
    // The whole page is overwritten, its header included: the first byte turns from 0x0D into
    // 0xA5, so it no longer reads as a leaf. The length of the file stays as it was.
    for (size_t i = 0; i < kPage; ++i) bytes[damaged * kPage + i] = static_cast<char>(0xA5 ^ (i * 31));
    // The temporary stream closes at the end of this statement, so all bytes are written before
    // the store opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    // Capturing starts before the store is opened, because the damage is found and reported while
    // it opens.
    LogCapture logs;
    {
        KeyValueStore store(path);
        EXPECT_TRUE(logs.Contains("is damaged", LogLevel::Error));
        // The message must give the number of texts rescued: with 30 on the damaged page it would
        // be 570.
        EXPECT_TRUE(logs.Contains(std::to_string(kTexts - lost) + " queued texts", LogLevel::Error));
        EXPECT_EQ(store.GetInt("3StageIndex_LOCAL"), 35);
        const Texts kept = store.QueueTexts("MP_IMP_LIST");
        ASSERT_EQ(kept.size(), size_t(kTexts) - lost);
        for (size_t i = 1; i < kept.size(); ++i) ASSERT_LT(kept[i - 1], kept[i]) << "still in order";
        EXPECT_EQ(kept.front(), text(0));
        EXPECT_EQ(kept.back(), text(kTexts - 1));
        // Popping text 0 and pushing text 600 keeps the count the same and moves both ends by one,
        // which the reopened store must show.
        store.QueuePop("MP_IMP_LIST");
        store.QueuePush("MP_IMP_LIST", text(kTexts));
        ASSERT_TRUE(store.Save()) << "the fresh store goes on saving";
    }
    // The messages about the damage are dropped here, so the check below sees just what the second
    // opening logs.
    logs.Clear();
    KeyValueStore reopened(path);
    EXPECT_FALSE(logs.Contains("store:", LogLevel::Warning)) << "the fresh store opens cleanly";
    const Texts texts = reopened.QueueTexts("MP_IMP_LIST");
    ASSERT_EQ(texts.size(), size_t(kTexts) - lost);
    EXPECT_EQ(texts.front(), text(1));
    EXPECT_EQ(texts.back(), text(kTexts));
}

}  // namespace

