// The store as one JSON text (the browser build's localStorage item): every value comes back as
// it was written, a damaged entry is left out by key while the rest is kept, and a text that is
// not a store at all is refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/store/StoreDocument.h"
#include "engine/testing/World.h"

using namespace engine;
using engine::testing::LogCapture;

namespace {

// The set holds both ends of the int32 range, the smallest and largest floats, infinities, which
// JSON has no number for, text with quotes, a line break and Korean letters, and an entry whose
// key is empty. A writer that rounded 0.1f or dropped the empty key would fail the comparison
// below.
TEST(StoreDocument, EveryValueReadsBackAsWritten) {
    const float inf = std::numeric_limits<float>::infinity();
    StoreDocument::Values written{
        {"3StageIndex_LOCAL", int32_t{12}},
        {"min", std::numeric_limits<int32_t>::min()},
        {"max", std::numeric_limits<int32_t>::max()},
        {"volume", 0.1f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"big", std::numeric_limits<float>::max()},
        {"up", inf},
        {"down", -inf},
        {"name", std::string("호랑이 \"quoted\"\n")},
        {"empty", std::string()},
        {"", int32_t{1}},
    };
    StoreDocument::Values read;
    std::vector<std::string> lost;
    std::string problem;
    // The assertion stops the test on a refusal, since the checks below would then compare
    // leftovers; the reason left in the problem text is printed with the failure.
    ASSERT_TRUE(StoreDocument::Read(StoreDocument::Write(written), read, lost, problem)) << problem;
    EXPECT_TRUE(lost.empty());
    // Values holds variants, so this compares the type as well as the number: an int 12 that came
    // back as the float 12 would fail.
    EXPECT_EQ(read, written);

    // NaN equals nothing, so it is checked apart.
    StoreDocument::Values nan{{"nan", std::numeric_limits<float>::quiet_NaN()}};
    ASSERT_TRUE(StoreDocument::Read(StoreDocument::Write(nan), read, lost, problem));
    // The type is checked first because std::get throws on a variant that holds another type.
    ASSERT_TRUE(std::holds_alternative<float>(read.at("nan")));
    EXPECT_TRUE(std::isnan(std::get<float>(read.at("nan"))));
}

// Each damaged entry is placed between two sound ones, so a reader that stopped at the damage
// would lose "also", and one that threw the text away would lose "kept".
TEST(StoreDocument, DamagedEntriesAreLeftOutByKeyAndTheRestKept) {
    struct Case {
        const char* entry;
        const char* why;
    };
    // Each case pairs the JSON of one entry with a piece of the warning it must cause. An entry is
    // an object with exactly one member, whose name gives the type: none or two members are as
    // wrong as a bare 3.
    const Case cases[] = {
        {R"(3)", "is not an entry"},
        {R"({})", "is not an entry"},
        {R"({"i": 1, "f": 2})", "is not an entry"},
        {R"({"i": 1.5})", "not a whole number"},
        {R"({"i": "7"})", "not a whole number"},
        {R"({"f": "seven"})", "float that is not a number"},
        {R"({"f": true})", "float that is not a number"},
        {R"({"s": 3})", "text that is not a string"},
        {R"({"x": 3})", "unknown stored type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // A new capture for each case, so that a warning logged for an earlier case cannot satisfy
        // the checks of this one.
        LogCapture logs;
        // For the first case the text becomes {"kept": {"i": 5}, "bad": 3, "also": {"s": "x"}}.
        // The text as a whole stays valid JSON; only the entry is wrong.
        const std::string text = std::string(R"({"kept": {"i": 5}, "bad": )") + c.entry + R"(, "also": {"s": "x"}})";
        StoreDocument::Values read;
        std::vector<std::string> lost;
        std::string problem;
        // Damage to a single entry is no failure of Read: it returns true and reports the key
        // through the lost list.
        ASSERT_TRUE(StoreDocument::Read(text, read, lost, problem));
        EXPECT_EQ(lost, std::vector<std::string>{"bad"});
        EXPECT_EQ(read, (StoreDocument::Values{{"kept", int32_t{5}}, {"also", std::string("x")}}));
        EXPECT_TRUE(logs.Contains("\"bad\"", LogLevel::Warning));
        EXPECT_TRUE(logs.Contains(c.why, LogLevel::Warning));
    }
}

// 9999999999 lies above 2147483647 and becomes that limit, and its negative becomes the lower one.
// 18446744073709551615 is 2^64 - 1, too large even for a signed 64-bit integer, where it could
// turn into -1; it must still clamp upwards. 1e300 is beyond the largest float, about 3.4e38, and
// becomes infinity.
TEST(StoreDocument, ValuesBeyondTheirTypeAreClampedWithAWarning) {
    LogCapture logs;
    StoreDocument::Values read;
    std::vector<std::string> lost;
    std::string problem;
    ASSERT_TRUE(StoreDocument::Read(
        R"({"high": {"i": 9999999999}, "low": {"i": -9999999999}, "huge": {"i": 18446744073709551615}, "far": {"f": 1e300}, "neg": {"f": -1e300}})",
        read, lost, problem));
    // A clamped entry still has a value, so its key is not among the lost ones.
    EXPECT_TRUE(lost.empty());
    EXPECT_EQ(std::get<int32_t>(read.at("high")), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(std::get<int32_t>(read.at("low")), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(std::get<int32_t>(read.at("huge")), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(std::get<float>(read.at("far")), std::numeric_limits<float>::infinity());
    EXPECT_EQ(std::get<float>(read.at("neg")), -std::numeric_limits<float>::infinity());
    // One warning for each of the five entries, floats and integers alike.
    EXPECT_EQ(logs.Count("beyond a 32-bit", LogLevel::Warning), 5u);
}

// Besides text that does not parse (empty, cut off, garbage) this covers valid JSON whose top
// level is an array, a string or null: a store has to be an object.
TEST(StoreDocument, ATextThatIsNotAStoreIsRefusedWhole) {
    for (const char* text : {"", "{\"3StageIndex_LOCAL\": ", "[1, 2]", "\"text\"", "null", "garbage"}) {
        SCOPED_TRACE(text);
        // The map starts with an entry so that the check for emptiness below shows that a refusal
        // clears it, and does not leave old values to be taken for the read ones.
        StoreDocument::Values read{{"left over", int32_t{1}}};
        std::vector<std::string> lost;
        std::string problem;
        EXPECT_FALSE(StoreDocument::Read(text, read, lost, problem));
        EXPECT_FALSE(problem.empty());
        EXPECT_TRUE(read.empty());
    }
}

TEST(StoreDocument, TextThatIsNotUtf8IsSavedReplacedRatherThanFailing) {
    StoreDocument::Values read;
    std::vector<std::string> lost;
    std::string problem;
    // The byte 0xFF occurs nowhere in valid UTF-8. It is written as U+FFFD, the replacement
    // character, whose UTF-8 bytes are EF BF BD, so one bad byte costs one character and not the
    // whole save.
    ASSERT_TRUE(StoreDocument::Read(StoreDocument::Write({{"name", std::string("a\xff")}}), read, lost, problem));
    EXPECT_EQ(std::get<std::string>(read.at("name")), "a\xEF\xBF\xBD");
}

// Queues are entries of their own ({"q": [...]}) beside the values; a member that is not a text
// is left out of its queue, the rest of it kept.
TEST(StoreDocument, QueuesReadBackInOrderBesideTheValues) {
    LogCapture logs;
    // Two of the texts look like JSON objects themselves. They must come back as the same strings,
    // not as parsed objects.
    const StoreDocument::Queues queues{{"MP_IMP_LIST", {R"({"n":1})", R"({"n":2})", "three"}}, {"empty", {}}};
    StoreDocument::Values read;
    StoreDocument::Queues readQueues;
    std::vector<std::string> lost;
    std::string problem;
    const std::string text = StoreDocument::Write({{"3Diamond_Local", int32_t{5}}}, queues);
    // The queues come back through an optional last pointer, which the tests for plain values
    // leave out.
    ASSERT_TRUE(StoreDocument::Read(text, read, lost, problem, &readQueues)) << problem;
    EXPECT_EQ(readQueues, (StoreDocument::Queues{{"MP_IMP_LIST", {R"({"n":1})", R"({"n":2})", "three"}}}))
        << "an empty queue is no entry";
    EXPECT_EQ(read, (StoreDocument::Values{{"3Diamond_Local", int32_t{5}}}));
    EXPECT_TRUE(lost.empty());

    // The same output objects are passed again: the result must hold q1 alone, with nothing of
    // MP_IMP_LIST left from the read above.
    ASSERT_TRUE(StoreDocument::Read(R"({"q1": {"q": ["a", 2, "b"]}, "q2": {"q": "not a list"}})", read, lost, problem,
                                    &readQueues));
    EXPECT_EQ(readQueues, (StoreDocument::Queues{{"q1", {"a", "b"}}}));
    EXPECT_TRUE(logs.Contains("\"q1\" holds 1 members that are not texts", LogLevel::Warning));
    // q1 lost a member but is still there, so its key is not listed; q2 has no list to keep
    // anything from and is lost as a whole.
    EXPECT_EQ(lost, (std::vector<std::string>{"q2"}));
}

}  // namespace
