// Routine semantics the game relies on: eager start, nesting, every wait's timing, ownership
// and the stop rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/routine/FramePool.h"
#include "engine/testing/World.h"

using namespace engine;
using engine::testing::World;

namespace {

class Host : public Component {
    ENGINE_COMPONENT(Host)
};

// Notes when its hooks run, so a test can tell whether routine code ran after them.
class Mortal : public Component {
    ENGINE_COMPONENT(Mortal)
public:
    std::vector<std::string>* log = nullptr;
    void OnDisable() override { log->push_back("OnDisable"); }
    void OnDestroy() override { log->push_back("OnDestroy"); }
};

struct Fixture : ::testing::Test {
    World world;
    Host* host = nullptr;
    std::vector<std::string> log;
    void SetUp() override { host = world.scene().CreateGameObject("Host")->AddComponent<Host>(); }
};

Routine Steps(std::vector<std::string>* log, std::string name, int frames) {
    log->push_back(name + ".begin");
    for (int i = 0; i < frames; ++i) co_await WaitForFrame{};
    log->push_back(name + ".end");
}

Routine Outer(Component* owner, std::vector<std::string>* log, int innerFrames) {
    log->push_back("outer.begin");
    co_await owner->StartRoutine(Steps(log, "inner", innerFrames));
    log->push_back("outer.after");
}

using Routines = Fixture;

TEST_F(Routines, StartRunsToTheFirstWaitBeforeReturning) {
    RoutineHandle h = host->StartRoutine(Steps(&log, "a", 1));
    EXPECT_EQ(log, (std::vector<std::string>{"a.begin"}));
    EXPECT_TRUE(h.IsRunning());
    world.Step();
    EXPECT_EQ(log.back(), "a.end");
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, WaitingForARoutineThatEndsAtOnceContinuesInTheSameCall) {
    host->StartRoutine(Outer(host, &log, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"outer.begin", "inner.begin", "inner.end", "outer.after"}));
}

TEST_F(Routines, WaitingForALaterRoutineResumesInThePassItEnds) {
    host->StartRoutine(Outer(host, &log, 2));
    world.Step();
    EXPECT_EQ(log.back(), "inner.begin");
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"outer.begin", "inner.begin", "inner.end", "outer.after"}));
}

// When each wait resumes, as a frame number, for frames of 0.1 s (time 0.1 at frame 1).
Routine RecordFrame(int64_t* at, int which) {
    switch (which) {
        case 0: co_await WaitForFrame{}; break;
        case 1: co_await WaitForSeconds(0.25f); break;
        case 2: co_await WaitForSecondsRealtime(0.25f); break;
        case 3: co_await WaitForFixedStep{}; break;
        case 4: co_await WaitForEndOfFrame{}; break;
        case 5: co_await WaitForSeconds(0.f); break;
        case 6: co_await WaitForSeconds(0.3f); break;
    }
    *at = Time::frameCount();
}

TEST_F(Routines, EachWaitResumesInTheExpectedFrame) {
    struct Case {
        const char* name;
        int which;
        float timeScale;
        int64_t frame;
    };
    const Case cases[] = {
        {"next frame", 0, 1.f, 1},
        {"0.25 s scaled", 1, 1.f, 3},     // first frame whose time reached 0.25 is 0.3
        {"0.25 s scaled at half speed", 1, 0.5f, 5},
        {"0.25 s real at half speed", 2, 0.5f, 3},
        {"0.3 s exactly", 6, 1.f, 3},     // time 0.3 reached in frame 3 despite float sums
        {"fixed step", 3, 1.f, 1},
        {"end of this frame", 4, 1.f, 0},
        {"zero seconds waits one frame", 5, 1.f, 1},
    };
    for (const Case& c : cases) {
        World w;
        Time::SetTimeScale(c.timeScale);
        auto* h = w.scene().CreateGameObject("H")->AddComponent<Host>();
        int64_t at = -1;
        h->StartRoutine(RecordFrame(&at, c.which));
        if (c.which == 4) {
            // Started between frames, the end-of-frame wait resumes at the end of the next frame.
            w.Step(0.1f);
            EXPECT_EQ(at, 1) << c.name;
            continue;
        }
        for (int i = 0; i < 10 && at < 0; ++i) w.Step(0.1f);
        EXPECT_EQ(at, c.frame) << c.name;
    }
}

