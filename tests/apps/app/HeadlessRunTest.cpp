// Runs the real program: `stampede --headless --autoplay --stages 3 --data-dir DIR`, twice.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/testing/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

// The program is built next to the test programs (build/<preset>/bin/).
fs::path ProgramPath() {
    std::array<char, 4096> self{};
    // readlink adds no terminator, so the returned count, not a zero byte, marks the end of the
    // path.
    ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    // An empty path does not exist, so the tests then skip instead of failing.
    if (n <= 0) return {};
    return fs::path(std::string(self.data(), static_cast<size_t>(n))).parent_path() / "stampede";
}

struct ProgramRun {
    // Stays -1 when the program could not be started or the command did not exit normally, so it
    // can't be taken for a real exit code.
    int exitCode = -1;
    std::vector<std::string> lines;
};

// The command goes through the shell. The program path is quoted here, but the arguments are
// inserted as they are, so callers must quote the paths inside them.
ProgramRun RunProgram(const fs::path& program, const std::string& arguments) {
    ProgramRun run;
    // Logs go to stderr, which stays out of the captured text.
    std::string command = "'" + program.string() + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 1024> buffer{};
    std::string line;
    // One read returns at most 1023 characters, so a longer line arrives in pieces and is gathered
    // until its newline: 1500 characters come as 1023, then the rest.
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) {
        line += buffer.data();
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            run.lines.push_back(line);
            line.clear();
        }
    }
    // Output that ends without a newline still counts as a line.
    if (!line.empty()) run.lines.push_back(line);
    // pclose waits for the command and returns a wait status, which must be decoded before it can
    // be compared with an exit code.
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(HeadlessRun, ThreeStagesThenContinuesFromTheSavedStage) {
    const fs::path program = ProgramPath();
    if (!fs::exists(program)) GTEST_SKIP() << "stampede is not built beside the tests: " << program;
    engine::testing::TempDirectory dir("run");
    const fs::path& data = dir.path();
    // This and lastTotal carry over from the first run to the second, which is what proves that
    // progress was saved: after three clears the second run must report stage 3 and start from the
    // earlier diamonds.
    int expectedStage = 0;
    int lastTotal = 0;
    // The second run only needs to show where it starts.
    for (int stages : {3, 1}) {
        const std::string arguments =
            "--headless --autoplay --stages " + std::to_string(stages) + " --data-dir '" + data.string() + "'";
        ProgramRun result = RunProgram(program, arguments);
        ASSERT_EQ(result.exitCode, 0) << arguments;
        ASSERT_EQ(result.lines.size(), static_cast<size_t>(stages)) << "stdout holds exactly the stage lines";
        for (const std::string& text : result.lines) {
            // With exceptions turned off, text that is not JSON gives a discarded value, which
            // fails the is_object check with the line in the message. The ordered type keeps the
            // keys as printed; a plain json object would sort them and hide a changed order.
            nlohmann::ordered_json line = nlohmann::ordered_json::parse(text, nullptr, false);
            ASSERT_TRUE(line.is_object()) << text;
            // The new keys come after the others, whose order stays.
            const std::vector<std::string> keys = {"stage", "result", "attempt", "diamondsWon", "diamondsTotal",
                                                   "score", "grade", "animal"};
            std::vector<std::string> got;
            for (auto it = line.begin(); it != line.end(); ++it) got.push_back(it.key());
            // Comparing whole vectors catches a missing, an extra and a moved key alike.
            ASSERT_EQ(got, keys) << text;
            EXPECT_EQ(line["stage"].get<int>(), expectedStage) << text;
            const std::string outcome = line["result"].get<std::string>();
            ASSERT_TRUE(outcome == "clear" || outcome == "fail") << text;
            // The grade follows the score (10 a grade), and a body of the roster played it.
            const int score = line["score"].get<int>();
            const std::string grade = line["grade"].get<std::string>();
            if (outcome == "clear") {
                ASSERT_GE(score, 0) << text;
                // A score of 37 gives 37 / 10 = 3, so LV4; from 40 upward the cap of 4 holds it at
                // LV5. Failed stages are checked only for the shape of the grade, below.
                EXPECT_EQ(grade, "LV" + std::to_string(std::min(score / 10, 4) + 1)) << text;
            }
            EXPECT_TRUE(grade.size() == 3 && grade.rfind("LV", 0) == 0) << text;
            static const std::set<std::string> animals = {"Worm",   "Gorilla", "Dino",  "Crocodile", "Godzilla",
                                                          "Lizard", "Tiger",   "Snake", "Rhino"};
            EXPECT_TRUE(animals.count(line["animal"].get<std::string>())) << text;
            const int total = line["diamondsTotal"].get<int>();
            // A lower bound, not an equality: the total may grow by more than the stage's own
            // diamonds, but it must not lose any, also across the restart.
            EXPECT_GE(total, lastTotal + line["diamondsWon"].get<int>()) << "claimed diamonds are saved: " << text;
            lastTotal = total;
            // A failed stage is played again, so the next line must repeat its number.
            if (outcome == "clear") ++expectedStage;
        }
    }
    // Without this, a player that failed each stage would pass the checks above.
    EXPECT_GT(expectedStage, 0) << "the built-in player wins stages";
}

