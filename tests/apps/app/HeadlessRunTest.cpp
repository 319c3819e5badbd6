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
    ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) return {};
    return fs::path(std::string(self.data(), static_cast<size_t>(n))).parent_path() / "stampede";
}

struct ProgramRun {
    int exitCode = -1;
    std::vector<std::string> lines;
};

ProgramRun RunProgram(const fs::path& program, const std::string& arguments) {
    ProgramRun run;
    // Logs go to stderr, which stays out of the captured text.
    std::string command = "'" + program.string() + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 1024> buffer{};
    std::string line;
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) {
        line += buffer.data();
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            run.lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) run.lines.push_back(line);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(HeadlessRun, ThreeStagesThenContinuesFromTheSavedStage) {
    const fs::path program = ProgramPath();
    if (!fs::exists(program)) GTEST_SKIP() << "stampede is not built beside the tests: " << program;
    engine::testing::TempDirectory dir("run");
    const fs::path& data = dir.path();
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
            nlohmann::ordered_json line = nlohmann::ordered_json::parse(text, nullptr, false);
            ASSERT_TRUE(line.is_object()) << text;
            // The new keys come after the others, whose order stays.
            const std::vector<std::string> keys = {"stage", "result", "attempt", "diamondsWon", "diamondsTotal",
                                                   "score", "grade", "animal"};
            std::vector<std::string> got;
            for (auto it = line.begin(); it != line.end(); ++it) got.push_back(it.key());
            ASSERT_EQ(got, keys) << text;
            EXPECT_EQ(line["stage"].get<int>(), expectedStage) << text;
            const std::string outcome = line["result"].get<std::string>();
            ASSERT_TRUE(outcome == "clear" || outcome == "fail") << text;
            // The grade follows the score (10 a grade), and a body of the roster played it.
            const int score = line["score"].get<int>();
            const std::string grade = line["grade"].get<std::string>();
            if (outcome == "clear") {
                ASSERT_GE(score, 0) << text;
                EXPECT_EQ(grade, "LV" + std::to_string(std::min(score / 10, 4) + 1)) << text;
            }
            EXPECT_TRUE(grade.size() == 3 && grade.rfind("LV", 0) == 0) << text;
            static const std::set<std::string> animals = {"Worm",   "Gorilla", "Dino",  "Crocodile", "Godzilla",
                                                          "Lizard", "Tiger",   "Snake", "Rhino"};
            EXPECT_TRUE(animals.count(line["animal"].get<std::string>())) << text;
            const int total = line["diamondsTotal"].get<int>();
            EXPECT_GE(total, lastTotal + line["diamondsWon"].get<int>()) << "claimed diamonds are saved: " << text;
            lastTotal = total;
            if (outcome == "clear") ++expectedStage;
        }
    }
    EXPECT_GT(expectedStage, 0) << "the built-in player wins stages";
}

TEST(HeadlessRun, BadArgumentsAreRefused) {
    const fs::path program = ProgramPath();
    if (!fs::exists(program)) GTEST_SKIP() << "stampede is not built beside the tests: " << program;
    for (const char* arguments : {"--headless --stages 0", "--headless --stages x", "--headless --stages", "--nonsense"}) {
        ProgramRun result = RunProgram(program, arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_TRUE(result.lines.empty()) << arguments;
    }
}

}  // namespace