TEST_F(Routines, WaitUntilAndWhileCheckEachFrame) {
    bool open = false;
    int64_t untilAt = -1, whileAt = -1;
    auto until = [](bool* flag, int64_t* at) -> Routine {
        co_await WaitUntil([flag] { return *flag; });
        *at = Time::frameCount();
    };
    auto whiles = [](bool* flag, int64_t* at) -> Routine {
        co_await WaitWhile([flag] { return !*flag; });
        *at = Time::frameCount();
    };
    host->StartRoutine(until(&open, &untilAt));
    host->StartRoutine(whiles(&open, &whileAt));
    world.RunFrames(3);
    EXPECT_EQ(untilAt, -1);
    open = true;
    world.Step();
    EXPECT_EQ(untilAt, 4);
    EXPECT_EQ(whileAt, 4);
}

TEST_F(Routines, ResumesWithinAPassFollowTheOrderOfWaiting) {
    auto named = [](std::vector<std::string>* out, std::string n, float s) -> Routine {
        co_await WaitForSeconds(s);
        out->push_back(n);
    };
    host->StartRoutine(named(&log, "first", 0.05f));
    host->StartRoutine(named(&log, "second", 0.01f));
    world.Step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

// Clock waits sleep apart from the waits checked every frame; a pass still resumes all of them
// in the order they began to wait.
TEST_F(Routines, ClockWaitsAndFrameWaitsResumeInOneOrderOfWaiting) {
    auto frame = [](std::vector<std::string>* out, std::string n) -> Routine {
        co_await WaitForFrame{};
        out->push_back(n);
    };
    auto seconds = [](std::vector<std::string>* out, std::string n, float s) -> Routine {
        co_await WaitForSeconds(s);
        out->push_back(n);
    };
    auto real = [](std::vector<std::string>* out, std::string n, float s) -> Routine {
        co_await WaitForSecondsRealtime(s);
        out->push_back(n);
    };
    bool open = false;
    auto until = [](std::vector<std::string>* out, std::string n, bool* flag) -> Routine {
        co_await WaitUntil([flag] { return *flag; });
        out->push_back(n);
    };
    host->StartRoutine(seconds(&log, "s1", 0.05f));
    host->StartRoutine(frame(&log, "f1"));
    host->StartRoutine(real(&log, "r1", 0.f));
    host->StartRoutine(until(&log, "u1", &open));
    host->StartRoutine(seconds(&log, "s2", 0.f));
    host->StartRoutine(frame(&log, "f2"));
    host->StartRoutine(seconds(&log, "later", 0.15f));
    open = true;
    world.Step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"s1", "f1", "r1", "u1", "s2", "f2"}));
    world.Step(0.1f);
    EXPECT_EQ(log.back(), "later");
}

