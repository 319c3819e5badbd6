// The publisher layer's filtering logger: which outputs get a message by severity, category and
// priority, categories made from the logging function's name, configuration bookkeeping, the
// outputs, and composite formatting.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/logging/CallerName.h"
#include "publisher/logging/ConsoleOutput.h"
#include "publisher/logging/Log.h"
#include "publisher/logging/LoggerOutputConfig.h"

using namespace Ostrivel::FilteredLogger;
using Ostrivel::Log;
using engine::testing::LogCapture;

namespace {

// Sends messages through the Log facade, or through a Logger of the test's own, and looks at where
// they arrive: in the captured engine console or in outputs that keep them in memory. A
// configuration ties an output to a severity filter and category rules, and takes effect once
// AddConfig has loaded it. The facade's logger is shared by the tests, so the fixture resets it on
// both sides of each one. Category rules are matched against the name of the logging function,
// which is why small functions sit in namespaces of their own. Caller names and formatting are
// tested without a logger.
struct Record {
    std::string message;
    uint32_t priority;
    Severity severity;
};

// Keeps accepted messages in order of arrival. Declaring one Log here hides the base class's other
// overloads, so the using declaration is needed to call them on this type.
class RecordingOutput : public ILoggerOutput {
public:
    using ILoggerOutput::Log;
    std::vector<Record> records;
    void Log(std::string_view message, uint32_t priority, Severity severity, LogContext) override {
        // The text is copied because a string_view may point at characters that are gone once the
        // call returns.
        records.push_back({std::string(message), priority, severity});
    }
};

// A second output class, so two configurations can have outputs of their own.
class OtherRecordingOutput : public RecordingOutput {};

// The output's own class names the provider: configurations of different classes get outputs
// of their own, those of one class share the first one made.
template <class Output>
std::shared_ptr<LoggerOutputConfig> RecordingConfig(std::shared_ptr<Output> out, std::vector<CategoryConfig> categories = {},
                                                    Severity filter = Severity::All) {
    // A new configuration for each call, even for the same output, so a test can load two that
    // differ in their rules yet share one output.
    auto cfg = std::make_shared<LoggerOutputConfig>();
    cfg->provider = OutputProviderType::Instance(out);
    cfg->categories = std::move(categories);
    cfg->typeFilter = filter;
    return cfg;
}

// The capture is a member and so exists before the constructor body runs; what the logger writes
// from the reset onwards can be seen by the test.
struct LoggingFixture : ::testing::Test {
    LogCapture engineLog;
    LoggingFixture() { Log::Reset(); }
    ~LoggingFixture() override {
        Log::Reset();
        // A registered loader runs when a logger is built, so one left behind would add its output
        // to the next test.
        Logger::ClearConfigurationLoaders();
    }
};

}  // namespace

// Code at known qualified names, for category matching.
namespace A::B {
// Messages from here match rules named A, A.B and A.B.C, because a rule applies to the names
// nested below its own.
struct C {
    static void Info(uint32_t priority) { Log::Info("from A.B.C", priority); }
    static void Warning() { Log::Warning("warning from A.B.C"); }
};
}  // namespace A::B
namespace A::X {
// Lies under A but not under A.B, so a rule for A.B must leave it alone and the rule for A
// decides.
inline void Info() { Log::Info("from A.X"); }
}  // namespace A::X

