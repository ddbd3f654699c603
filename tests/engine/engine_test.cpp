#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace {

std::vector<std::string>* g_events = nullptr;

struct Recorder : vx::Component {
    std::string tag;
    int updates = 0;
    explicit Recorder(std::string t) : tag(std::move(t)) {}
    void Awake() override { g_events->push_back("awake " + tag); }
    void Start() override { g_events->push_back("start " + tag); }
    void Update() override {
        ++updates;
        g_events->push_back("update " + tag);
    }
};

struct Listener : vx::Component {
    void Awake() override {
        engine().OnScreenLoaded(this,
                                [](const std::string& s) { g_events->push_back("loaded " + s); });
    }
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;
};

TEST_F(EngineTest, LifecycleRunsCreatedThenScreenLoadedThenFirstActiveThenPerFrame) {
    vx::Engine::RegisterScreen("LifeA", [](vx::Engine& e) {
        auto& root = e.Create("root");
        root.Add<Listener>();
        root.Add<Recorder>("a");
        e.Create("child", &root).Add<Recorder>("b");
    });
    vx::Headless h;
    h.engine().LoadScreen("LifeA");
    EXPECT_EQ(events, (std::vector<std::string>{"awake a", "awake b", "loaded LifeA"}));
    events.clear();
    h.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"start a", "start b", "update a", "update b"}));
    EXPECT_EQ(h.engine().activeScreen(), "LifeA");
}

TEST_F(EngineTest, HiddenObjectGetsNoCallsAndStartsWhenShown) {
    vx::Headless h;
    auto& parent = h.engine().Create("parent");
    Recorder* r = nullptr;
    h.engine().Build([&] { r = &h.engine().Create("child", &parent).Add<Recorder>("c"); });
    parent.SetActive(false);
    events.clear();
    h.StepFrames(3);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(r->object().activeInHierarchy());
    parent.SetActive(true);
    h.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"start c", "update c"}));
    r->object().SetActive(false);
    h.Step();
    EXPECT_EQ(r->updates, 1);
}

struct Sequencer : vx::Component {
    std::vector<std::pair<std::string, long long>> log;
    vx::Sequence Run(float seconds, std::string tag) {
        log.push_back({tag + " begin", engine().frame()});
        co_await vx::Wait(seconds);
        log.push_back({tag + " after", engine().frame()});
        co_await vx::Wait(0);
        log.push_back({tag + " end", engine().frame()});
    }
};

TEST_F(EngineTest, SequenceRunsToFirstWaitInsideTheCallerAndResumesOnTheRightFrame) {
    vx::Headless h(1.0f / 60.0f);
    auto& s = h.engine().Create("s").Add<Sequencer>();
    h.Step();  // frame 1
    s.StartSequence(s.Run(1.0f, "one"));
    s.StartSequence(s.Run(0.5f, "half"));
    ASSERT_EQ(s.log.size(), 2u);
    EXPECT_EQ(s.log[0], (std::pair<std::string, long long>{"one begin", 1}));
    h.StepFrames(60);  // frames 2..61
    // A 1.0 s wait started in frame 1 ends in frame 61; a wait of 0 resumes in the next frame.
    const std::vector<std::pair<std::string, long long>> expected{{"one begin", 1},
                                                                  {"half begin", 1},
                                                                  {"half after", 31},
                                                                  {"half end", 32},
                                                                  {"one after", 61}};
    EXPECT_EQ(s.log, expected);
    h.Step();
    EXPECT_EQ(s.log.back(), (std::pair<std::string, long long>{"one end", 62}));
}

TEST_F(EngineTest, SequenceEndsWithItsComponent) {
    vx::Headless h;
    auto& o = h.engine().Create("s");
    auto& s = o.Add<Sequencer>();
    s.StartSequence(s.Run(0.5f, "x"));
    h.StepFrames(5);
    h.engine().Remove(&o);
    h.StepSeconds(2.0);  // the freed component's sequence never resumes (sanitizers watch)
    EXPECT_EQ(h.engine().Find("s"), nullptr);
}

struct Canceller : vx::Component {
    vx::Ref<vx::Object> victim;
    vx::Sequence Kill() {
        co_await vx::Wait(0.1f);
        victim->engine().Remove(victim.get());
    }
};

TEST_F(EngineTest, SequenceRemovingAnotherDueInTheSameFrameSkipsIt) {
    vx::Headless h;
    auto& killer = h.engine().Create("k").Add<Canceller>();
    auto& o = h.engine().Create("v");
    auto& victim = o.Add<Sequencer>();
    killer.victim = &o;
    killer.StartSequence(killer.Kill());
    victim.StartSequence(victim.Run(0.1f, "v"));
    h.StepSeconds(1.0);
    EXPECT_EQ(killer.victim, nullptr);
}

