// The bake from the designer tool, on copies of checked-in body templates: the commands run in a
// dormant template, the same settings and seed write the same file, and that file is the one
// checked in (a body whose settings or model changed without a re-bake shows up here).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/Resources.h"
#include "engine/content/ToolRunner.h"
#include "engine/testing/TempDirectory.h"
#include "engine/testing/World.h"
#include "game/player/PlayerComponents.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "" when equal, else the first line that differs in each.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string l, r;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(x, l)), moreB = static_cast<bool>(std::getline(y, r));
        if (!more && !moreB) return "";
        if (more != moreB || l != r) return "line " + std::to_string(line) + ": \"" + l + "\" against \"" + r + "\"";
    }
}

int Tool(std::vector<std::string> args, std::string& out) {
    std::ostringstream o, e;
    const int code = engine::ToolRunner::Run(args, o, e);
    out = o.str() + e.str();
    return code;
}

TEST(BakeTool, TheCheckedInBodiesAreWhatTheBakeWritesAndItWritesThemAgain) {
    engine::testing::World world;  // the tool makes its own engine; this one keeps the logs quiet
    RegisterPlayerComponents();
    const fs::path real = engine::Resources::DefaultContentRoot();
    engine::testing::TempDirectory dir("bake");
    const fs::path root = dir.path();
    // The bodies' templates copied, everything they name linked from the real content.
    for (const char* shared : {"Models", "Animators", "Data", "Settings"}) fs::create_directory_symlink(real / shared, root / shared);
    fs::create_directories(root / "Prefabs");
    fs::create_directory_symlink(real / "Prefabs" / "Body", root / "Prefabs" / "Body");
    for (const char* body : {"Animals/Snake", "Human/EnemyHuman"}) {
        SCOPED_TRACE(body);
        const fs::path file = fs::path("Prefabs") / (std::string(body) + ".prefab.json");
        fs::create_directories((root / file).parent_path());
        fs::copy_file(real / file, root / file, fs::copy_options::overwrite_existing);
        const std::string asset = std::string("Prefabs/") + body;
        std::string out;
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(Tool({"RearrangeBones", asset, "--content", root.string()}, out), 0) << out;
            ASSERT_EQ(Tool({"InstantiateSphereInfos", asset, "--content", root.string(), "seed=1"}, out), 0) << out;
            ASSERT_EQ(Tool({"ReduceSimilarSphere", asset, "--content", root.string()}, out), 0) << out;
            EXPECT_EQ(FirstDifference(Read(root / file), Read(real / file)), "")
                << "round " << round << ": the checked-in body is not what the bake writes; re-bake with scripts/bake-bodies";
        }
        ASSERT_EQ(Tool({"InstantiateSphereInfos", asset, "--content", root.string(), "seed=2"}, out), 0) << out;
        EXPECT_NE(FirstDifference(Read(root / file), Read(real / file)), "") << "another seed draws other spheres";
        EXPECT_EQ(Tool({"InstantiateSphereInfos", asset, "--content", root.string(), "seed=x"}, out), 1);
        EXPECT_NE(out.find("seed=N needs a whole number"), std::string::npos) << out;
    }
}

}  // namespace
