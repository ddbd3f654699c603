#include "engine/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device.h"
#include "platform/headless/headless.h"
#include "support/clean_globals.h"

namespace {

TEST(RichText, ParsesBreaksLinksAndColours) {
    const vx::Color base{1, 1, 1, 1};
    const auto runs = vx::ParseRichText(
        "Read our "
        "<link=\"https://example.org/privacy\"><color=#FF0000>policy</color></link><br>now <b>",
        base);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "Read our ");
    EXPECT_TRUE(runs[0].link.empty());
    EXPECT_EQ(runs[1].text, "policy");
    EXPECT_EQ(runs[1].link, "https://example.org/privacy");
    EXPECT_TRUE(runs[1].hasColor);
    EXPECT_EQ(runs[1].color, (vx::Color{1, 0, 0, 1}));
    EXPECT_TRUE(runs[2].lineBreak);
    EXPECT_EQ(runs[2].text, "");
    EXPECT_EQ(runs[3].text, "now <b>");  // unknown tags stay as text
}

TEST(Button, ClicksOnPressAndReleaseInsideWhileEnabled) {
    vx::Headless h;
    auto& o = h.engine().Create("button");
    o.size = {200, 100};
    auto& b = o.Add<vx::Button>();
    int clicks = 0;
    b.onClick = [&] { ++clicks; };
    const vx::Vec2 inside = h.ScreenOf({50, 20, 0}), outside = h.ScreenOf({150, 0, 0});
    h.Tap(inside);
    h.Step();
    EXPECT_EQ(clicks, 1);
    h.Press(inside);
    h.Release(outside);  // slid off before letting go
    h.Step();
    h.Press(outside);
    h.Release(inside);
    h.Step();
    b.interactable = false;
    h.Tap(inside);
    h.Step();
    EXPECT_EQ(clicks, 1);
    b.interactable = true;
    o.SetActive(false);
    h.Tap(inside);
    h.Step();
    EXPECT_EQ(clicks, 1);
}

// A rich label whose one link the backend drew as a box around a world point.
vx::RichLabel& LabelWithLink(vx::Engine& e, const char* name, vx::Vec2 center,
                             const std::string& link) {
    auto& label = e.Create(name).Add<vx::RichLabel>();
    label.text = "<link=\"" + link + "\">here</link>";
    label.linkBoxes = {{center, {120, 60}, link}};
    return label;
}

TEST(Links, ATapOnALinkFollowsItAndATapBesideItOrSlidOffDoesNot) {
    vx::test::CleanGlobals clean;
    vx::Headless h;
    std::vector<std::string> opened;
    vx::Device::SetOpener([&](const std::string& u) { opened.push_back(u); });
    auto& own = LabelWithLink(h.engine(), "own", {0, 300}, "https://example.org/own");
    std::vector<std::string> followed;
    own.onLink = [&](const std::string& l) { followed.push_back(l); };
    LabelWithLink(h.engine(), "plain", {0, -300}, "https://example.org/plain");

    h.Tap(h.ScreenOf({20, 310, 0}));
    h.Step();
    EXPECT_EQ(followed, (std::vector<std::string>{"https://example.org/own"}));
    EXPECT_TRUE(opened.empty());  // a label's own handler replaces opening the address
    h.Tap(h.ScreenOf({0, -300, 0}));
    h.Step();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/plain"}));

    h.Tap(h.ScreenOf({100, 300, 0}));  // beside the link box
    h.Step();
    h.Press(h.ScreenOf({0, 300, 0}));
    h.Release(h.ScreenOf({0, 200, 0}));
    h.Step();
    EXPECT_EQ(followed.size(), 1u);
    EXPECT_EQ(opened.size(), 1u);
}

TEST(Taps, ThePressGoesToTheTopmostShownButtonOrLinkUnderThePointer) {
    vx::Headless h;
    std::vector<std::string> clicks;
    auto button = [&](const char* name, vx::Object* parent = nullptr) -> vx::Button& {
        vx::Object& o = h.engine().Create(name, parent);
        o.size = {400, 400};
        auto& b = o.Add<vx::Button>();
        b.onClick = [&clicks, name] { clicks.push_back(name); };
        return b;
    };
    button("below");
    vx::Button& above = button("above");
    auto& link = LabelWithLink(h.engine(), "link", {0, 0}, "https://example.org");
    link.onLink = [&](const std::string&) { clicks.push_back("link"); };
    const vx::Vec2 centre = h.ScreenOf({0, 0, 0});

    h.Tap(centre);
    h.Step();
    link.object().SetActive(false);  // hidden: taps pass through it
    h.Tap(centre);
    h.Step();
    above.interactable = false;  // disabled: taps pass through it
    h.Tap(centre);
    h.Step();
    above.interactable = true;
    h.engine().Find("below")->SetAsLastSibling();  // now drawn on top
    h.Tap(centre);
    h.Step();
    // A child comes after its parent: a button inside a button takes the tap.
    button("inner", h.engine().Find("below"));
    h.Tap(centre);
    h.Step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"link", "above", "below", "below", "inner"}));
}