// Waits begun in a pass, by a routine just resumed or started there, are left for the next one,
// a wait of no time included; a routine stopped while it sleeps never wakes, and the slot it
// leaves to a newcomer does not inherit its wake-up.
TEST_F(Routines, WaitsBegunInAPassAndStoppedSleepersKeepTheirFrames) {
    struct Case {
        const char* name;
        int which;  // what the routine started inside the pass waits for (RecordFrame)
        int64_t frame;
    };
    const Case cases[] = {
        {"a frame", 0, 2},
        {"no time", 5, 2},
        {"0.25 s real", 2, 4},  // from 0.1
        {"0.25 s", 1, 4},
    };
    for (const Case& c : cases) {
        World w;
        auto* h = w.scene().CreateGameObject("H")->AddComponent<Host>();
        int64_t at = -1;
        auto starter = [](Component* owner, int64_t* out, int which) -> Routine {
            co_await WaitForSeconds(0.f);
            owner->StartRoutine(RecordFrame(out, which));
        };
        h->StartRoutine(starter(h, &at, c.which));
        for (int i = 0; i < 10 && at < 0; ++i) w.Step(0.1f);
        EXPECT_EQ(at, c.frame) << c.name;
    }

    int64_t stoppedAt = -1, newcomerAt = -1;
    RoutineHandle sleeper = host->StartRoutine(RecordFrame(&stoppedAt, 1));
    host->StopRoutine(sleeper);
    host->StartRoutine(RecordFrame(&newcomerAt, 6));  // takes the freed slot; 0.3 s
    world.RunFrames(16, 1.f / 60.f);                   // 0.25 s passes: the stopped wait's time
    EXPECT_EQ(newcomerAt, -1);
    world.RunFrames(10, 1.f / 60.f);
    EXPECT_EQ(stoppedAt, -1);
    EXPECT_EQ(newcomerAt, 18);

    // Long waits stopped again and again are swept out while the live ones keep their times.
    std::vector<int64_t> liveAt(8, -1);
    for (int i = 0; i < 8; ++i) host->StartRoutine(RecordFrame(&liveAt[i], 6));
    for (int i = 0; i < 1000; ++i) {
        auto forever = [](Component*) -> Routine { co_await WaitForSeconds(1e6f); };
        RoutineHandle r = host->StartRoutine(forever(host));
        host->StopRoutine(r);
    }
    world.RunFrames(20, 1.f / 60.f);
    for (int64_t a : liveAt) EXPECT_EQ(a, 26 + 18);
    EXPECT_EQ(host->runningRoutineCount(), 0);
}

// Each owner's routines are found through a list of their own: stopping them one by one from
// its middle, head and end, then ending the owner, ends exactly those that are left.
TEST_F(Routines, EndingAnOwnerEndsOnlyItsOwnRemainingRoutines) {
    auto* other = world.scene().CreateGameObject("Other")->AddComponent<Host>();
    std::vector<RoutineHandle> mine, theirs;
    for (int i = 0; i < 6; ++i) {
        mine.push_back(host->StartRoutine(Steps(&log, "m" + std::to_string(i), 1000)));
        theirs.push_back(other->StartRoutine(Steps(&log, "t" + std::to_string(i), 1000)));
    }
    for (int i : {2, 5, 0}) host->StopRoutine(mine[i]);
    EXPECT_EQ(host->runningRoutineCount(), 3);
    mine.push_back(host->StartRoutine(Steps(&log, "m6", 1000)));  // reuses a freed slot
    host->StopAllRoutines();
    for (const RoutineHandle& h : mine) EXPECT_FALSE(h.IsRunning());
    for (const RoutineHandle& h : theirs) EXPECT_TRUE(h.IsRunning());
    EXPECT_EQ(host->runningRoutineCount(), 0);
    EXPECT_EQ(other->runningRoutineCount(), 6);
    RoutineHandle again = host->StartRoutine(Steps(&log, "again", 1000));
    world.scene().DestroyImmediate(other->gameObject());
    EXPECT_TRUE(again.IsRunning());
    EXPECT_EQ(world.engine().routines().RunningCount(), 1u);
}

