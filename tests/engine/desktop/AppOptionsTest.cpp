/*
 * Runs ParseAppOptions on made-up command lines. One test mixes options the engine knows with
 * options it doesn't and checks both the parsed values and the leftovers; the other feeds it one
 * bad option at a time and checks the error text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/desktop/AppOptions.h"

namespace engine {
namespace {

// The parser takes its arguments as main does, so a program name goes in front. The vector is a
// copy, which leaves the caller's list as it was.
bool Parse(std::vector<const char*> args, AppOptions& options, std::vector<std::string>& rest, std::string& error) {
    args.insert(args.begin(), "stampede");
    return ParseAppOptions(static_cast<int>(args.size()), args.data(), options, rest, error);
}

TEST(AppOptionsTest, ReadsTheSharedOptionsAndLeavesTheRestForTheGame) {
    AppOptions o;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(Parse({"--screenshot", "/tmp/a.png", "--at", "2.5", "--size", "64x32", "--autoplay", "--stages",
                       "3", "--seed", "42", "--log-level", "warning", "--data-dir", "/tmp/d", "--frames", "9"},
                      o, rest, error))
        << error;
    EXPECT_EQ(o.screenshot, "/tmp/a.png");
    EXPECT_DOUBLE_EQ(o.at, 2.5);
    EXPECT_EQ(o.size, glm::ivec2(64, 32));
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.logLevel, LogLevel::Warning);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.frames, 9);
    // The leftovers keep their order, and the 3 stays behind --stages although other options
    // surround the pair.
    EXPECT_EQ(rest, (std::vector<std::string>{"--autoplay", "--stages", "3"}));
}

TEST(AppOptionsTest, NamesTheOptionThatIsWrong) {
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    } cases[] = {
        {{"--size", "540"}, "--size"},
        {{"--size", "0x10"}, "--size"},
        {{"--size", "100000x10"}, "--size"},
        {{"--at", "-1"}, "--at"},
        {{"--at", "soon"}, "--at"},
        {{"--frames", "-3"}, "--frames"},
        {{"--screenshot"}, "--screenshot"},
        {{"--log-level", "loud"}, "--log-level"},
        {{"--seed", "x"}, "--seed"},
    };
    // Each case starts with fresh outputs, so an error text left by an earlier case cannot satisfy
    // the check.
    for (const Case& c : cases) {
        AppOptions o;
        std::vector<std::string> rest;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, rest, error)) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