TEST(Taps, AReleaseClicksOnlyAButtonItsOwnPressLandedOnThatIsStillShownAndEnabled) {
    vx::Headless h;
    auto& o = h.engine().Create("button");
    auto& b = o.Add<vx::Button>();
    int clicks = 0;
    b.onClick = [&] { ++clicks; };
    const vx::Vec2 at = h.ScreenOf({0, 0, 0});
    h.Press(at);
    h.Step();
    o.SetActive(false);
    h.Release(at);
    h.Step();
    o.SetActive(true);
    h.Press(at);
    h.Step();
    b.interactable = false;
    h.Release(at);
    h.Step();
    b.interactable = true;
    h.Tap(at);
    h.Step();
    EXPECT_EQ(clicks, 1);
    h.Release(at);  // no press of its own
    h.Step();
    h.Press(at);
    h.Step();
    h.engine().Remove(&o);
    h.Release(at);
    h.Step();
    EXPECT_EQ(clicks, 1);
}

// Writes what happens into a shared log: its first-active and per-frame calls.
struct Diario : vx::Component {
    std::vector<std::string>* log = nullptr;
    void Start() override { log->push_back("start"); }
    void Update() override { log->push_back("update"); }
};

TEST(Taps, AClickRunsInTheInputStepBeforeTheFramesFirstActiveAndPerFrameCalls) {
    vx::Headless h;
    std::vector<std::string> log;
    vx::Object& o = h.engine().Create("button");
    o.Add<vx::Button>().onClick = [&] { log.push_back("click"); };
    o.Add<Diario>().log = &log;
    h.Tap(h.ScreenOf({0, 0, 0}));
    h.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"click", "start", "update"}));
}

}  // namespace

namespace {

TEST(FillScreen, BarsSpanTheWindowsWidthAndBackgroundsCoverItKeepingTheirShape) {
    struct Caso {
        vx::Vec2 pantalla;  // window pixels; the reference canvas is 1080 x 1920
        vx::Vec2 barra;     // expected size of a 1080 x 120 bar
        vx::Vec2 fondo;     // expected size of a 1600 x 2600 background
    };
    const Caso casos[] = {
        {{540, 960}, {1080, 120}, {1600, 2600}},               // portrait as built: nothing changes
        {{1600, 900}, {3413.33f, 120}, {3413.33f, 5546.67f}},  // landscape: 3413 units wide
        {{1080, 2400}, {1080, 120}, {1600, 2600}},      // a tall phone: wider than needed already
        {{1000, 2800}, {1080, 120}, {1860.92f, 3024}},  // taller than the background
    };
    for (const Caso& c : casos) {
        vx::Headless h;
        h.engine().camera().screenSize = c.pantalla;
        vx::Object& barra = h.engine().Create("Barra");
        barra.size = {1080, 120};
        barra.Add<vx::FillScreen>();
        vx::Object& fondo = h.engine().Create("Fondo");
        fondo.size = {1600, 2600};
        fondo.Add<vx::FillScreen>().mode = vx::FillScreen::Mode::Cover;
        h.Step();
        EXPECT_NEAR(barra.size.x, c.barra.x, 0.5) << c.pantalla.x << "x" << c.pantalla.y;
        EXPECT_NEAR(barra.size.y, c.barra.y, 0.5);
        EXPECT_NEAR(fondo.size.x, c.fondo.x, 0.5) << c.pantalla.x << "x" << c.pantalla.y;
        EXPECT_NEAR(fondo.size.y, c.fondo.y, 0.5);
        // Back to a narrow window: never smaller than built, also for a bar built wider than
        // the canvas.
        h.engine().camera().screenSize = {540, 960};
        vx::Object& ancha = h.engine().Create("Ancha");
        ancha.size = {1300, 100};
        ancha.Add<vx::FillScreen>();
        h.Step();
        EXPECT_EQ(ancha.size.x, 1300);
        EXPECT_EQ(fondo.size.x, 1600);
    }
}

// What the time jump asks: a fill changes something only until it fits the window again.
TEST(FillScreen, SaysItWillChangeOnlyUntilItFitsTheWindow) {
    vx::Headless h;
    h.engine().camera().screenSize = {540, 960};
    vx::Object& barra = h.engine().Create("Barra");
    barra.size = {1080, 120};
    const auto& fill = barra.Add<vx::FillScreen>();
    vx::Object& fondo = h.engine().Create("Fondo");
    fondo.size = {1600, 2600};
    auto& cubre = fondo.Add<vx::FillScreen>();
    cubre.mode = vx::FillScreen::Mode::Cover;
    h.Step();
    for (const vx::Vec2 pantalla : {vx::Vec2{1600, 900}, vx::Vec2{1000, 2800}}) {
        EXPECT_EQ(fill.NextUpdate(), vx::Motion::Still);
        EXPECT_EQ(cubre.NextUpdate(), vx::Motion::Still);
        h.engine().camera().screenSize = pantalla;
        EXPECT_EQ(cubre.NextUpdate(), vx::Motion::Moving) << pantalla.x;
        h.Step();
    }
    // Back to the first window: the bar is as wide as that one's canvas already, the
    // background shrinks back.
    h.engine().camera().screenSize = {540, 960};
    EXPECT_EQ(fill.NextUpdate(), vx::Motion::Still);
    EXPECT_EQ(cubre.NextUpdate(), vx::Motion::Moving);
    h.engine().camera().screenSize = {1600, 900};
    EXPECT_EQ(fill.NextUpdate(), vx::Motion::Moving);
}

}  // namespace