TEST_F(Routines, StopRules) {
    RoutineHandle inner;
    auto waiter = [](Component* owner, RoutineHandle* innerOut, std::vector<std::string>* out) -> Routine {
        *innerOut = owner->StartRoutine(Steps(out, "inner", 5));
        co_await *innerOut;
        out->push_back("waiter.after");
    };
    RoutineHandle w = host->StartRoutine(waiter(host, &inner, &log));
    host->StopRoutine(w);
    EXPECT_FALSE(w.IsRunning());
    EXPECT_TRUE(inner.IsRunning()) << "stopping a waiter leaves what it waits for";
    host->StopRoutine(w);  // a handle to an ended routine is inert

    RoutineHandle w2 = host->StartRoutine(waiter(host, &inner, &log));
    host->StopRoutine(inner);
    EXPECT_EQ(log.back(), "waiter.after") << "a stopped routine resumes its waiter";
    EXPECT_FALSE(w2.IsRunning());
}

TEST_F(Routines, ARoutineMayStopItselfAndStartOthers) {
    auto self = [](Component* owner, RoutineHandle* me, std::vector<std::string>* out) -> Routine {
        co_await WaitForFrame{};
        owner->StartRoutine(Steps(out, "child", 0));
        owner->StopRoutine(*me);
        out->push_back("after stop");  // runs on until the next wait, then ends
        co_await WaitForFrame{};
        out->push_back("never");
    };
    RoutineHandle me;
    me = host->StartRoutine(self(host, &me, &log));
    world.RunFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"child.begin", "child.end", "after stop"}));
    EXPECT_FALSE(me.IsRunning());
}

TEST_F(Routines, OwnershipFollowsTheComponentItWasStartedOn) {
    // Started on the host (the "player"), about another object (the "enemy") that is switched off.
    GameObject* enemy = world.scene().CreateGameObject("Enemy");
    auto* enemyHost = enemy->AddComponent<Host>();
    RoutineHandle onPlayer = host->StartRoutine(Steps(&log, "p", 100));
    RoutineHandle onEnemy = enemyHost->StartRoutine(Steps(&log, "e", 100));
    enemy->SetActive(false);
    EXPECT_TRUE(onPlayer.IsRunning());
    EXPECT_FALSE(onEnemy.IsRunning()) << "leaving the active hierarchy ends the owner's routines";

    host->SetEnabled(false);
    world.Step();
    EXPECT_TRUE(onPlayer.IsRunning()) << "disabling the component alone does not stop them";
    world.scene().Destroy(host->gameObject());
    world.Step();
    EXPECT_FALSE(onPlayer.IsRunning());
}

TEST_F(Routines, AnInactiveOwnerCannotStartRoutines) {
    host->gameObject()->SetActive(false);
    RoutineHandle h = host->StartRoutine(Steps(&log, "x", 1));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(world.logs().Contains("is not active", LogLevel::Warning));
}

TEST_F(Routines, FramesAreReturnedToThePool) {
    size_t before = FramePool::Outstanding();
    for (int i = 0; i < 50; ++i) host->StartRoutine(Steps(&log, "n", 2));
    EXPECT_GT(FramePool::Outstanding(), before);
    world.RunFrames(3);
    EXPECT_EQ(FramePool::Outstanding(), before);
}

// ---- Ending an owner --------------------------------------------------------------------------

// Waits for an inner routine of the same owner; code after the co_await must never run once the
// owner ended. Started late (after a frame) its inner routine takes a slot freed meanwhile, below
// its own: the scheduler's slot history decides which of the two it meets first, so the fixture
// builds both histories.
Routine WaitsForInner(Component* owner, std::vector<std::string>* log, std::string name, bool late) {
    if (late) co_await WaitForFrame{};
    co_await owner->StartRoutine(Steps(log, name + ".inner", 1000));
    log->push_back(name + ".after");
    // What a resumed waiter would start lives on past the end of its owner.
    owner->StartRoutine(Steps(log, name + ".started", 1000));
}