// --stage-details: the same stages as the stage lines, with their keys first and in order, then
// what balancing reads; the stage lines themselves are unchanged.
TEST(HeadlessRun, StageDetailsFollowTheStageLines) {
    const fs::path program = ProgramPath();
    if (!fs::exists(program)) GTEST_SKIP() << "stampede is not built beside the tests: " << program;
    engine::testing::TempDirectory dir("details");
    const std::string details = dir.file("details.jsonl");
    ProgramRun result = RunProgram(program, "--headless --autoplay --stages 2 --data-dir '" + dir.file("data") +
                                                "' --stage-details '" + details + "'");
    ASSERT_EQ(result.exitCode, 0);
    ASSERT_EQ(result.lines.size(), 2u);
    FILE* file = std::fopen(details.c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::vector<std::string> detailLines;
    // Each read becomes one element, so a details line has to fit in 4095 characters; a longer one
    // would be split and upset the count below.
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), file)) detailLines.emplace_back(buffer.data());
    std::fclose(file);
    ASSERT_EQ(detailLines.size(), 2u);
    // Line i of the details file is paired with line i of stdout, so the two must be written in
    // the same order.
    for (size_t i = 0; i < 2; ++i) {
        nlohmann::ordered_json line = nlohmann::ordered_json::parse(detailLines[i], nullptr, false);
        ASSERT_TRUE(line.is_object()) << detailLines[i];
        nlohmann::ordered_json stageLine = nlohmann::ordered_json::parse(result.lines[i]);
        std::vector<std::string> keys, expected;
        // Collected before any lookup with [], because that operator inserts a missing key as null
        // and would change the list being checked.
        for (auto it = line.begin(); it != line.end(); ++it) keys.push_back(it.key());
        // The expected keys come from the printed stage line itself, so a key added there must
        // also appear first in the details.
        for (auto it = stageLine.begin(); it != stageLine.end(); ++it) {
            expected.push_back(it.key());
            EXPECT_EQ(line[it.key()], it.value());
        }
        for (const char* extra : {"plan", "bestScore", "scoreUnit", "seconds", "scoreChanges"}) expected.push_back(extra);
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(line["plan"].get<int>(), line["stage"].get<int>()) << "the first stages use plans 0, 1, ...";
        EXPECT_GT(line["bestScore"].get<int>(), 0);
        EXPECT_GT(line["seconds"].get<double>(), 1.0);
        ASSERT_TRUE(line["scoreChanges"].is_object());
        // Changes are signed: entries of 30 and -5 must go with a score of 25.
        int sum = 0;
        for (auto& [kind, change] : line["scoreChanges"].items()) sum += change.get<int>();
        EXPECT_EQ(sum, line["score"].get<int>()) << "every point of the run has a source";
    }
    // The parent directories do not exist, so the details file can't be opened; the program has to
    // fail rather than play on without it.
    ProgramRun unwritable =
        RunProgram(program, "--headless --autoplay --stages 1 --stage-details '" + dir.file("no/such/file") + "'");
    EXPECT_NE(unwritable.exitCode, 0);
}

// Three won stages fill the unlock gauge (the default interval), and the built-in player takes the
// unlock: a long run watches rewarded videos, each with its "ad_video" event and its impression,
// and the animals it unlocks play in the stages after.
TEST(HeadlessRun, ALongRunWatchesRewardedVideosWithTheirEvents) {
    const fs::path program = ProgramPath();
    if (!fs::exists(program)) GTEST_SKIP() << "stampede is not built beside the tests: " << program;
    engine::testing::TempDirectory dir("run");
    // With --events, event lines share stdout with the stage lines, so this test counts by content
    // and makes no claim about the number of lines.
    ProgramRun result = RunProgram(program, "--headless --autoplay --stages 4 --events --data-dir '" + dir.path().string() + "'");
    ASSERT_EQ(result.exitCode, 0);
    int clears = 0, videos = 0, impressions = 0, levelEnds = 0;
    for (const std::string& text : result.lines) {
        nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        ASSERT_TRUE(line.is_object()) << text;
        // The defaults let both kinds of line pass through the same checks: a key that is absent
        // reads as empty text and matches nothing.
        if (line.value("result", "") == "clear") ++clears;
        const std::string event = line.value("event", "");
        if (event == "ad_video") {
            ++videos;
            EXPECT_EQ(line["params"].value("ad_location", ""), "default") << text;
        }
        if (event == "ad_impression" && line["params"].value("ad_format", "") == "rewarded_video") ++impressions;
        if (event == "level_end") {
            ++levelEnds;
            const std::string outcome = line["params"].value("result", "");
            // "LV3 ()" is exactly 6 characters, so more than 6 means that there is a name between
            // the brackets, as in "LV3 (Dino)".
            EXPECT_TRUE(outcome.size() > 6 && outcome.rfind("LV", 0) == 0 && outcome.back() == ')') << "grade (animal): " << text;
        }
    }
    // Out of four stages at most one may fail. This is fatal because the video check below depends
    // on three wins filling the gauge.
    ASSERT_GE(clears, 3) << "the built-in player wins stages";
    EXPECT_GE(videos, 1);
    EXPECT_EQ(impressions, videos) << "every rewarded video watched has its impression";
    // Equal totals: a failed stage must not add a level_end of its own.
    EXPECT_EQ(levelEnds, clears);
}

TEST(HeadlessRun, BadArgumentsAreRefused) {
    const fs::path program = ProgramPath();
    if (!fs::exists(program)) GTEST_SKIP() << "stampede is not built beside the tests: " << program;
    // A value out of range, one that is not a number, a missing value for each of two options, and
    // an unknown option.
    for (const char* arguments : {"--headless --stages 0", "--headless --stages x", "--headless --stages", "--nonsense",
                                  "--headless --stage-details"}) {
        ProgramRun result = RunProgram(program, arguments);
        // Exactly 2, not just any failure, so a crash or a program that could not be run does not
        // pass as a refusal.
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_TRUE(result.lines.empty()) << arguments;
    }
}

}  // namespace