TEST_F(EngineTest, PersistentObjectsSurviveAScreenLoad) {
    vx::Engine::RegisterScreen("PersA", [](vx::Engine& e) {
        auto& keep = e.Create("keep");
        keep.Add<Recorder>("keep");
        e.MakePersistent(&keep);
        e.Create("gone").Add<Recorder>("gone");
    });
    vx::Engine::RegisterScreen("PersB", [](vx::Engine& e) { e.Create("new"); });
    vx::Headless h;
    h.engine().LoadScreen("PersA");
    vx::Ref<vx::Object> gone = h.engine().Find("gone");
    h.Step();
    h.engine().LoadScreen("PersB");
    EXPECT_NE(gone, nullptr);  // loading waits for the end of the frame
    h.Step();
    EXPECT_EQ(gone, nullptr);
    ASSERT_NE(h.engine().Find("keep"), nullptr);
    EXPECT_NE(h.engine().Find("new"), nullptr);
    EXPECT_EQ(h.engine().activeScreen(), "PersB");
    events.clear();
    h.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"update keep"}));
}

TEST_F(EngineTest, RemovalAfterADelayHappensOnTheFirstFrameItIsDue) {
    vx::Headless h(0.25f);
    auto& o = h.engine().Create("fx");
    vx::Ref<vx::Object> ref = &o;
    h.engine().Remove(&o, 1.0f);
    h.StepFrames(3);
    EXPECT_NE(ref, nullptr);
    h.Step();
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(h.engine().roots().size(), 0u);
}

TEST_F(EngineTest, RemovedObjectIsHiddenAtOnceAndReadsAsNone) {
    vx::Headless h;
    auto& parent = h.engine().Create("p");
    auto& child = h.engine().Create("c", &parent);
    auto& rec = child.Add<Recorder>("c");
    vx::Ref<Recorder> ref = &rec;
    h.Step();
    h.engine().Remove(&parent);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(h.engine().Find("c"), nullptr);
}

TEST_F(EngineTest, TemplatesCopyUnderAParentOrAtAWorldPosition) {
    vx::Headless h;
    vx::Template t = [](vx::Engine& e, vx::Object* parent) -> vx::Object& {
        auto& o = e.Create("piece", parent);
        o.Add<Recorder>("piece");
        e.Create("face", &o);
        return o;
    };
    auto& board = h.engine().Create("board");
    board.localPosition = {100, 50, 0};
    auto& a = h.engine().Copy(t, &board);
    EXPECT_EQ(a.parent(), &board);
    EXPECT_EQ(a.position(), (vx::Vec3{100, 50, 0}));
    auto& b = h.engine().CopyAt(t, {10, 20, 0}, &board);
    EXPECT_EQ(b.position(), (vx::Vec3{10, 20, 0}));
    EXPECT_EQ(b.localPosition, (vx::Vec3{-90, -30, 0}));
    EXPECT_NE(b.Find("face"), nullptr);
}

TEST(Glide, NeverOvershootsAndAFrameTimeOfZeroDoesNotMove) {
    struct Case {
        vx::Vec3 from, to;
        float step;
        vx::Vec3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 4, {4, 0, 0}},  {{0, 0, 0}, {10, 0, 0}, 10, {10, 0, 0}},
        {{9, 0, 0}, {10, 0, 0}, 4, {10, 0, 0}}, {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
        {{5, 5, 0}, {10, 0, 0}, 0, {5, 5, 0}},  {{10, 0, 0}, {10, 0, 0}, 0, {10, 0, 0}},
    };
    for (const auto& c : cases) {
        const vx::Vec3 r = vx::MoveTowards(c.from, c.to, c.step);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f);
    }
    vx::Vec3 p{0, 0, 0};
    for (int i = 0; i < 100; ++i) {
        p = vx::MoveTowards(p, {7.3f, 0, 0}, 0.4f);
        ASSERT_LE(p.x, 7.3f);
    }
    EXPECT_EQ(p.x, 7.3f);
}

TEST(Camera, WorldAndScreenPositionsRoundTripAndKeepTheCanvasUndistorted) {
    vx::Camera cam;
    cam.screenSize = {2160, 1920};  // a landscape window: the canvas fits its height
    EXPECT_FLOAT_EQ(cam.PixelsPerUnit(), 1.0f);
    const vx::Vec2 s = cam.WorldToScreen({-305, -71, 0});
    EXPECT_FLOAT_EQ(s.x, 1080 - 305);
    EXPECT_FLOAT_EQ(s.y, 960 + 71);
    const vx::Vec3 w = cam.ScreenToWorld(s);
    EXPECT_FLOAT_EQ(w.x, -305);
    EXPECT_FLOAT_EQ(w.y, -71);
    EXPECT_FLOAT_EQ(cam.VisibleHalfSize().x, 1080);
}

}  // namespace