bool Has(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Whether a log line shows owner code that ran after the co_await of an inner routine.
bool OwnerCodeRanOn(const std::string& line) {
    return line.rfind("other.", 0) != 0 &&
           (line.find(".after") != std::string::npos || line.find(".started") != std::string::npos);
}

Routine WaitsForOther(RoutineHandle other, std::vector<std::string>* log, std::function<int()> ownerCount) {
    co_await other;
    log->push_back("other.after (owner routines " + std::to_string(ownerCount()) + ")");
}

TEST(RoutineOwnerEnds, EveryWayOfEndingTheOwnerEndsAllItsRoutinesWithoutResumingAny) {
    struct Case {
        const char* name;
        std::function<void(World&, Mortal*)> end;
        bool deferred;  // takes effect at the end of the next frame
    };
    const Case cases[] = {
        {"DestroyImmediate", [](World& w, Mortal* m) { w.scene().DestroyImmediate(m->gameObject()); }, false},
        {"Destroy", [](World& w, Mortal* m) { w.scene().Destroy(m->gameObject()); }, true},
        {"DestroyImmediate of the component",
         [](World& w, Mortal* m) { w.scene().DestroyImmediate(static_cast<Component*>(m)); }, false},
        {"deactivating its object", [](World&, Mortal* m) { m->gameObject()->SetActive(false); }, false},
        {"deactivating an ancestor",
         [](World&, Mortal* m) { m->transform()->parent()->gameObject()->SetActive(false); }, false},
        {"StopAllRoutines", [](World&, Mortal* m) { m->StopAllRoutines(); }, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;  // outlives the world: hooks write to it at its end
        World world;
        GameObject* parent = world.scene().CreateGameObject("Parent");
        auto* owner = world.scene().CreateGameObject("Owner", parent)->AddComponent<Mortal>();
        owner->log = &log;
        auto* bystander = world.scene().CreateGameObject("Bystander")->AddComponent<Host>();
        Ref<Mortal> alive(owner);

        owner->StartRoutine(WaitsForInner(owner, &log, "early", false));
        RoutineHandle filler = bystander->StartRoutine(Steps(&log, "filler", 1000));
        owner->StartRoutine(WaitsForInner(owner, &log, "late", true));
        bystander->StopRoutine(filler);
        world.Step();
        ASSERT_EQ(owner->runningRoutineCount(), 4) << c.name;

        // A routine of another component waiting for one of the owner's.
        RoutineHandle ownersOwn = owner->StartRoutine(Steps(&log, "watched", 1000));
        bystander->StartRoutine(WaitsForOther(ownersOwn, &log, [alive] {
            return alive ? alive->runningRoutineCount() : 0;
        }));
        const size_t before = world.engine().routines().RunningCount();
        log.clear();

        c.end(world, owner);
        if (c.deferred) world.Step();

        for (const std::string& line : log) EXPECT_FALSE(OwnerCodeRanOn(line)) << c.name << ": " << line;
        // The bystander's waiter resumed within the same call, once all of the owner's had ended.
        EXPECT_TRUE(Has(log, "other.after (owner routines 0)")) << c.name;
        EXPECT_FALSE(ownersOwn.IsRunning()) << c.name;
        if (alive) {
            EXPECT_EQ(alive->runningRoutineCount(), 0) << c.name;
        }
        EXPECT_EQ(world.engine().routines().RunningCount(), before - 6) << c.name;

        world.RunFrames(3);
        for (const std::string& line : log) EXPECT_FALSE(OwnerCodeRanOn(line)) << c.name << ": " << line;
    }
}

Routine WaitsFor(RoutineHandle other, std::vector<std::string>* log, std::string name) {
    co_await other;
    log->push_back(name + ".after");
}

// Components of one dying hierarchy wait for each other's routines: an object's component for
// its sibling's, a parent's for its child's, a child's for its parent's. None may run on.
TEST(RoutineOwnerEnds, EndingAHierarchyResumesNoWaiterInsideIt) {
    struct Case {
        const char* name;
        std::function<void(World&, GameObject*)> end;
        bool deferred;
    };
    const Case cases[] = {
        {"DestroyImmediate", [](World& w, GameObject* o) { w.scene().DestroyImmediate(o); }, false},
        {"Destroy", [](World& w, GameObject* o) { w.scene().Destroy(o); }, true},
        {"deactivating the object", [](World&, GameObject* o) { o->SetActive(false); }, false},
        {"deactivating its parent", [](World&, GameObject* o) { o->transform()->parent()->gameObject()->SetActive(false); },
         false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        World world;
        GameObject* parent = world.scene().CreateGameObject("Parent");
        GameObject* object = world.scene().CreateGameObject("Object", parent);
        auto* a = object->AddComponent<Mortal>();
        auto* b = object->AddComponent<Mortal>();
        auto* child = world.scene().CreateGameObject("Child", object)->AddComponent<Mortal>();
        auto* bystander = world.scene().CreateGameObject("Bystander")->AddComponent<Host>();
        for (Mortal* m : {a, b, child}) m->log = &log;
        Ref<Mortal> refs[] = {Ref<Mortal>(a), Ref<Mortal>(b), Ref<Mortal>(child)};

        RoutineHandle ofA = a->StartRoutine(Steps(&log, "a", 1000));
        RoutineHandle ofB = b->StartRoutine(Steps(&log, "b", 1000));
        RoutineHandle ofChild = child->StartRoutine(Steps(&log, "child", 1000));
        b->StartRoutine(WaitsFor(ofA, &log, "sibling"));
        a->StartRoutine(WaitsFor(ofChild, &log, "parent"));
        child->StartRoutine(WaitsFor(ofB, &log, "child"));
        bystander->StartRoutine(WaitsForOther(ofChild, &log, [refs] {
            int n = 0;
            for (const Ref<Mortal>& r : refs) n += r ? r->runningRoutineCount() : 0;
            return n;
        }));
        log.clear();

        c.end(world, object);
        if (c.deferred) world.Step();

        for (const char* inside : {"sibling.after", "parent.after", "child.after"})
            EXPECT_FALSE(Has(log, inside)) << c.name << ": " << inside;
        EXPECT_TRUE(Has(log, "other.after (owner routines 0)")) << c.name;
        EXPECT_EQ(world.engine().routines().RunningCount(), 0u) << c.name;
    }
}

TEST(RoutineOwnerEnds, ARoutineThatEndsItsOwnOwnerRunsNoFurtherThanItsNextAwait) {
    struct Case {
        const char* name;
        std::function<void(World&, Mortal*)> end;
    };
    const Case cases[] = {
        {"DestroyImmediate", [](World& w, Mortal* m) { w.scene().DestroyImmediate(m->gameObject()); }},
        {"deactivation", [](World&, Mortal* m) { m->gameObject()->SetActive(false); }},
        {"StopAllRoutines", [](World&, Mortal* m) { m->StopAllRoutines(); }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;  // outlives the world: hooks write to it at its end
        World world;
        auto* owner = world.scene().CreateGameObject("Owner")->AddComponent<Mortal>();
        owner->log = &log;
        Ref<Mortal> alive(owner);
        auto body = [](World* w, Mortal* m, std::vector<std::string>* out,
                       const std::function<void(World&, Mortal*)>* end, Ref<Mortal> self) -> Routine {
            co_await WaitForFrame{};
            RoutineHandle done = m->StartRoutine(Steps(out, "quick", 0));
            (*end)(*w, m);
            out->push_back("counted " + std::to_string(self ? self->runningRoutineCount() : 0));
            // Awaiting a routine that already ended would go straight on; a stopped routine
            // must end here instead.
            co_await done;
            out->push_back("ran on");
        };
        owner->StartRoutine(body(&world, owner, &log, &c.end, alive));
        world.RunFrames(3);
        EXPECT_FALSE(Has(log, "ran on")) << c.name;
        EXPECT_TRUE(Has(log, "counted 0")) << c.name;
        EXPECT_EQ(world.engine().routines().RunningCount(), 0u) << c.name;
    }
}

}  // namespace