namespace {

// With no configuration loaded, the built-in one takes each severity at any priority. Plain text,
// a builder function and a format with arguments must all end up as finished text.
TEST_F(LoggingFixture, BuiltInConfigurationSendsEverythingToTheEngineConsole) {
    Log::Info("i");
    Log::Warning("w", 7);
    Log::Error([] { return std::string("e"); });
    Log::InfoFormat("{0}+{1}", 1, 2);
    ASSERT_EQ(engineLog.lines().size(), 4u);
    EXPECT_EQ(engineLog.lines()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(engineLog.lines()[1].level, engine::LogLevel::Warning);
    EXPECT_EQ(engineLog.lines()[2].level, engine::LogLevel::Error);
    EXPECT_EQ(engineLog.lines()[2].text, "e");
    EXPECT_EQ(engineLog.lines()[3].text, "1+2");
    // Null means that no loaded configuration has switched the built-in output off.
    EXPECT_EQ(Log::Logger().DefaultOutputConfiguration(), nullptr);
    EXPECT_TRUE(Log::CanDisplayLog(Severity::Info));
}

// Of the rules that match, the longest name decides alone. A message from A.B.C is judged by A.B,
// so the errors-only rule for A does not stop an Info.
TEST_F(LoggingFixture, CategoriesFilterBySeverityAndPriorityMostSpecificFirst) {
    // Has to be on for this part: a message without a category is not held against the rules at
    // all.
    Log::SetAutogenerateCategories(true);
    auto out = std::make_shared<RecordingOutput>();
    Log::AddConfig(RecordingConfig(out, {
                                            {"A", Severity::Error, 0},
                                            {"A.B", Severity::All, 5},
                                        }));
    A::B::C::Info(3);   // A.B decides: priority below 5
    A::B::C::Info(5);   // passes
    A::B::C::Info(9);   // passes
    A::X::Info();       // only A matches: errors only
    Log::Info("from the test itself");  // no configured category matches: passes
    // Left are priorities 5 and 9 from A.B.C and the test's own message. Priority 5 passes, so the
    // minimum is inclusive.
    ASSERT_EQ(out->records.size(), 3u);
    EXPECT_EQ(out->records[0].priority, 5u);
    EXPECT_EQ(out->records[1].priority, 9u);
    EXPECT_EQ(out->records[2].message, "from the test itself");

    // A category that allows errors only rejects an Info even though the type filter allows it.
    auto strict = std::make_shared<OtherRecordingOutput>();
    // Needs the other output class. With the same class it would be given the output already in
    // use, and the empty list expected below could not be checked.
    Log::AddConfig(RecordingConfig(strict, {{"A.B.C", Severity::Error, 0}}, Severity::All));
    A::B::C::Info(10);
    A::B::C::Warning();
    EXPECT_TRUE(strict->records.empty());

    // Without automatic categories a message has none, and category rules do not apply.
    Log::SetAutogenerateCategories(false);
    // Priority 0 and severity Info would fail the rules of both configurations. It arrives only
    // because the message now has no category.
    A::B::C::Info(0);
    ASSERT_EQ(strict->records.size(), 1u);
    EXPECT_EQ(strict->records[0].message, "from A.B.C");
}

// A builder must not run for a message that no output takes, so an expensive text costs nothing
// when it is filtered out.
TEST_F(LoggingFixture, TypeFilterAndBuildersRunOnlyForOutputsThatTakeTheMessage) {
    auto errorsOnly = std::make_shared<RecordingOutput>();
    auto cfg = RecordingConfig(errorsOnly, {}, Severity::Error);
    // The built-in output would take the Info and the Warning and so run their builders; it must
    // be off for the count to stay at 0.
    cfg->disableBuiltInOutput = true;
    Log::AddConfig(cfg);

    int built = 0;
    Log::Info([&] {
        ++built;
        return std::string("never");
    });
    Log::Warning([&] {
        ++built;
        return std::string("never");
    }, 2);
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(errorsOnly->records.empty());
    EXPECT_TRUE(engineLog.lines().empty()) << "the built-in output was disabled";

    // Two outputs take it: the builder runs once for each.
    auto second = std::make_shared<OtherRecordingOutput>();
    auto secondConfig = RecordingConfig(second);
    Log::AddConfig(secondConfig);
    Log::Error([&] {
        ++built;
        return std::string("twice");
    });
    // The first two builders never ran, so both counts come from this one call, one for each
    // output.
    EXPECT_EQ(built, 2);
    ASSERT_EQ(errorsOnly->records.size(), 1u);
    EXPECT_EQ(second->records.at(0).message, "twice");

    // Facade checks use the first configuration that disables the built-in output.
    EXPECT_FALSE(Log::CanDisplayLog(Severity::Info));
    // The facade's answer comes from the errors-only configuration: Info is refused and Error
    // allowed, although the second output would take both. Passing a configuration asks that one
    // instead.
    EXPECT_TRUE(Log::CanDisplayLog(3u, Severity::Error));
    EXPECT_TRUE(Log::CanDisplayLog(*secondConfig, Severity::Info));
    LoggerOutputConfig notLoaded;
    EXPECT_TRUE(Log::CanDisplayLog(notLoaded, Severity::Info)) << "an unknown configuration passes";
}

// Works on a Logger of its own, so the facade's logger plays no part in the counts and positions
// checked here.
TEST_F(LoggingFixture, ConfigurationBookkeeping) {
    Logger logger;
    ASSERT_EQ(logger.outputConfigurations().size(), 1u);
    // Kept to recognise the built-in configuration by identity when it returns to the list after
    // the removal.
    const ILoggerOutputConfig* builtIn = logger.builtInOutputConfiguration().config.get();

    auto out = std::make_shared<RecordingOutput>();
    // The rules are given out of order and with A twice. After loading they must read A.B.C, A.B,
    // A, so that the first match found is the most specific.
    auto quiet = RecordingConfig(out, {{"A", Severity::All, 0}, {"A.B.C", Severity::All, 1}, {"A", Severity::Error, 9},
                                       {"A.B", Severity::All, 2}});
    quiet->disableBuiltInOutput = true;
    logger.AddConfig(quiet);
    // Loading the same object again is reported and otherwise ignored, so the list still has one
    // entry.
    logger.AddConfig(quiet);
    EXPECT_EQ(engineLog.Count("You are trying to load already loaded config."), 1u);
    EXPECT_TRUE(engineLog.Contains("repeated category names"));
    ASSERT_EQ(logger.outputConfigurations().size(), 1u) << "the built-in configuration was taken out";
    // Refers into the logger's list, so it is read only before the next AddConfig changes that
    // list.
    const OutputConfiguration& loaded = logger.outputConfigurations()[0];
    EXPECT_EQ(logger.DefaultOutputConfiguration(), &loaded);
    ASSERT_EQ(loaded.sortedCategories.size(), 3u);
    EXPECT_EQ(loaded.sortedCategories[0].category, "A.B.C");
    EXPECT_EQ(loaded.sortedCategories[1].category, "A.B");
    EXPECT_EQ(loaded.sortedCategories[2].category, "A");
    // A was listed with minimum 0 and later with 9; the 0 shows that the later entry was dropped.
    EXPECT_EQ(loaded.sortedCategories[2].minimumPriority, 0u) << "the first entry of a repeated name is kept";

    // Configurations naming the same output class share its instance.
    auto sameClass = RecordingConfig(out);
    logger.AddConfig(sameClass);
    EXPECT_EQ(logger.outputConfigurations()[1].output.get(), out.get());

    // This was the only configuration that kept the built-in one out. Its removal leaves the
    // sharing configuration at index 0 and puts the built-in one behind it at index 1.
    logger.RemoveConfig(*quiet);
    ASSERT_EQ(logger.outputConfigurations().size(), 2u);
    EXPECT_EQ(logger.outputConfigurations()[1].config.get(), builtIn) << "the built-in one comes back, last";
    EXPECT_EQ(logger.DefaultOutputConfiguration(), nullptr);
    logger.RemoveConfig(*quiet);  // not loaded any more: nothing happens
    EXPECT_EQ(logger.outputConfigurations().size(), 2u);
}

// After the fixture's reset no logger exists, so the first message builds one. Loaders run inside
// that construction and may log themselves, which must not start a second construction.
TEST_F(LoggingFixture, LoadersRunAtConstructionAndEarlyMessagesStillArrive) {
    auto out = std::make_shared<RecordingOutput>();
    // The loader holds its own shared pointer to the output, which stays alive for as long as the
    // loader is registered.
    Logger::RegisterConfigurationLoader([out](Logger& logger) {
        Log::Warning("loading the recording output");
        EXPECT_TRUE(Log::IsConstructing());
        logger.AddConfig(RecordingConfig(out));
    });
    Log::Info("first");
    EXPECT_TRUE(Log::IsCreated());
    EXPECT_TRUE(engineLog.Contains("loading the recording output", engine::LogLevel::Warning));
    // One record, not two: the loader's warning was logged before the output was added, so it went
    // to the engine console only.
    ASSERT_EQ(out->records.size(), 1u);
    EXPECT_EQ(out->records[0].message, "first");
}

TEST_F(LoggingFixture, OutputsWriteTheirOwnWay) {
    std::FILE* file = std::tmpfile();
    ConsoleOutput console(file);
    console.Log("to the console", 0, Severity::Warning);
    // C requires a repositioning or a flush between writing to a stream and reading from it; this
    // also goes back to the first line.
    std::rewind(file);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "[Warning] to the console\n");
    std::fclose(file);

    engine::testing::World world;
    engine::GameObject* go = world.scene().CreateGameObject("Zephkit");
    EngineLogOutput engineOut;
    engineOut.Log("with context", 0, Severity::Error, go);
    // Severities are bit flags, and two together match no single console level, so the line is
    // left out instead of being written at one of them.
    engineOut.Log("mixed severities are not a kind of line", 0, Severity::Info | Severity::Error);
    EXPECT_TRUE(world.logs().Contains("with context [Zephkit]", engine::LogLevel::Error));
    EXPECT_FALSE(world.logs().Contains("mixed severities"));
}

// Compilers spell function names differently, so the return type, parameters, template arguments,
// lambda suffixes and qualifiers are all cut away and "::" becomes ".". Both spellings of an
// unnamed namespace give "anonymous".
TEST(CallerName, QualifiedNamesFromCompilerFunctionNames) {
    struct Case {
        const char* function;
        const char* qualified;
    } cases[] = {
        {"void Vexolin::HyperCasual::AdImpressionTracker::Initialize()",
         "Vexolin.HyperCasual.AdImpressionTracker.Initialize"},
        {"static void A::B::C::f(int, std::vector<int>)", "A.B.C.f"},
        {"A::B::C::f(int, std::vector<int>)::<lambda()>", "A.B.C.f"},
        {"std::string A::B::C::g(T) [with T = double; std::string = std::__cxx11::basic_string<char>]", "A.B.C.g"},
        {"std::map<int, std::pair<int, int> > A::Holder<T>::Get() const", "A.Holder.Get"},
        {"void {anonymous}::Helper()", "anonymous.Helper"},
        {"void (anonymous namespace)::Helper()", "anonymous.Helper"},
        {"engine::Routine Vexolin::HyperCasual::AdImpressionTracker::SendingImpressionData()",
         "Vexolin.HyperCasual.AdImpressionTracker.SendingImpressionData"},
        {"A::B::C::~C()", "A.B.C.~C"},
        {"int main()", "main"},
    };
    for (auto& c : cases) EXPECT_EQ(CallerName::Qualified(c.function), c.qualified) << c.function;

    // Each category is the one before it plus one more part, so a rule can be looked up at any
    // depth. An empty name gives an empty list, not a list with an empty entry.
    EXPECT_EQ(CallerName::Categories("A.B.C"), (std::vector<std::string>{"A", "A.B", "A.B.C"}));
    EXPECT_EQ(CallerName::Categories("main"), (std::vector<std::string>{"main"}));
    EXPECT_TRUE(CallerName::Categories("").empty());
}

// Follows .NET composite formatting. In {0,5} the value is aligned right in five places, in {0,-5}
// left; doubled braces stand for one. Null prints as nothing, which leaves two spaces in "True
// 0.1", and an unknown format such as Q9 is ignored.
TEST(MessageArgs, CompositeFormatting) {
    struct Case {
        MessageArgs args;
        const char* expected;
    } cases[] = {
        {MessageArgs::Make("no {arguments}"), "no {arguments}"},
        {MessageArgs::Make("{1}-{0}", "a", "b"), "b-a"},
        {MessageArgs::Make("[{0,5}][{0,-5}]", 42), "[   42][42   ]"},
        {MessageArgs::Make("{0:F2} {0:F0} {1:N0} {2:D4}", 3.14159, 1234567, 42), "3.14 3 1,234,567 0042"},
        {MessageArgs::Make("{0:X} {0:x4} {1:P1}", 255, 0.125), "FF 00ff 12.5 %"},
        {MessageArgs::Make("{0} {1} {2}", true, nullptr, 0.1), "True  0.1"},
        {MessageArgs::Make("{{{0}}}", 7), "{7}"},
        {MessageArgs::Make("{0:Q9}", 7), "7"},
        {MessageArgs::Make("{0}{1}{2}{3}", 1, 2, 3, 4), "1234"},
        {MessageArgs::WithParameters("{0}", {MessageArg("only")}), "only"},
    };
    for (auto& c : cases) EXPECT_EQ(c.args.GetMessage(), c.expected) << c.args.format;
    // Up to three arguments are counted as they are; a fourth changes the count to the kParameters
    // marker, so it cannot be used as a number of arguments without a check.
    EXPECT_EQ(MessageArgs::Make("{0}{1}{2}{3}", 1, 2, 3, 4).argsCount, MessageArgs::kParameters);
    EXPECT_EQ(MessageArgs::Make("{0}{1}", 1, 2).argsCount, 2);

    // Covers a brace without its partner, an index with no argument, a name for an index and a
    // width that is no number. With one argument given, {5} is out of range.
    for (const char* bad : {"{0", "0}", "{5}", "{x}", "{0,y}"}) {
        std::string got = MessageArgs::Make(bad, 1).GetMessage();
        // A bad format does not lose the message: the result begins with the format as written,
        // and the error text comes after it.
        EXPECT_EQ(got.rfind(bad, 0), 0u) << got;
        EXPECT_NE(got.find("format error"), std::string::npos) << got;
    }
}

}  // namespace
