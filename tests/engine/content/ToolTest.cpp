// stampede-tool: listing, help, running a designer command and saving, and its errors.
#include <gtest/gtest.h>

#include <sstream>

#include "TestComponents.h"

namespace contenttest {
namespace {

// Tool calls this before each run, so a test that runs twice registers the same names twice. A
// repeated registration must not stack: the second double-hp run below still has to double just
// once.
void RegisterTestCommands() {
    DesignerCommands& r = DesignerCommands::Get();
    r.RegisterForComponent<GateInfo>("double-hp", "Doubles the hit points of every gate",
                                     [](GateInfo& g, CommandContext&) {
                                         g.hp *= 2;
                                         return true;
                                     });
    r.RegisterForAsset<TextAsset>("shout", "Upper-cases a text, or appends the arguments",
                                  [](TextAsset& t, CommandContext& ctx) {
                                      std::string s = t.text();
                                      // toupper is undefined for negative values, which a plain
                                      // char above 127 may be, hence the cast to unsigned char.
                                      for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
                                      // The arguments go in after the upper-casing, so they keep
                                      // their own case, and nothing is put between them.
                                      for (auto& a : ctx.args) s += a;
                                      t.SetText(s);
                                      ctx.out << "shouted\n";
                                      return true;
                                  });
    r.RegisterForAsset<TextAsset>("refuse", "Always fails", [](TextAsset&, CommandContext& ctx) {
        // This text must reach the error stream behind the command and asset names, and returning
        // false must give exit code 1; the error table below checks both.
        ctx.error = "refused on purpose";
        return false;
    });
}

struct ToolResult {
    int code;
    std::string out, err;
};

// Takes the arguments by value because it puts the content folder in front of them; the tests name
// just the command and what follows it.
ToolResult Tool(const ContentFixture& f, std::vector<std::string> args) {
    RegisterTestCommands();
    args.insert(args.begin(), {"--content", f.root()});
    std::ostringstream out, err;
    int code = ToolRunner::Run(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(Tool, RunsACommandOnAnAssetAndSavesItBack) {
    ContentFixture f;
    ToolResult r = Tool(f, {"shout", "Data/Notes", "!"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("shouted"), std::string::npos);
    EXPECT_NE(r.out.find("saved"), std::string::npos);
    // The argument lands after the newline that ended the file, because the command appends to the
    // whole text and not to its last line.
    EXPECT_EQ(f.Read("Data/Notes.txt"), "STAGE NOTES\n!");
}

TEST(Tool, RunsAComponentCommandOnEveryComponentOrTheChosenObject) {
    ContentFixture f;
    ToolResult all = Tool(f, {"double-hp", "Prefabs/Stage"});
    ASSERT_EQ(all.code, 0) << all.err;
    nlohmann::json saved = nlohmann::json::parse(f.Read("Prefabs/Stage.prefab.json"));
    // The gates start at 5 and 3 hit points, so one doubling gives 10 and 6. The new values are
    // saved as overrides on the stage's children.
    EXPECT_EQ(saved["children"][0]["overrides"]["#GateInfo"]["fields"]["hp"], 10);
    EXPECT_EQ(saved["children"][1]["overrides"]["#GateInfo"]["fields"]["hp"], 6);

    // This run loads what the first one saved: the left gate goes from 10 to 20, while the other,
    // not chosen, stays at 6.
    ToolResult one = Tool(f, {"double-hp", "Prefabs/Stage", "--object", "Stage/LeftGate"});
    ASSERT_EQ(one.code, 0) << one.err;
    saved = nlohmann::json::parse(f.Read("Prefabs/Stage.prefab.json"));
    EXPECT_EQ(saved["children"][0]["overrides"]["#GateInfo"]["fields"]["hp"], 20);
    EXPECT_EQ(saved["children"][1]["overrides"]["#GateInfo"]["fields"]["hp"], 6);
}

TEST(Tool, DryRunChangesNothingOnDisk) {
    ContentFixture f;
    // The same command that rewrites the file in the first test; it must still report success
    // here.
    ToolResult r = Tool(f, {"shout", "Data/Notes", "--dry-run"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(f.Read("Data/Notes.txt"), "stage notes\n");
}

TEST(Tool, ErrorsAreClearAndLeaveTheFileAlone) {
    ContentFixture f;
    // The text "x" where hp needs a number gives exactly one load error, and a template that
    // loaded with errors must be refused.
    f.Write("Prefabs/Broken.prefab.json", R"({"name": "B", "components": [{"type": "GateInfo", "fields": {"hp": "x"}}]})");
    struct Case {
        std::vector<std::string> args;
        // 2 means the command line itself is wrong: an unknown command, no asset, or an option
        // without its value. 1 means it was understood but could not be carried out.
        int code;
        const char* message;
    } cases[] = {
        {{"launch", "Data/Notes"}, 2, "unknown command \"launch\" (known:"},
        {{"shout", "Data/Absent"}, 1, "no asset \"Data/Absent\" under"},
        {{"shout"}, 2, "shout needs the asset to run on"},
        {{"double-hp", "Data/Notes"}, 1, "\"double-hp\" runs on GateInfo components in templates or scenes"},
        {{"shout", "Prefabs/Door"}, 1, "\"shout\" runs on TextAsset assets; \"Prefabs/Door\" is a Prefab"},
        {{"double-hp", "Prefabs/Door"}, 1, "\"Prefabs/Door\" has no GateInfo"},
        {{"double-hp", "Prefabs/Stage", "--object", "Stage/Nobody"}, 1, "has no object \"Stage/Nobody\""},
        {{"refuse", "Data/Notes"}, 1, "refuse on \"Data/Notes\": refused on purpose"},
        {{"double-hp", "Prefabs/Broken"}, 1, "loaded with 1 error(s)"},
        {{"shout", "Data/Notes", "--object"}, 2, "--object needs a value"},
        {{"help", "launch"}, 2, "unknown command \"launch\""},
    };
    // Taken before the first case, so a write by any of them shows in the comparison after the
    // loop.
    std::string before = f.Read("Prefabs/Stage.prefab.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        ToolResult r = Tool(f, c.args);
        EXPECT_EQ(r.code, c.code);
        // The message is looked for as a fragment, so the text around it may change; the full
        // error output is printed on a mismatch.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(f.Read("Data/Notes.txt"), "stage notes\n");
    EXPECT_EQ(f.Read("Prefabs/Stage.prefab.json"), before);
}

TEST(Tool, ListsCommandsAndAssetsAndExplainsOne) {
    ContentFixture f;
    ToolResult list = Tool(f, {"list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_NE(list.out.find("double-hp  (component GateInfo)  Doubles"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("resave"), std::string::npos);
    ToolResult assets = Tool(f, {"list-assets", "Prefabs"});
    EXPECT_NE(assets.out.find("Prefabs/Stage  Prefab"), std::string::npos) << assets.out;
    // The argument narrows the listing to that folder, so an asset under Data must not appear.
    EXPECT_EQ(assets.out.find("Data/Notes"), std::string::npos);
    ToolResult help = Tool(f, {"help", "shout"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("runs on assets of type TextAsset"), std::string::npos);
    ToolResult info = Tool(f, {"info", "Prefabs/Gate"});
    EXPECT_EQ(info.code, 0);
    EXPECT_NE(info.out.find("Post (inactive)"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("saved"), std::string::npos) << "info changes nothing";
}

}  // namespace
}  // namespace contenttest
