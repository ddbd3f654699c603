// Keys: their queue and handlers in the engine, and the keyboard focus of the UI code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui.h"
#include "platform/headless/headless.h"

namespace {

using vx::Key;

class Focus : public ::testing::Test {
  protected:
    // A 200 x 100 button at a world point whose clicks are written down by name.
    vx::Object& Boton(const std::string& name, vx::Vec3 pos, vx::Object* parent = nullptr) {
        vx::Object& o = h.engine().Create(name, parent);
        o.localPosition = pos;
        o.size = {200, 100};
        o.Add<vx::Button>().onClick = [this, name] { clicks.push_back(name); };
        return o;
    }
    // A window: a root holding a shade (a button without action over everything) and, drawn
    // above it, its buttons.
    vx::Object& Ventana(const std::string& name) {
        vx::Object& v = h.engine().Create(name);
        vx::Object& shade = h.engine().Create("Shade", &v);
        shade.size = {6000, 6000};
        shade.Add<vx::Button>();
        return v;
    }
    void Keys(std::initializer_list<Key> keys) {
        for (Key k : keys) h.Press(k);
        h.Step();
    }
    std::string Focused() {
        vx::Object* f = vx::CurrentFocus(h.engine());
        return f ? f->name() : "";
    }
    // The names of the focused objects after each press of `key`.
    std::vector<std::string> Walk(Key key, int presses, bool shift = false) {
        std::vector<std::string> seen;
        for (int i = 0; i < presses; ++i) {
            h.Press(key, shift);
            h.Step();
            seen.push_back(Focused());
        }
        return seen;
    }

