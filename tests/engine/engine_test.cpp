/*
 * Runs the engine on the headless platform and checks which component calls come in which frame,
 * in what order. Probe components write down or count the calls they get; a test builds a tree,
 * steps frames by hand and compares the record with the expected one. Tests of the EngineTest
 * fixture share one event list through a global pointer, the others read counters kept in the
 * components themselves. Time moves only with the Step calls, so waits, delays and frame numbers
 * can be worked out exactly. The later parts cover removal, templates, motion answers, the camera,
 * separate engine clocks and components that throw.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/log.h"
#include "platform/headless/headless.h"

namespace {

// Points at the event list of the running EngineTest. It is null outside that fixture and the
// probes write through it unchecked, so Recorder and Listener can be used only in
// TEST_F(EngineTest, ...).
std::vector<std::string>* g_events = nullptr;

// Writes one event per lifecycle call. The counter is kept apart from the events, so a test can
// clear the list and still know how many Updates there were.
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
        // Passes itself as the owner of the handler. The handler captures nothing and writes
        // through the global list.
        engine().OnScreenLoaded(this,
                                [](const std::string& s) { g_events->push_back("loaded " + s); });
    }
};

// Each test gets a fresh list. A Headless is a local of the test body, so its components are gone
// before TearDown sets the pointer back to null.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;
};

TEST_F(EngineTest, LifecycleRunsCreatedThenScreenLoadedThenFirstActiveThenPerFrame) {
    // Registering takes no engine, so the builder can be known before the Headless is made. The
    // load by name then runs it.
    vx::Engine::RegisterScreen("LifeA", [](vx::Engine& e) {
        auto& root = e.Create("root");
        root.Add<Listener>();
        root.Add<Recorder>("a");
        e.Create("child", &root).Add<Recorder>("b");
    });
    vx::Headless h;
    // This first load is complete when the call returns: the events are checked before any Step. A
    // load made later, as in PersistentObjectsSurviveAScreenLoad, waits for the end of a frame.
    h.engine().LoadScreen("LifeA");
    // The listener was added before both recorders, yet its event comes last: the whole tree has
    // had its Awake before the screen counts as loaded.
    EXPECT_EQ(events, (std::vector<std::string>{"awake a", "awake b", "loaded LifeA"}));
    events.clear();
    h.Step();
    // Every due Start runs before the first Update of the frame; it is not start a, update a,
    // start b, update b.
    EXPECT_EQ(events, (std::vector<std::string>{"start a", "start b", "update a", "update b"}));
    EXPECT_EQ(h.engine().activeScreen(), "LifeA");
}

TEST_F(EngineTest, HiddenObjectGetsNoCallsAndStartsWhenShown) {
    vx::Headless h;
    auto& parent = h.engine().Create("parent");
    Recorder* r = nullptr;
    h.engine().Build([&] { r = &h.engine().Create("child", &parent).Add<Recorder>("c"); });
    // Hides the parent before the first frame, so the child's Start is still due when the three
    // silent frames run.
    parent.SetActive(false);
    events.clear();
    h.StepFrames(3);
    EXPECT_TRUE(events.empty());
    // The child's own active flag was never touched; the hidden parent alone makes it inactive.
    EXPECT_FALSE(r->object().activeInHierarchy());
    parent.SetActive(true);
    h.Step();
    // The overdue Start and the first Update come in the same frame, the one after the parent is
    // shown.
    EXPECT_EQ(events, (std::vector<std::string>{"start c", "update c"}));
    r->object().SetActive(false);
    h.Step();
    // Still the one Update from the frame before: hiding the object itself stops the calls as
    // hiding its parent does.
    EXPECT_EQ(r->updates, 1);
}

// Hides or removes another object in its Update.
struct Hider : vx::Component {
    // Must be set before the first Update. It is a plain pointer and is not cleared by the
    // removal, so with remove set the component is good for one frame only, which is what the case
    // below runs.
    vx::Object* target = nullptr;
    bool remove = false;
    void Update() override {
        if (remove)
            engine().Remove(target);
        else
            target->SetActive(false);
    }
};

// The engine keeps what it collected from the tree (the components to update, the pending
// Start calls) while the tree stays the same: every kind of change must reach the next frame.
TEST_F(EngineTest, EveryChangeOfTheTreeReachesTheNextFramesCalls) {
    struct Case {
        const char* change;
        // A plain function pointer: the lambdas cannot capture, so whatever a change needs comes
        // in as an argument.
        void (*apply)(vx::Engine& e, vx::Object& a, vx::Object& b, vx::Object& hidden);
        // The events from the change and the one frame after it. An Awake is written during apply
        // itself, so it stands ahead of what the frame adds.
        std::vector<std::string> next;
    };
    // Without a change the frame would give "update a", "update b"; h stays silent under its
    // hidden parent with its Start still due. Each row differs from that in what its change
    // causes.
    const Case cases[] = {
        {"a moved behind b",
         [](vx::Engine&, vx::Object& a, vx::Object&, vx::Object&) { a.SetAsLastSibling(); },
         {"update b", "update a"}},
        {"a moved under a hidden parent",
         [](vx::Engine&, vx::Object& a, vx::Object&, vx::Object& hidden) { a.SetParent(&hidden); },
         {"update b"}},
        {"a hidden",
         [](vx::Engine&, vx::Object& a, vx::Object&, vx::Object&) { a.SetActive(false); },
         {"update b"}},
        {"a removed",
         [](vx::Engine& e, vx::Object& a, vx::Object&, vx::Object&) { e.Remove(&a); },
         {"update b"}},
        {"a component added to a",
         [](vx::Engine&, vx::Object& a, vx::Object&, vx::Object&) { a.Add<Recorder>("c"); },
         {"awake c", "start c", "update a", "update c", "update b"}},
        {"a new object",
         [](vx::Engine& e, vx::Object&, vx::Object&, vx::Object&) {
             // The new root comes behind a, b and hidden, so d is updated last.
             e.Create("d").Add<Recorder>("d");
         },
         {"awake d", "start d", "update a", "update b", "update d"}},
        {"the hidden parent shown",
         [](vx::Engine&, vx::Object&, vx::Object&, vx::Object& hidden) { hidden.SetActive(true); },
         {"start h", "update a", "update b", "update h"}},
        {"a hides b in its Update",
         [](vx::Engine&, vx::Object& a, vx::Object& b, vx::Object&) { a.Add<Hider>().target = &b; },
         {"update a"}},
        {"a removes b in its Update",
         [](vx::Engine&, vx::Object& a, vx::Object& b, vx::Object&) {
             // The hider sits on a, which is updated before b. The call to b was already due in
             // this frame and has to be dropped halfway through it, not from the next frame on.
             auto& hider = a.Add<Hider>();
             hider.target = &b;
             hider.remove = true;
         },
         {"update a"}},
    };
    for (const Case& c : cases) {
        // A new engine per case, so no change carries over into the next row.
        vx::Headless h;
        vx::Engine& e = h.engine();
        auto& a = e.Create("a");
        auto& b = e.Create("b");
        auto& hidden = e.Create("hidden");
        e.Build([&] {
            a.Add<Recorder>("a");
            b.Add<Recorder>("b");
            e.Create("h", &hidden).Add<Recorder>("h");
        });
        hidden.SetActive(false);
        // The first frame runs the Starts of a and b; the second finds the tree unchanged, so what
        // the engine keeps between frames is in use when apply changes the tree.
        h.StepFrames(2);
        events.clear();
        c.apply(e, a, b, hidden);
        h.Step();
        EXPECT_EQ(events, c.next) << c.change;
    }
}

struct Sequencer : vx::Component {
    std::vector<std::pair<std::string, long long>> log;
    // The tag is taken by value because a coroutine keeps its parameters in its own frame: a
    // reference to the caller's temporary string would dangle after the first wait.
    vx::Sequence Run(float seconds, std::string tag) {
        log.push_back({tag + " begin", engine().frame()});
        co_await vx::Wait(seconds);
        log.push_back({tag + " after", engine().frame()});
        // A wait of zero still gives up the rest of this frame, so "end" is logged one frame after
        // "after".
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
    // Both "begin" entries are there without another Step: StartSequence itself runs the body as
    // far as its first wait.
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
    // Frame 62: the wait of 0 that "one" began in frame 61 is over.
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
    // Two seconds go well past the 0.5 s wait. The references o and s dangle from here on, so the
    // last check asks the engine by name.
    h.StepSeconds(2.0);  // the freed component's sequence never resumes (sanitizers watch)
    EXPECT_EQ(h.engine().Find("s"), nullptr);
}

struct Canceller : vx::Component {
    // Reads as null once the object is removed, which is how the test sees that Kill did its work.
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
    // Both sequences wait 0.1 s from the same moment, so they fall due in the same frame. Run
    // writes to its component's log when it resumes, which would touch a removed component if it
    // were not skipped.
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
    // Kept as a Ref because the object is about to be freed: the Ref turns null then, where a
    // plain pointer would dangle.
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
    // Only an Update: the kept object is not woken or started a second time by the new screen, and
    // "new" has no component to report.
    EXPECT_EQ(events, (std::vector<std::string>{"update keep"}));
}

TEST_F(EngineTest, RemovalAfterADelayHappensOnTheFirstFrameItIsDue) {
    vx::Headless h(0.25f);
    auto& o = h.engine().Create("fx");
    vx::Ref<vx::Object> ref = &o;
    h.engine().Remove(&o, 1.0f);
    // Three frames of 0.25 s make 0.75 s, short of the delay; the fourth reaches 1.0 s and the
    // object goes in that very frame.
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
    // No Step has run since Remove. Removing the parent is enough for the child's component to
    // read as none and for the child not to be found.
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(h.engine().Find("c"), nullptr);
}

// What a frame removes is freed at its end, wherever it lies: each case removes in a frame (a
// sequence's step) and then counts what is left in the tree.
struct Quitador : vx::Component {
    // Has to be set before the wait ends, since calling an empty std::function throws. It runs
    // from a sequence's step, so what it removes is removed in the middle of a frame.
    std::function<void()> quitar;
    void Start() override { StartSequence(Paso()); }
    vx::Sequence Paso() {
        co_await vx::Wait(0.1f);
        quitar();
    }
};

// Counts the object itself and everything below it, hidden or not. The untouched tree r > a > a1,
// r > b gives 4, a lone leaf 1.
int Contar(const vx::Object& o) {
    int n = 1;
    for (const auto& c : o.children()) n += Contar(*c);
    return n;
}

TEST(EngineRemoval, WhatAFrameRemovesIsFreedAtItsEndWhereverItLies) {
    struct Case {
        const char* what;
        std::function<void(vx::Engine&, vx::Object& a, vx::Object& b)> quitar;
        int left;  // objects left under the root "r" (itself included)
    };
    // The tree: r > a > a1, r > b.
    const Case cases[] = {
        {"a leaf", [](vx::Engine& e, vx::Object& a, vx::Object&) { e.Remove(a.Find("a1")); }, 3},
        {"a branch", [](vx::Engine& e, vx::Object& a, vx::Object&) { e.Remove(&a); }, 2},
        {"a branch after a delay",
         [](vx::Engine& e, vx::Object& a, vx::Object&) { e.Remove(&a, 0.05f); }, 2},
        {"a leaf, then its branch",
         [](vx::Engine& e, vx::Object& a, vx::Object&) {
             // The leaf is now to go both on its own account and as part of its branch, and must
             // be freed just once. Left are r and b.
             e.Remove(a.Find("a1"));
             e.Remove(&a);
         },
         2},
        {"a leaf moved elsewhere once removed",
         [](vx::Engine& e, vx::Object& a, vx::Object& b) {
             // The pointer stays usable after Remove because the object is freed only at the end
             // of the frame. By then it hangs under b and has to be found there, leaving r, a and
             // b.
             vx::Object* a1 = a.Find("a1");
             e.Remove(a1);
             a1->SetParent(&b);
         },
         3},
        {"something under a removed branch, made after it",
         [](vx::Engine& e, vx::Object& a, vx::Object&) {
             e.Remove(&a);
             // Made under a parent that is already removed, c is never removed itself: it goes
             // with a, and so does c1, although c1 has a removal of its own.
             vx::Object& c = e.Create("c", &a);
             e.Remove(&e.Create("c1", &c));
         },
         2},
    };
    for (const Case& c : cases) {
        vx::Headless h;
        vx::Engine& e = h.engine();
        vx::Object& r = e.Create("r");
        vx::Object& a = e.Create("a", &r);
        e.Create("a1", &a);
        vx::Object& b = e.Create("b", &r);
        // The remover lives in a second root, so it outlasts everything it removes under r. The
        // lambda refers to locals of this loop pass, which outlive the frames stepped below.
        e.Create("otro").Add<Quitador>().quitar = [&] { c.quitar(e, a, b); };
        // Long enough for the 0.1 s wait and for the delayed case, whose 0.05 s start only then
        // and end at about 0.15 s.
        h.StepSeconds(0.2);
        EXPECT_EQ(Contar(r), c.left) << c.what;
        // The roots are still r and "otro": nothing removed or moved below r has turned up as a
        // root.
        EXPECT_EQ(e.roots().size(), 2u) << c.what;
    }
    // A whole root too.
    vx::Headless h;
    vx::Engine& e = h.engine();
    vx::Object& r = e.Create("r");
    e.Create("a", &r);
    // A root hangs in no parent's list of children, so its removal has to take it out of the
    // engine's own list of roots.
    e.Create("otro").Add<Quitador>().quitar = [&] { e.Remove(&r); };
    h.StepSeconds(0.2);
    ASSERT_EQ(e.roots().size(), 1u);
    EXPECT_EQ(e.roots()[0]->name(), "otro");
}

TEST_F(EngineTest, TemplatesCopyUnderAParentOrAtAWorldPosition) {
    vx::Headless h;
    // A template builds its objects under the parent it is given and returns the topmost one, the
    // object that Copy and CopyAt hand back.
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
    // The position is a world one even though there is a parent: the board stands at (100, 50), so
    // the local position becomes (10 - 100, 20 - 50) = (-90, -30).
    auto& b = h.engine().CopyAt(t, {10, 20, 0}, &board);
    EXPECT_EQ(b.position(), (vx::Vec3{10, 20, 0}));
    EXPECT_EQ(b.localPosition, (vx::Vec3{-90, -30, 0}));
    EXPECT_NE(b.Find("face"), nullptr);
}

// A component that says what its next Update does, and counts the Updates it gets.
struct Teller : vx::Component {
    vx::Motion says = vx::Motion::Still;
    bool moving = false;  // the window loop's question, which implies motion too
    bool fails = false;
    int updates = 0;
    void Update() override {
        ++updates;
        if (fails) throw std::runtime_error("broken");
    }
    // Gives the answer set by the test, whatever Update really does, so answers can be changed
    // between frames without running one.
    vx::Motion NextUpdate() const override { return says; }
    bool Moving() const override { return moving; }
};
// A component with the default Update: it leaves the Update calls and answers nothing.
struct Quiet : vx::Component {};

// The rows fix a ranking of the answers: Moving outweighs Unknown, Unknown outweighs Alone, and
// Alone outweighs Still.
TEST(UpdatesMotion, IsWhatTheShownUpdatesSayTogether) {
    using M = vx::Motion;
    struct Case {
        const char* what;
        M first, second;
        // secondMoving is the answer of Moving(), which makes the result Moving even when
        // NextUpdate says Still. secondHidden drops both answers of that component.
        bool secondMoving, secondHidden;
        M expected;
    };
    const Case cases[] = {
        {"both still", M::Still, M::Still, false, false, M::Still},
        {"one moves", M::Still, M::Moving, false, false, M::Moving},
        {"one does not say", M::Still, M::Unknown, false, false, M::Unknown},
        {"a move outweighs a silence", M::Unknown, M::Moving, false, false, M::Moving},
        {"a fade the drawing does not show", M::Still, M::Still, true, false, M::Moving},
        {"a hidden mover is left out", M::Still, M::Moving, true, true, M::Still},
        {"a hidden silence is left out", M::Still, M::Unknown, false, true, M::Still},
        {"one moves alone", M::Still, M::Alone, false, false, M::Alone},
        {"a silence outweighs moving alone", M::Unknown, M::Alone, false, false, M::Unknown},
        {"a move outweighs moving alone", M::Alone, M::Moving, false, false, M::Moving},
    };
    for (const Case& c : cases) {
        vx::Headless h;
        vx::Engine& e = h.engine();
        auto& first = e.Create("first").Add<Teller>();
        // Present in every case: if a component with the default Update counted as one that does
        // not say, the "both still" row would give Unknown.
        e.Create("quiet").Add<Quiet>();
        vx::Object& other = e.Create("second");
        auto& second = other.Add<Teller>();
        // Both components must have started before they are asked, so the frame comes first. The
        // answers are set after it and read without another Step.
        h.Step();
        first.says = c.first;
        second.says = c.second;
        second.moving = c.secondMoving;
        other.SetActive(!c.secondHidden);
        EXPECT_EQ(e.UpdatesMotion(), c.expected) << c.what;
    }
}

TEST(UpdatesMotion, AComponentNotYetStartedOrStoppedIsNotAsked) {
    vx::Headless h;
    vx::Engine& e = h.engine();
    vx::Object& later = e.Create("later");
    later.SetActive(false);
    // Says Moving from the outset, so the Still below can only come from the component not having
    // started.
    later.Add<Teller>().says = vx::Motion::Moving;
    h.Step();
    EXPECT_EQ(e.UpdatesMotion(), vx::Motion::Still);
    later.SetActive(true);  // shown: its Start is due, which the engine's Busy tells
    EXPECT_TRUE(e.Busy());
    h.Step();
    EXPECT_EQ(e.UpdatesMotion(), vx::Motion::Moving);
    later.Get<Teller>()->fails = true;
    vx::Log::Capture log;
    h.Step();  // its Update throws: the component is stopped and gets no more calls
    // It still says Moving, but a stopped component is no longer asked.
    EXPECT_EQ(e.UpdatesMotion(), vx::Motion::Still);
}

TEST(Glide, NeverOvershootsAndAFrameTimeOfZeroDoesNotMove) {
    struct Case {
        vx::Vec3 from, to;
        float step;
        vx::Vec3 expected;
    };
    // A step that covers the distance lands on the target. From (0, 0) to (3, 4) the distance is
    // 5, so a step of 2.5 goes half way, to (1.5, 2). The last row has no distance at all: a
    // division by it would give NaN and fail the comparison.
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
    // Compared exactly: 7.3 / 0.4 is 18.25, so the 19th step is cut short and must return the
    // target itself, and the remaining steps must stay on it.
    EXPECT_EQ(p.x, 7.3f);
}

TEST(Camera, WorldAndScreenPositionsRoundTripAndKeepTheCanvasUndistorted) {
    vx::Camera cam;
    cam.screenSize = {2160, 1920};  // a landscape window: the canvas fits its height
    EXPECT_FLOAT_EQ(cam.PixelsPerUnit(), 1.0f);
    // The world's origin is the middle of the window, (1080, 960), and y grows upwards in the
    // world but downwards on the screen: (-305, -71) lands on (775, 1031).
    const vx::Vec2 s = cam.WorldToScreen({-305, -71, 0});
    EXPECT_FLOAT_EQ(s.x, 1080 - 305);
    EXPECT_FLOAT_EQ(s.y, 960 + 71);
    const vx::Vec3 w = cam.ScreenToWorld(s);
    EXPECT_FLOAT_EQ(w.x, -305);
    EXPECT_FLOAT_EQ(w.y, -71);
    // Half of the window's 2160 pixels at one pixel per unit: the window shows more to the sides
    // than the canvas holds.
    EXPECT_FLOAT_EQ(cam.VisibleHalfSize().x, 1080);
}

}  // namespace

// ---------------------------------------------------------------- clocks and failures

namespace {

struct Timer : vx::Component {
    std::vector<double> woke;
    std::vector<float> steps;
    vx::Sequence After(float seconds) {
        co_await vx::Wait(seconds);
        woke.push_back(engine().time());
    }
    vx::Sequence TwoFrames() {
        // The wait yields the length of the frame that ends it, so the list shows which engine's
        // frames resumed the sequence.
        steps.push_back(co_await vx::NextFrame());
        steps.push_back(co_await vx::NextFrame());
    }
};

}  // namespace

// A sequence keeps the time of the engine it was started in, whatever other engine is made or
// stepped meanwhile.
TEST(SequenceClock, EachEngineKeepsItsOwnTime) {
    vx::Headless a;
    a.Step(10.0f);
    Timer& ta = a.engine().Create("ta").Add<Timer>();
    vx::Headless b;  // a newer engine: it must not reset the clock of the first one
    b.Step(0.25f);
    Timer& tb = b.engine().Create("tb").Add<Timer>();
    // Started at 10.0 on the clock of a, so it is due at 11.0: not after the first half second,
    // but after the second. These times are exact in binary and can be compared with ==.
    ta.StartSequence(ta.After(1.0f));
    tb.StartSequence(tb.TwoFrames());
    a.Step(0.5f);
    EXPECT_TRUE(ta.woke.empty());
    a.Step(0.5f);
    EXPECT_EQ(ta.woke, std::vector<double>{11.0});
    b.Step(0.125f);
    // A long frame of the other engine between two frames of b: it must neither resume the
    // sequence of b nor show up among its steps.
    a.Step(3.0f);
    b.Step(0.5f);
    EXPECT_EQ(tb.steps, (std::vector<float>{0.125f, 0.5f}));
}

namespace {

// Where a component fails.
enum class Falla { Awake, Start, Update, PrimerTramo, TrasEspera };

struct Fallador : vx::Component {
    Falla donde;
    int updates = 0;
    int tramos = 0;
    explicit Fallador(Falla f) : donde(f) {}
    // The text of the exception has to appear in the log line, which the test checks word for
    // word.
    static void Fallar() { throw std::out_of_range("column 9 is not on the board"); }
    void Awake() override {
        if (donde == Falla::Awake) Fallar();
    }
    // Latido is started before Tramo, so an endless sequence is already running when a sequence
    // fails. When Awake or Start itself throws, it is never started.
    void Start() override {
        if (donde == Falla::Start) Fallar();
        // A second sequence that would go on for ever: it ends with the stop.
        StartSequence(Latido());
        // Without a wait Tramo throws while this call is still running, inside Start. The failure
        // is nevertheless reported as that of a sequence, not of Start.
        if (donde == Falla::PrimerTramo) StartSequence(Tramo(false));
        if (donde == Falla::TrasEspera) StartSequence(Tramo(true));
    }
    void Update() override {
        ++updates;
        // Fails in the third Update, so the component has been running normally for two frames
        // before it is stopped.
        if (donde == Falla::Update && updates == 3) Fallar();
    }
    vx::Sequence Tramo(bool esperar) {
        if (esperar) co_await vx::Wait(0.1f);
        Fallar();
    }
    vx::Sequence Latido() {
        for (;;) {
            // Without this wait the loop would never hand control back. With it tramos grows by
            // one per frame, and standing still proves that the sequence has ended.
            co_await vx::Wait(0);
            ++tramos;
        }
    }
};

struct Contador : vx::Component {
    int updates = 0;
    void Update() override { ++updates; }
};

}  // namespace

// What the game's own code throws ends at the frame: one error line, the failing component
// stopped, its sequences ended, and the rest of the game still running.
TEST(FrameBoundary, AFailureStopsOnlyItsComponentWithOneLogLine) {
    struct Caso {
        Falla donde;
        const char* fase;
    };
    for (const Caso& caso :
         {Caso{Falla::Awake, "Awake"}, Caso{Falla::Start, "Start"}, Caso{Falla::Update, "Update"},
          Caso{Falla::PrimerTramo, "a sequence"}, Caso{Falla::TrasEspera, "a sequence"}}) {
        SCOPED_TRACE(caso.fase);
        vx::Log::Capture log;
        vx::Headless h;
        // In the Awake case the exception arises while the component is being added. It must not
        // get out of Add, and the reference returned has to be usable, as stopped() is asked of it
        // later.
        Fallador& malo = h.engine().Create("malo").Add<Fallador>(caso.donde);
        // Made after the failing object, so it would be the one to lose a frame if a failure cut
        // the round of calls short.
        Contador& vecino = h.engine().Create("vecino").Add<Contador>();
        h.StepFrames(30);
        EXPECT_TRUE(malo.stopped());
        EXPECT_FALSE(vecino.stopped());
        // One Update for every frame, the frame of the failure included.
        EXPECT_EQ(vecino.updates, 30);
        EXPECT_EQ(log.Count("stopped a component"), 1u);
        EXPECT_TRUE(log.Contains(std::string("stopped a component of 'malo' after ") + caso.fase +
                                 " failed: column 9 is not on the board"))
            << testing::PrintToString(log.texts());
        // No call after the stop: the updates and the endless sequence stand still.
        const int updates = malo.updates, tramos = malo.tramos;
        h.StepFrames(10);
        EXPECT_EQ(malo.updates, updates);
        EXPECT_EQ(malo.tramos, tramos);
        EXPECT_EQ(vecino.updates, 40);
        EXPECT_EQ(log.Count("stopped a component"), 1u);
    }
}

TEST(FrameBoundary, AFailureThatIsNoStandardErrorIsStillOneLine) {
    struct Lanza : vx::Component {
        // An int has no what(), so the log line can only speak of an unknown failure.
        void Update() override { throw 42; }
    };
    vx::Log::Capture log;
    vx::Headless h;
    Lanza& c = h.engine().Create("lanza").Add<Lanza>();
    h.StepFrames(3);
    EXPECT_TRUE(c.stopped());
    // Compares the whole captured log: three frames leave a single line, because the component is
    // stopped after the first throw.
    EXPECT_EQ(log.texts(), std::vector<std::string>{
                               "stopped a component of 'lanza' after Update failed: an unknown "
                               "failure"});
}
