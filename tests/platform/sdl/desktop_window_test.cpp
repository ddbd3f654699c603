// The game's window as a desktop window: fullscreen and its keys, the place it keeps between
// runs, its smallest size, resizing, and its close request.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/entorno.h"
#include "app/screen_names.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "engine/ui.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_state.h"
#include "screens/juego_vorlix.h"
#include "screens/piezas_ui.h"
#include "smoke_screen.h"
#include "support/attached_window.h"

namespace {

using vx::sdl::GameWindow;
using vx::sdl::WindowState;

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The offscreen video driver's one display (while a window is open).
SDL_Rect Display() {
    SDL_Rect r{};
    SDL_GetDisplayBounds(0, &r);
    return r;
}

class DesktopWindow : public prueba::Entorno {
  protected:
    void SetUp() override {
        Entorno::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        stateFile = datos / vx::sdl::kWindowStateFile;
        std::filesystem::remove(stateFile);
    }

    vx::sdl::WindowOptions Options(bool keepState = true, int w = 400, int h = 700) const {
        vx::sdl::WindowOptions o = vx::test::AttachedWindow::Sized(w, h);
        if (keepState) o.stateFile = stateFile;
        return o;
    }
    std::unique_ptr<GameWindow> Open(bool keepState = true, int w = 400, int h = 700) {
        std::string error;
        auto win = GameWindow::Open(Options(keepState, w, h), error);
        EXPECT_TRUE(win) << error;
        return win;
    }
    static void Key(SDL_Keycode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }
    static SDL_Rect Place(GameWindow& w) {
        SDL_Rect r{};
        SDL_GetWindowPosition(w.sdlWindow(), &r.x, &r.y);
        SDL_GetWindowSize(w.sdlWindow(), &r.w, &r.h);
        return r;
    }
    static bool Borderless(GameWindow& w) {
        const Uint32 f = SDL_GetWindowFlags(w.sdlWindow());
        return (f & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    }

    std::filesystem::path stateFile;
};

struct Backs : vx::Component {
    int count = 0;
    void Awake() override {
        engine().OnBack(this, [this] {
            ++count;
            return true;
        });
    }
};

struct Keys : vx::Component {
    std::vector<vx::Key> seen;
    void Awake() override {
        engine().OnKey(this, [this](const vx::KeyPress& k) {
            seen.push_back(k.key);
            return true;
        });
    }
};

TEST_F(DesktopWindow, F11AndAltEnterSwitchFullscreenAndEscapeLeavesItWhereNoWindowIsOpen) {
    vx::test::AttachedWindow win(Options(false));
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    Backs& backs = engine.Create("backs").Add<Backs>();
    Keys& keys = engine.Create("keys").Add<Keys>();
    // A window of the game: a shade over everything, shown or not.
    vx::Object& shade = engine.Create("shade");
    shade.size = {6000, 6000};
    shade.Add<vx::Button>();
    shade.SetActive(false);
    win.Run();
    const SDL_Rect plain = Place(*win);

    struct Case {
        const char* what;
        SDL_Keycode key;
        Uint16 mod;
        Uint8 repeat;
        bool windowOpen;
        bool fullscreen;  // after the key
        int backs;        // back presses so far
    };
    const Case cases[] = {
        {"F11 switches it on", SDLK_F11, KMOD_NONE, 0, false, true, 0},
        {"a held F11 counts once", SDLK_F11, KMOD_NONE, 1, false, true, 0},
        {"F11 switches it off", SDLK_F11, KMOD_NONE, 0, false, false, 0},
        {"Alt+Enter on", SDLK_RETURN, KMOD_LALT, 0, false, true, 0},
        {"Alt+Enter of the keypad off", SDLK_KP_ENTER, KMOD_RALT, 0, false, false, 0},
        {"Escape in a window is the back press", SDLK_ESCAPE, KMOD_NONE, 0, false, false, 1},
        {"Alt+Enter on again", SDLK_RETURN, KMOD_LALT, 0, false, true, 1},
        {"Escape with a window open closes it first", SDLK_ESCAPE, KMOD_NONE, 0, true, true, 2},
        {"then Escape leaves fullscreen", SDLK_ESCAPE, KMOD_NONE, 0, false, false, 2},
        {"Escape again goes back", SDLK_ESCAPE, KMOD_NONE, 0, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shade.SetActive(c.windowOpen);
        win.Run();
        ASSERT_EQ(vx::WindowOpen(engine), c.windowOpen);
        Key(c.key, c.mod, c.repeat);
        win.Run();
        EXPECT_EQ(win->fullscreen(), c.fullscreen);
        EXPECT_EQ(Borderless(*win), c.fullscreen);
        EXPECT_EQ(backs.count, c.backs);
        if (c.fullscreen) {
            // The whole display, and the game draws on all of it at once.
            const SDL_Rect d = Display(), now = Place(*win);
            EXPECT_EQ(now.w, d.w);
            EXPECT_EQ(now.h, d.h);
            int pw = 0, ph = 0;
            SDL_GetRendererOutputSize(win->renderer().sdl(), &pw, &ph);
            EXPECT_EQ(engine.camera().screenSize, (vx::Vec2{float(pw), float(ph)}));
        } else {
            const SDL_Rect now = Place(*win);
            EXPECT_EQ(now.w, plain.w);
            EXPECT_EQ(now.h, plain.h);
        }
    }
    // The window's keys are its own: the game saw none of them, but a plain Enter.
    Key(SDLK_RETURN);
    win.Run();
    EXPECT_EQ(keys.seen, std::vector<vx::Key>{vx::Key::Enter});
    EXPECT_FALSE(win->fullscreen());
}

TEST_F(DesktopWindow, ShadesAreWhatCountsAsAnOpenWindow) {
    vx::Headless h;
    vx::Engine& e = h.engine();
    vx::Object& button = e.Create("button");
    button.size = {6000, 6000};
    button.Add<vx::Button>().onClick = [] {};  // a button, however large, is no window
    vx::Object& small = e.Create("small");
    small.size = {300, 300};
    small.Add<vx::Button>();  // a backdrop that does not cover the screen
    h.Step();
    EXPECT_FALSE(vx::WindowOpen(e));
    vx::Object& shade = e.Create("shade");
    shade.size = {6000, 6000};
    vx::Button& b = shade.Add<vx::Button>();
    h.Step();
    EXPECT_TRUE(vx::WindowOpen(e));
    b.interactable = false;
    h.Step();
    EXPECT_FALSE(vx::WindowOpen(e));
}

TEST_F(DesktopWindow, ThePlaceSizeAndFullscreenComeBackInTheNextRun) {
    {
        vx::test::AttachedWindow win(Options());
        ASSERT_TRUE(win) << win.error;
        SDL_SetWindowSize(win->sdlWindow(), 500, 660);
        win.Run();
        // Moved, as a desktop reports it (the offscreen driver reports no moves itself).
        SDL_SetWindowPosition(win->sdlWindow(), 30, 40);
        SDL_Event moved{};
        moved.type = SDL_WINDOWEVENT;
        moved.window.event = SDL_WINDOWEVENT_MOVED;
        moved.window.windowID = SDL_GetWindowID(win->sdlWindow());
        moved.window.data1 = 30;
        moved.window.data2 = 40;
        SDL_PushEvent(&moved);
        win.Run();
        // Made fullscreen by the desktop rather than by the game's keys: the window knew its
        // place from the moves before.
        SDL_SetWindowFullscreen(win->sdlWindow(), SDL_WINDOW_FULLSCREEN_DESKTOP);
        win.Run();
        ASSERT_TRUE(win->SaveState());
    }
    std::string why;
    const auto saved = vx::sdl::ParseWindowState(ReadFile(stateFile), why);
    ASSERT_TRUE(saved) << why;
    // The plain window's place, which leaving fullscreen returns to.
    EXPECT_EQ(*saved, (WindowState{30, 40, 500, 660, false, true}));
    EXPECT_EQ(ReadFile(datos / "prefs.txt"), "") << "the preferences are not the place for it";

    auto win = Open();
    ASSERT_TRUE(win);
    EXPECT_TRUE(win->fullscreen());
    win->SetFullscreen(false);
    const SDL_Rect r = Place(*win);
    EXPECT_EQ(r.x, 30);
    EXPECT_EQ(r.y, 40);
    EXPECT_EQ(r.w, 500);
    EXPECT_EQ(r.h, 660);
    EXPECT_EQ(win->State(), (WindowState{30, 40, 500, 660, false, false}));
}

// A place that no longer fits a display (a screen unplugged, a smaller one): the window opens
// where it would without the file, and keeps the switch that fits anywhere.
TEST_F(DesktopWindow, APlaceThatFitsNoDisplayIsNotRestored) {
    SDL_Rect d{};
    {
        auto win = Open(false);
        ASSERT_TRUE(win);
        d = Display();
    }
    ASSERT_GT(d.w, 0);
    const WindowState cases[] = {
        {d.x + d.w, 40, 400, 660, false, false},  // right of the display
        {-500, 40, 400, 660, false, false},       // partly left of it
        {0, 0, d.w + 1, d.h, false, true},        // larger than it
    };
    for (const WindowState& s : cases) {
        SCOPED_TRACE(vx::sdl::FormatWindowState(s));
        ASSERT_TRUE(vx::sdl::SaveWindowState(stateFile, s));
        auto win = Open(true, 400, 700);
        ASSERT_TRUE(win);
        EXPECT_EQ(win->fullscreen(), s.fullscreen);
        win->SetFullscreen(false);
        const SDL_Rect r = Place(*win);
        EXPECT_EQ(r.w, 400);
        EXPECT_EQ(r.h, 700);
        EXPECT_EQ(r.x, d.x + (d.w - 400) / 2);  // centred
    }
}

TEST_F(DesktopWindow, ADamagedStateFileIsLoggedOnceAndTheWindowOpensAsUsual) {
    std::ofstream(stateFile) << "x = 10\ny = 10\nwidth = many\nheight = 700\n";
    vx::Log::Capture log;
    auto win = Open(true, 400, 700);
    ASSERT_TRUE(win);
    ASSERT_EQ(log.Count("window state " + stateFile.string() + " not used"), 1u);
    EXPECT_TRUE(log.Contains("width is not a whole number"));
    EXPECT_EQ(Place(*win).w, 400);
    ASSERT_TRUE(win->SaveState());  // the next run has a good file again
    std::string why;
    EXPECT_TRUE(vx::sdl::ParseWindowState(ReadFile(stateFile), why)) << why;
}

TEST(WindowStateFile, ReadsOnlyACompleteStateAndSaysWhatIsWrong) {
    const std::string good =
        "# comment\nx = -20\ny=5\n width = 400 \nheight = 700\r\nmaximized = 1\nfullscreen = 0\n";
    struct Case {
        std::string text;
        const char* why;  // empty: read
    };
    const Case cases[] = {
        {good, ""},
        {good + "\n\n# more\n", ""},
        {"x = 1\ny = 2\nwidth = 3\nheight = 4\nmaximized = 0\n", "it has no fullscreen"},
        {good + "depth = 3\n", "line 8 is no entry of a window"},
        {good + "fullscreen\n", "line 8 is no entry of a window"},
        {good + "fullscreen = 2\n", "line 8: fullscreen is not a whole number from 0 to 1"},
        {good + "width = 0\n", "line 8: width is not a whole number from 1 to 1048576"},
        {good + "x = 99999999999\n", "line 8: x is not a whole number from"},
        {good + "y = 3px\n", "line 8: y is not a whole number"},
        {good + "height = \n", "line 8: height is not a whole number"},
        {"", "it has no x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        const auto s = vx::sdl::ParseWindowState(c.text, why);
        if (*c.why == 0) {
            ASSERT_TRUE(s) << why;
            EXPECT_EQ(*s, (WindowState{-20, 5, 400, 700, true, false}));
        } else {
            EXPECT_FALSE(s);
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        }
    }
    const WindowState s{7, -8, 900, 1000, false, true};
    std::string why;
    EXPECT_EQ(vx::sdl::ParseWindowState(vx::sdl::FormatWindowState(s), why), s);
}

TEST(WindowStateFile, APlaceFitsWhenItLiesWhollyInsideOneDisplay) {
    // Two displays side by side, the second lower and smaller.
    const std::vector<SDL_Rect> displays = {{0, 0, 1920, 1080}, {1920, 200, 1280, 800}};
    struct Case {
        WindowState s;
        bool fits;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, true},     {{100, 100, 400, 700}, true},
        {{1920, 200, 1280, 800}, true}, {{2000, 300, 400, 650}, true},
        {{1800, 300, 400, 650}, false},  // across both
        {{2000, 100, 400, 650}, false},  // above the second
        {{-1, 0, 400, 700}, false},     {{0, 381, 400, 700}, false},
        {{3000, 200, 400, 700}, false},  // beyond the second's right edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(vx::sdl::FitsADisplay(c.s, displays), c.fits) << vx::sdl::FormatWindowState(c.s);
    EXPECT_FALSE(vx::sdl::FitsADisplay({0, 0, 10, 10}, {}));
}

TEST_F(DesktopWindow, ResizedFreelyTheGameFollowsInTheNextFrameAndNeverBelowTheMinimum) {
    smoke::UseTestEnvironment();
    vx::test::AttachedWindow win(Options(false));
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    engine.LoadScreen(smoke::kScreen);
    win.Run(3);  // nothing moves: the last frames drew nothing
    ASSERT_FALSE(win->renderer().drewLastFrame());
    struct Case {
        int w, h;              // asked for
        int expectW, expectH;  // what the window becomes
    };
    const Case cases[] = {
        {900, 650, 900, 650},
        {vx::sdl::kMinimumWidth, 760, vx::sdl::kMinimumWidth, 760},
        {100, 100, vx::sdl::kMinimumWidth, vx::sdl::kMinimumHeight},
        {1000, 50, 1000, vx::sdl::kMinimumHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_SetWindowSize(win->sdlWindow(), c.w, c.h);
        win.Run();
        const SDL_Rect r = Place(*win);
        EXPECT_EQ(r.w, c.expectW);
        EXPECT_EQ(r.h, c.expectH);
        EXPECT_TRUE(win->renderer().drewLastFrame());
        EXPECT_EQ(engine.camera().screenSize, (vx::Vec2{float(c.expectW), float(c.expectH)}));
        // The sprite is drawn where the new size puts it.
        SDL_Renderer* sr = win->renderer().sdl();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_RenderReadPixels(sr, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch);
        const smoke::Picture pic(s);
        EXPECT_TRUE(smoke::Near(pic.At(engine.camera().WorldToScreen(smoke::kSprite)), 255, 0, 0));
    }
}

// --- every screen at the smallest window

// What the smallest window shows of one object tree.
struct Smallest {
    float text = 1e9f, button = 1e9f;
    std::string textAt, buttonAt;
};

float WorldScale(const vx::Object& o) {
    float s = 1;
    for (const vx::Object* p = &o; p; p = p->parent()) s *= p->scale;
    return s;
}

std::string PathOf(const vx::Object& o) {
    return o.parent() ? PathOf(*o.parent()) + "/" + o.name() : o.name();
}

bool HoldsUi(const vx::Object& o) {
    if (o.Get<vx::Label>() || o.Get<vx::RichLabel>() || o.Get<vx::Button>()) return true;
    for (const auto& c : o.children())
        if (HoldsUi(*c)) return true;
    return false;
}

void MeasureAll(vx::Headless& h, const std::vector<std::unique_ptr<vx::Object>>& objects,
                Smallest& m);

// The shown texts and buttons of `o` in pixels; each hidden part that holds any (a window, a
// page, a choice) is shown in its turn for a few frames, as the game would show it.
void Measure(vx::Headless& h, vx::Object& o, Smallest& m) {
    const float px = WorldScale(o) * h.engine().camera().PixelsPerUnit();
    float letter = 0;
    std::string text;
    if (auto* l = o.Get<vx::Label>()) letter = l->fontSize, text = l->text;
    if (auto* l = o.Get<vx::RichLabel>()) letter = l->fontSize, text = l->text;
    if (!text.empty() && letter * px < m.text) {
        m.text = letter * px;
        m.textAt = PathOf(o) + " '" + text + "'";
    }
    if (auto* b = o.Get<vx::Button>(); b && b->onClick && b->interactable) {
        const float side = std::min(o.size.x, o.size.y) * px;
        if (side < m.button) {
            m.button = side;
            m.buttonAt = PathOf(o);
        }
    }
    MeasureAll(h, o.children(), m);
}

void MeasureAll(vx::Headless& h, const std::vector<std::unique_ptr<vx::Object>>& objects,
                Smallest& m) {
    std::vector<vx::Object*> list;
    for (const auto& c : objects)
        if (!c->removed()) list.push_back(c.get());
    for (vx::Object* c : list) {
        if (c->activeSelf()) {
            Measure(h, *c, m);
        } else if (HoldsUi(*c)) {
            c->SetActive(true);
            h.StepFrames(3);  // its labels take their texts and fit them
            Measure(h, *c, m);
            c->SetActive(false);
            h.Step();
        }
    }
}

TEST_F(DesktopWindow, EveryScreenStaysUsableAtTheSmallestWindowInEveryLanguage) {
    {
        // The window keeps to its smallest size, and the game sees it.
        vx::test::AttachedWindow win(Options(false));
        ASSERT_TRUE(win) << win.error;
        vx::Engine& engine = win.engine;
        SDL_SetWindowSize(win->sdlWindow(), 1, 1);
        win.Run();
        EXPECT_EQ(engine.camera().screenSize,
                  (vx::Vec2{vx::sdl::kMinimumWidth, vx::sdl::kMinimumHeight}));
    }
    // Readable text, and buttons a pointer hits without aiming (a finger's are larger still).
    constexpr float kSmallestText = 10, kSmallestButton = 32;
    struct Screen {
        const char* name;
        bool crazy;
    };
    const Screen screens[] = {{vorlix::kPantallaMenu, false},
                              {vorlix::kPantallaOnline, false},
                              {vorlix::kPantallaJuego, false},
                              {vorlix::kPantallaJuego, true}};
    for (const char* language : {"EN", "ES", "FR", "PT", "RU", "DE", "IT", "ID"}) {
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::string(language) + " " + s.name + (s.crazy ? " crazy" : ""));
            vx::Prefs::UseMemory();
            vx::Prefs::SetString("idioma", language);
            vx::Settings::Set("debug_crazy", s.crazy ? "1" : "0");
            vx::Settings::Set("country", "ES");  // the consent window too
            Parar();
            h = std::make_unique<vx::Headless>();
            h->engine().camera().screenSize = {vx::sdl::kMinimumWidth, vx::sdl::kMinimumHeight};
            h->engine().LoadScreen(s.name);
            h->StepSeconds(3);  // the adverts are ready, the match has begun
            Smallest m;
            MeasureAll(*h, h->engine().roots(), m);
            EXPECT_GE(m.text, kSmallestText) << m.textAt;
            EXPECT_GE(m.button, kSmallestButton) << m.buttonAt;
            EXPECT_LT(m.text, 1e9f) << "no text was measured";
        }
    }
}

// --- closing the window

// Half a second into the match, stands in for a change the game has not written yet (the
// computer's level, a language), then asks to close the window as its close button does.
// Until then it keeps the loop from sleeping.
struct CloseDuringMatch : vx::Component {
    static inline long long requestedAt = -1, lastFrame = -1;
    bool Moving() const override { return requestedAt < 0; }
    void Update() override {
        lastFrame = engine().frame();
        if (requestedAt >= 0 || engine().time() < 0.5) return;
        requestedAt = engine().frame();
        vx::Prefs::SetInt("IA_nivel", 4);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        for (Uint32 id = 1; id < 1000 && !e.window.windowID; ++id)
            if (SDL_GetWindowFromID(id)) e.window.windowID = id;
        SDL_PushEvent(&e);
    }
};

TEST_F(DesktopWindow, ClosingTheWindowDuringAMatchSavesAsANormalExit) {
    vx::Engine::RegisterScreen("SdlMatchThenClose", [](vx::Engine& e) {
        vorlix::ConstruirJuegoVorlix(e);
        e.Create("closer").Add<CloseDuringMatch>();
    });
    vx::RunOptions o;
    o.screen = "SdlMatchThenClose";
    o.frames = 600;
    o.seed = 3;
    o.dataDir = datos.string();
    ASSERT_EQ(vx::RunGame(o), 0);
    ASSERT_GT(CloseDuringMatch::requestedAt, 0);
    EXPECT_LE(CloseDuringMatch::lastFrame, CloseDuringMatch::requestedAt + 1)
        << "the close request did not end the run";
    EXPECT_NE(ReadFile(datos / "prefs.txt").find("i IA_nivel 4"), std::string::npos);
    std::string why;
    const auto state = vx::sdl::ParseWindowState(ReadFile(stateFile), why);
    ASSERT_TRUE(state) << why;
    EXPECT_FALSE(state->fullscreen);
    EXPECT_GE(state->width, vx::sdl::kMinimumWidth);
}

}  // namespace