    vx::Headless h;
    std::vector<std::string> clicks;
};

using Names = std::vector<std::string>;

TEST_F(Focus, TabCyclesInDrawingOrderOverWhatATapCouldReach) {
    Boton("A", {0, 600, 0});
    Boton("Hidden", {0, 450, 0}).SetActive(false);
    Boton("Disabled", {0, 300, 0}).Get<vx::Button>()->interactable = false;
    vx::Object& box = h.engine().Create("HiddenParent");
    Boton("InHiddenParent", {0, 150, 0}, &box);
    box.SetActive(false);
    vx::Object& noAction = h.engine().Create("NoAction");  // small: no shade, no stop
    noAction.size = {200, 100};
    noAction.Add<vx::Button>();
    vx::Object& panel = h.engine().Create("Panel");
    Boton("B", {0, -150, 0}, &panel);
    auto& link = h.engine().Create("Link").Add<vx::RichLabel>();
    link.text = "read <link=\"https://example.org/\">this</link>";
    h.engine().Create("PlainLabel").Add<vx::RichLabel>().text = "no link";
    h.Step();

    EXPECT_EQ(Walk(Key::Tab, 4), (Names{"A", "B", "Link", "A"}));
    EXPECT_EQ(Walk(Key::Tab, 3, true), (Names{"Link", "B", "A"}));
    // A button that becomes usable joins the round at its place.
    h.engine().Find("Disabled")->Get<vx::Button>()->interactable = true;
    EXPECT_EQ(Walk(Key::Tab, 2), (Names{"Disabled", "B"}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Focus, TheFirstKeyOnlyShowsTheFocusAndEnterOrSpaceThenPressesIt) {
    Boton("A", {0, 200, 0});
    Boton("B", {0, -200, 0});
    h.Step();
    EXPECT_EQ(Focused(), "");
    Keys({Key::Enter});
    EXPECT_EQ(Focused(), "A");
    EXPECT_TRUE(clicks.empty());
    Keys({Key::Enter, Key::Tab, Key::Space});
    EXPECT_EQ(clicks, (Names{"A", "B"}));
    // Shift+Tab from nothing starts at the end.
    h.engine().SetFocus(nullptr);
    EXPECT_EQ(Walk(Key::Tab, 1, true), (Names{"B"}));
}

TEST_F(Focus, ArrowKeysGoToTheNearestInTheirDirectionAndStopAtTheEdge) {
    // Two columns, three rows, and one button far off to the side at the middle row.
    Boton("TL", {-220, 300, 0});
    Boton("TR", {220, 300, 0});
    Boton("ML", {-220, 170, 0});
    Boton("MR", {220, 170, 0});
    Boton("BL", {-220, 40, 0});
    Boton("FarRight", {480, 120, 0});
    h.Step();
    h.engine().SetFocus(h.engine().Find("TL"));
    struct Caso {
        Key key;
        const char* expected;
    };
    // From the bottom row's end, Right finds the middle row's button before the far one.
    const Caso casos[] = {{Key::Down, "ML"},  {Key::Right, "MR"},       {Key::Up, "TR"},
                          {Key::Up, "TR"},    {Key::Left, "TL"},        {Key::Left, "TL"},
                          {Key::Down, "ML"},  {Key::Down, "BL"},        {Key::Down, "BL"},
                          {Key::Right, "MR"}, {Key::Right, "FarRight"}, {Key::Left, "MR"},
                          {Key::Left, "ML"}};
    for (const Caso& c : casos) {
        Keys({c.key});
        EXPECT_EQ(Focused(), c.expected) << "after key " << int(c.key);
    }
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Focus, AnOpenWindowOwnsTheFocusAndHandsItBackWhenItCloses) {
    Boton("Menu1", {0, 300, 0});
    Boton("Menu2", {0, 0, 0});
    vx::Object& v = Ventana("Window");
    Boton("Ok", {-150, 0, 0}, &v);
    Boton("Cancel", {150, 0, 0}, &v);
    v.SetActive(false);
    h.Step();
    Keys({Key::Tab, Key::Tab});
    EXPECT_EQ(Focused(), "Menu2");

    v.SetActive(true);
    h.Step();
    EXPECT_EQ(vx::FocusOrder(h.engine()).size(), 2u);
    EXPECT_FALSE(vx::Reachable(*h.engine().Find("Menu2")));
    EXPECT_TRUE(vx::Reachable(*h.engine().Find("Ok")));
    EXPECT_EQ(Focused(), "Ok");  // the lost focus goes to the window's first button
    EXPECT_EQ(Walk(Key::Tab, 2), (Names{"Cancel", "Ok"}));
    EXPECT_EQ(Walk(Key::Down, 1), (Names{"Ok"}));  // nothing beneath the window
    Keys({Key::Enter});
    EXPECT_EQ(clicks, (Names{"Ok"}));

    v.SetActive(false);
    h.Step();
    EXPECT_TRUE(vx::Reachable(*h.engine().Find("Menu2")));
    EXPECT_EQ(Focused(), "Menu1");
}

TEST_F(Focus, AShadeDisabledOrSmallerThanTheWindowDoesNotScopeTheFocus) {
    Boton("Under", {0, 300, 0});
    vx::Object& v = Ventana("Window");
    Boton("Over", {0, 0, 0}, &v);
    vx::Object& shade = *v.Find("Shade");
    h.Step();
    EXPECT_EQ(vx::FocusOrder(h.engine()).size(), 1u);
    shade.Get<vx::Button>()->interactable = false;
    EXPECT_EQ(vx::FocusOrder(h.engine()).size(), 2u);
    shade.Get<vx::Button>()->interactable = true;
    shade.size = {1000, 6000};  // narrower than the 1080-wide canvas
    EXPECT_EQ(vx::FocusOrder(h.engine()).size(), 2u);
    shade.size = {1080, 1920};  // exactly what the window shows
    EXPECT_EQ(vx::FocusOrder(h.engine()).size(), 1u);
}

TEST_F(Focus, AFocusedButtonThatGoesAwayIsNotPressedAndHandsTheFocusOn) {
    Boton("A", {0, 200, 0});
    vx::Object& b = Boton("B", {0, -200, 0});
    h.Step();
    h.engine().SetFocus(&b);
    b.Get<vx::Button>()->interactable = false;
    EXPECT_FALSE(vx::PressFocusable(b));
    // The ring moves on at once, and Enter presses what it shows.
    Keys({Key::Down});  // the keyboard in use
    EXPECT_EQ(Focused(), "A");
    h.engine().SetFocus(&b);
    EXPECT_EQ(vx::FocusRing(h.engine()), (vx::FocusRect{{0, 200}, {200, 100}}));
    Keys({Key::Enter});
    EXPECT_EQ(clicks, (Names{"A"}));
    h.engine().SetFocus(&b);
    h.engine().Remove(&b);
    h.Step();
    EXPECT_EQ(Focused(), "A");
    // None stays none: the screen itself has the keys.
    h.engine().SetFocus(nullptr);
    EXPECT_EQ(Focused(), "");
}

TEST_F(Focus, EnterOnALinkFollowsItsFirstAddress) {
    auto& link = h.engine().Create("Link").Add<vx::RichLabel>();
    link.text =
        "<link=\"https://example.org/a\">a</link> and <link=\"https://example.org/b\">b</link>";
    std::vector<std::string> followed;
    link.onLink = [&](const std::string& l) { followed.push_back(l); };
    h.Step();
    Keys({Key::Tab, Key::Enter});
    EXPECT_EQ(followed, (Names{"https://example.org/a"}));
}

TEST_F(Focus, KeysGoToTheScreensHandlersNewestFirstThenToTheFocusAndEscapeIsTheBackPress) {
    struct Taker : vx::Component {
        std::vector<std::string>* log;
        std::string name;
        Key takes;
        Taker(std::vector<std::string>* l, std::string n, Key k) : log(l), name(n), takes(k) {}
        void Awake() override {
            engine().OnKey(this, [this](const vx::KeyPress& k) {
                log->push_back(name + ":" + std::to_string(int(k.key)) + (k.shift ? "S" : ""));
                return k.key == takes;
            });
            engine().OnBack(this, [this] {
                log->push_back(name + ":back");
                return false;
            });
        }
    };
    std::vector<std::string> log;
    Boton("A", {0, 0, 0});
    h.engine().Create("old").Add<Taker>(&log, "old", Key::Digit3);
    vx::Object& nuevo = h.engine().Create("new");
    nuevo.Add<Taker>(&log, "new", Key::Enter);
    h.Step();

    h.Press(Key::Digit3, true);
    h.Press(Key::Enter);
    h.Press(Key::Escape);
    h.Step();
    const std::string d3 = std::to_string(int(Key::Digit3)), en = std::to_string(int(Key::Enter));
    EXPECT_EQ(log,
              (Names{"new:" + d3 + "S", "old:" + d3 + "S", "new:" + en, "new:back", "old:back"}));
    EXPECT_EQ(Focused(), "");  // the handler took Enter: the focus never saw it
    log.clear();
    Keys({Key::Tab});
    EXPECT_EQ(Focused(), "A");  // nobody took Tab
    h.engine().Remove(&nuevo);
    h.Step();
    log.clear();
    Keys({Key::Enter});
    EXPECT_EQ(log, (Names{"old:" + en}));
    EXPECT_EQ(clicks, (Names{"A"}));
    EXPECT_EQ(h.engine().pointer().pressed, false);  // keys leave the pointer alone
}

// Letters and Backspace type: a screen's handler may take them, and then they count as the
// keyboard in use; nobody else sees them, so the ring and the focus stay as they were.
TEST_F(Focus, TypingKeysReachOnlyAHandlerThatTakesThem) {
    struct Typist : vx::Component {
        std::string typed;
        bool taking = false;
        void Awake() override {
            engine().OnKey(this, [this](const vx::KeyPress& k) {
                if (!taking) return false;
                typed += k.key == Key::Backspace ? '<'
                         : k.key == Key::Enter   ? '#'
                                                 : vx::CharOf(k.key);
                return true;
            });
        }
    };
    vx::Object& a = Boton("A", {0, 0, 0});
    Typist& typist = h.engine().Create("typist").Add<Typist>();
    h.Step();
    h.engine().SetFocus(&a);
    for (Key k : {Key::A, Key::Z, Key::Backspace}) {
        SCOPED_TRACE(int(k));
        h.Press(k);
        h.Step();
        EXPECT_FALSE(h.engine().keyboardActive());
        EXPECT_EQ(vx::FocusRing(h.engine()), std::nullopt);
        EXPECT_EQ(Focused(), "A");
    }
    EXPECT_TRUE(clicks.empty());
    typist.taking = true;
    h.Type("aZ\b9!\n");  // '!' has no key
    h.Step();
    EXPECT_EQ(typist.typed, "AZ<9#");
    EXPECT_TRUE(h.engine().keyboardActive());
}

TEST(Keys, TheCharacterOfEachKeyAndTheKeyOfEachCharacter) {
    const struct {
        char c;
        bool hasKey;
        Key key;
        char typed;  // CharOf(key)
    } cases[] = {
        {'a', true, Key::A, 'A'},  {'A', true, Key::A, 'A'},      {'z', true, Key::Z, 'Z'},
        {'M', true, Key::M, 'M'},  {'0', true, Key::Digit0, '0'}, {'9', true, Key::Digit9, '9'},
        {'!', false, Key::Tab, 0}, {' ', false, Key::Tab, 0},     {'@', false, Key::Tab, 0},
        {'[', false, Key::Tab, 0}, {'`', false, Key::Tab, 0},     {'{', false, Key::Tab, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        Key key = Key::Tab;
        EXPECT_EQ(vx::KeyOf(c.c, key), c.hasKey);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(vx::CharOf(key), c.typed);
    }
    for (Key k : {Key::Enter, Key::Space, Key::Backspace, Key::Escape, Key::Down})
        EXPECT_EQ(vx::CharOf(k), 0) << int(k);
    EXPECT_TRUE(vx::TypesText(Key::Backspace));
    EXPECT_TRUE(vx::TypesText(Key::A));
    EXPECT_TRUE(vx::TypesText(Key::Z));
    EXPECT_FALSE(vx::TypesText(Key::Digit9));
    EXPECT_FALSE(vx::TypesText(Key::Enter));
}

TEST_F(Focus, TheRingShowsTheFocusedRectangleOnlyWhileTheKeyboardIsInUse) {
    vx::Object& a = Boton("A", {100, 200, 0});
    a.scale = 1.5f;
    Boton("B", {0, -400, 0});
    h.Step();
    EXPECT_FALSE(h.engine().keyboardActive());
    // Focus set by the screen, but no key used yet: no ring.
    h.engine().SetFocus(&a);
    EXPECT_EQ(vx::FocusRing(h.engine()), std::nullopt);
    Keys({Key::Tab, Key::Tab});
    EXPECT_TRUE(h.engine().keyboardActive());
    EXPECT_EQ(vx::FocusRing(h.engine()), (vx::FocusRect{{100, 200}, {300, 150}}));
    // A pointer press puts the keyboard away; the next key brings the ring back.
    h.Tap(h.ScreenOf({0, 900, 0}));
    h.Step();
    EXPECT_EQ(vx::FocusRing(h.engine()), std::nullopt);
    Keys({Key::Down});
    EXPECT_EQ(vx::FocusRing(h.engine()), (vx::FocusRect{{0, -400}, {200, 100}}));
    // No focus (the screen has the keys): no ring.
    h.engine().SetFocus(nullptr);
    EXPECT_EQ(vx::FocusRing(h.engine()), std::nullopt);
}

TEST_F(Focus, ADefaultFocusTakesTheFocusEachTimeItIsShownOnceNoWindowCoversIt) {
    Boton("A", {0, 400, 0});
    vx::Object& fin = h.engine().Create("End");
    Boton("Other", {-200, 0, 0}, &fin);
    Boton("Replay", {200, 0, 0}, &fin).Add<vx::DefaultFocus>();
    fin.SetActive(false);
    vx::Object& v = Ventana("Window");
    Boton("Ok", {0, -300, 0}, &v);
    v.SetActive(false);
    h.Step();
    Keys({Key::Tab});
    EXPECT_EQ(Focused(), "A");

    fin.SetActive(true);
    h.Step();
    EXPECT_EQ(Focused(), "Replay");
    Keys({Key::Tab});
    EXPECT_EQ(Focused(), "A");  // it takes the focus when shown, not every frame
    h.StepFrames(3);
    EXPECT_EQ(Focused(), "A");

    // Shown again under an open window: it waits for the window to close.
    fin.SetActive(false);
    v.SetActive(true);
    h.Step();
    fin.SetActive(true);
    h.StepFrames(3);
    EXPECT_EQ(Focused(), "Ok");
    v.SetActive(false);
    h.Step();
    EXPECT_EQ(Focused(), "Replay");
}

// A key pressed as a window comes up, before the window's first frame has run, reaches the
// window's DefaultFocus and not its first button. On a panel without a shade, whose focus went
// back to the screen, the first key shows the focus on its DefaultFocus too.
TEST_F(Focus, AKeyAsAWindowComesUpReachesItsDefaultFocusNotItsFirstButton) {
    struct Caso {
        const char* what;
        bool shade, shownBefore, focusBeneath;
        Key key;
        Names clicks;  // after the key
    };
    const Caso casos[] = {
        {"window, no focus before", true, false, false, Key::Enter, {"Stay"}},
        {"window over the focused button", true, false, true, Key::Enter, {"Stay"}},
        {"panel without a shade, its focus given back", false, true, false, Key::Enter, {}},
        {"the same, an arrow first", false, true, false, Key::Up, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        vx::Object& beneath = Boton("Beneath", {0, 600, 0});
        vx::Object& v = c.shade ? Ventana("Window") : h.engine().Create("Panel");
        Boton("Leave", {-150, 0, 0}, &v);
        Boton("Stay", {150, 0, 0}, &v).Add<vx::DefaultFocus>();
        v.SetActive(c.shownBefore);
        h.StepFrames(2);
        h.engine().SetFocus(c.focusBeneath ? &beneath : nullptr);
        if (!c.focusBeneath) beneath.SetActive(false);
        v.SetActive(true);  // as a timed sequence would, after the frame's updates
        Keys({c.key});
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(Focused(), "Stay");
        h.engine().Remove(&beneath);
        h.engine().Remove(&v);
        h.Step();
    }
}

TEST_F(Focus, EscapePressesTheBackButtonOnlyWhileTheKeyboardCouldReachIt) {
    vx::Object& choice = h.engine().Create("Choice");
    vx::Object& back = Boton("Back", {0, 0, 0}, &choice);
    choice.Add<vx::BackButton>().button = &back;
    vx::Object& v = Ventana("Window");
    Boton("Ok", {0, -300, 0}, &v);
    h.Step();

    struct Caso {
        const char* what;
        bool window, enabled, shown;
        bool pressed;
    };
    const Caso casos[] = {
        {"under an open window", true, true, true, false},
        {"disabled", false, false, true, false},
        {"hidden", false, true, false, false},
        {"reachable", false, true, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        v.SetActive(c.window);
        back.Get<vx::Button>()->interactable = c.enabled;
        back.SetActive(c.shown);
        h.Step();
        Keys({Key::Escape});
        EXPECT_EQ(clicks, c.pressed ? Names{"Back"} : Names{});
    }
}

}  // namespace
