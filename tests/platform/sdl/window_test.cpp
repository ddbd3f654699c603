#include "platform/sdl/window.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "cli/command.h"
#include "core/files.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/resources.h"
#include "platform/host.h"
#include "platform/sdl/text_cache.h"
#include "smoke_screen.h"
#include "support/attached_window.h"
#include "support/clean_globals.h"

namespace {

using smoke::Near;
using smoke::Picture;
using vx::sdl::GameWindow;

constexpr float kFrame = vx::test::AttachedWindow::kFrame;

class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        smoke::UseTestEnvironment();
        dir = std::filesystem::temp_directory_path() /
              ("vorlix_sdl_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vx::SetDataDir(dir);  // where a window's run keeps its place
        smoke::g_clicks = smoke::g_disabledClicks = 0;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The frame just drawn, read back before it is presented.
    static Picture Read(GameWindow& w) {
        SDL_Renderer* r = w.renderer().sdl();
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(r, &pw, &ph);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch);
        return Picture(s);
    }

    // Window points of an output pixel.
    static vx::Vec2 Points(GameWindow& w, vx::Vec2 px) {
        const vx::Vec2 unit = w.ToPixels(1, 1);
        return {px.x / unit.x, px.y / unit.y};
    }
    static void PushMouse(GameWindow& w, Uint32 type, vx::Vec2 px) {
        const vx::Vec2 p = Points(w, px);
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(w.sdlWindow());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = int(p.x);
        e.button.y = int(p.y);
        SDL_PushEvent(&e);
    }
    static void PushFinger(GameWindow& w, Uint32 type, SDL_FingerID id, vx::Vec2 px) {
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(w.renderer().sdl(), &pw, &ph);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = px.x / float(pw);
        e.tfinger.y = px.y / float(ph);
        e.tfinger.windowID = SDL_GetWindowID(w.sdlWindow());
        SDL_PushEvent(&e);
    }
    static void PushWindowEvent(GameWindow& w, Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(w.sdlWindow());
        SDL_PushEvent(&e);
    }
    static vx::Vec2 ScreenOf(vx::Engine& e, vx::Vec3 world) {
        return e.camera().WorldToScreen(world);
    }

    vx::test::CleanGlobals clean;
    std::filesystem::path dir;
};

// The whole road: the vorlix program's game run renders the screen offscreen to a PNG.
TEST_F(SdlWindow, ScreenshotShowsEachElementWhereItBelongs) {
    const auto file = dir / "smoke.png";
    vx::cli::Options o;
    o.screen = smoke::kScreen;
    o.frames = 3;
    o.dataDir = dir.string();
    o.extra = {"--screenshot", file.string(), "--window_size", "540x960"};
    ASSERT_EQ(vx::RunGame(o), 0);
    Picture pic(IMG_Load(file.string().c_str()));
    ASSERT_TRUE(pic) << IMG_GetError();
    ASSERT_EQ(pic.width(), 540);
    ASSERT_EQ(pic.height(), 960);
    using smoke::kTurned;
    using V = vx::Vec3;

    EXPECT_TRUE(Near(pic.AtWorld(smoke::kSprite), 255, 0, 0));
    EXPECT_TRUE(Near(pic.AtWorld(smoke::kSprite + V{150, 0, 0}), 0, 0, 0));
    // Turned a quarter counter-clockwise: the right half (green) is on top now.
    EXPECT_TRUE(Near(pic.AtWorld(kTurned + V{0, 100, 0}), 0, 255, 0));
    EXPECT_TRUE(Near(pic.AtWorld(kTurned + V{0, -100, 0}), 0, 0, 255));
    EXPECT_TRUE(Near(pic.AtWorld(kTurned + V{100, 0, 0}), 0, 0, 0));
    // The raw image shows its texture twice: yellow, magenta, yellow, magenta.
    const int stripes[4][3] = {{255, 255, 0}, {255, 0, 255}, {255, 255, 0}, {255, 0, 255}};
    for (int i = 0; i < 4; ++i) {
        const auto c = pic.AtWorld(smoke::kRaw + V{-300.0f + 200.0f * float(i), 0, 0});
        EXPECT_TRUE(Near(c, stripes[i][0], stripes[i][1], stripes[i][2])) << "stripe " << i;
    }
    // The enabled button's image at full strength, the disabled one's dimmed.
    EXPECT_TRUE(Near(pic.AtWorld(smoke::kEnabled), 255, 255, 255));
    // A square sprite stretched over the button's wide rectangle, to its edges.
    EXPECT_TRUE(Near(pic.AtWorld(smoke::kEnabled + V{140, 65, 0}), 255, 255, 255));
    EXPECT_TRUE(Near(pic.AtWorld(smoke::kEnabled + V{160, 0, 0}), 0, 0, 0));
    const int dim =
        int(255 * vx::sdl::Renderer::kDisabledShade * vx::sdl::Renderer::kDisabledAlpha);
    EXPECT_TRUE(Near(pic.AtWorld(smoke::kDisabled), dim, dim, dim));
    // The label: a green run and white words inside its rectangle, nothing green around it.
    EXPECT_GT(pic.Count(smoke::kLabel, smoke::kLabelSize, smoke::IsGreenText), 100);
    EXPECT_GT(pic.Count(smoke::kLabel, smoke::kLabelSize, smoke::IsWhiteText), 100);
    EXPECT_EQ(pic.Count(smoke::kLabel + V{0, -275, 0}, {1000, 150}, smoke::IsGreenText), 0);
}

// A player that starts its sound as soon as its screen is built, as music does.
struct EarlySound : vx::Component {
    static inline bool onMixer = false, playing = false;
    vx::AudioSource* source = nullptr;
    void Awake() override {
        source = &object().Add<vx::AudioSource>();
        auto clip = std::make_shared<vx::AudioClip>();
        clip->samples.assign(44100, 500);
        source->clip = clip;
        source->SetLoop(true);
        source->Play();
    }
    void Update() override {
        onMixer = dynamic_cast<vx::sdl::MixerAudio*>(&engine().audio()) != nullptr;
        playing = onMixer && source->isPlaying();
    }
};

TEST_F(SdlWindow, FirstScreenIsBuiltWithTheWindowsAudioInPlace) {
    vx::Engine::RegisterScreen("SdlEarlySound",
                               [](vx::Engine& e) { e.Create("music").Add<EarlySound>(); });
    vx::Engine engine;
    vx::HostConfig config;
    config.firstScreen = "SdlEarlySound";
    config.frames = 2;
    config.screenshot = (dir / "sound.png").string();
    ASSERT_EQ(vx::sdl::RunWindow(engine, config), 0);
    EXPECT_EQ(engine.activeScreen(), "SdlEarlySound");
    EXPECT_TRUE(EarlySound::onMixer);
    EXPECT_TRUE(EarlySound::playing);
}

// A picture that changes once, a quarter of a second after the screen is shown.
struct LateChange : vx::Component {
    static inline double resumedAt = -1;
    static inline long long resumedFrame = -1;
    void Start() override { StartSequence(Change()); }
    vx::Sequence Change() {
        co_await vx::Wait(0.25f);
        resumedAt = engine().time();
        resumedFrame = engine().frame();
        object().localPosition.x += 100;
    }
};

// The loop runs on the wall clock here: half a second, 30 frames of the display rate, which
// the window's loop spends asleep but for a few frames.
TEST_F(SdlWindow, WhileNothingMovesTheLoopSleepsUntilTheNextDueTime) {
    vx::Engine::RegisterScreen("SdlLateChange", [](vx::Engine& e) {
        auto& o = e.Create("late");
        o.size = {200, 200};
        o.Add<vx::Image>().sprite = "test_red";
        o.Add<LateChange>();
    });
    vx::Engine engine;
    vx::HostConfig config;
    config.firstScreen = "SdlLateChange";
    config.frames = 30;
    ASSERT_EQ(vx::sdl::RunWindow(engine, config), 0);
    ASSERT_GT(LateChange::resumedFrame, 0);
    EXPECT_GE(LateChange::resumedAt + 1e-6, 0.25);
    // Awake for the first frames, asleep until the change, awake to show it, asleep again.
    EXPECT_LE(LateChange::resumedFrame, 8);
    EXPECT_LE(engine.frame(), 12);
}

TEST_F(SdlWindow, TapOnALinkOpensItsAddress) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    std::vector<std::string> opened;
    vx::Device::SetOpener([&](const std::string& url) { opened.push_back(url); });
    engine.LoadScreen(smoke::kScreen);
    win.Run();

    auto* label = engine.Find("label")->Get<vx::RichLabel>();
    ASSERT_EQ(label->linkBoxes.size(), 1u);
    const auto box = label->linkBoxes[0];
    EXPECT_EQ(box.link, smoke::kLink);
    // The link is on the second line: below the label's middle, inside its rectangle.
    EXPECT_LT(box.center.y, smoke::kLabel.y);
    EXPECT_GT(box.center.y - box.size.y / 2, smoke::kLabel.y - smoke::kLabelSize.y / 2);
    EXPECT_LT(std::abs(box.center.x) + box.size.x / 2, smoke::kLabelSize.x / 2);
    const Picture pic = Read(*win);
    EXPECT_GT(pic.Count({box.center.x, box.center.y, 0}, box.size, smoke::IsWhiteText), 20);

    // A tap on the first line opens nothing; one on the link opens it.
    const vx::Vec2 firstLine = ScreenOf(engine, {box.center.x, smoke::kLabel.y + 50, 0});
    PushMouse(*win, SDL_MOUSEBUTTONDOWN, firstLine);
    PushMouse(*win, SDL_MOUSEBUTTONUP, firstLine);
    win.Run();
    EXPECT_TRUE(opened.empty());
    const vx::Vec2 onLink = ScreenOf(engine, {box.center.x, box.center.y, 0});
    PushMouse(*win, SDL_MOUSEBUTTONDOWN, onLink);
    PushMouse(*win, SDL_MOUSEBUTTONUP, onLink);
    win.Run();
    EXPECT_EQ(opened, std::vector<std::string>{smoke::kLink});
}

TEST_F(SdlWindow, FirstFingerDrivesThePointerAndDisabledButtonsIgnoreIt) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    engine.LoadScreen(smoke::kScreen);
    win.Run();
    const vx::Vec2 on = ScreenOf(engine, smoke::kEnabled), off = ScreenOf(engine, smoke::kDisabled);

    PushFinger(*win, SDL_FINGERDOWN, 7, on);
    PushFinger(*win, SDL_FINGERUP, 7, on);
    win.Run();
    EXPECT_EQ(smoke::g_clicks, 1);
    EXPECT_TRUE(engine.pointer().released);
    EXPECT_EQ(engine.pointer().position, on);

    PushFinger(*win, SDL_FINGERDOWN, 7, off);
    PushFinger(*win, SDL_FINGERUP, 7, off);
    win.Run();
    EXPECT_EQ(smoke::g_disabledClicks, 0);

    // A second finger neither moves the pointer nor takes over the press.
    PushFinger(*win, SDL_FINGERDOWN, 7, on);
    PushFinger(*win, SDL_FINGERDOWN, 8, off);
    PushFinger(*win, SDL_FINGERMOTION, 8, off);
    PushFinger(*win, SDL_FINGERUP, 8, off);
    win.Run();
    EXPECT_TRUE(engine.pointer().held);
    EXPECT_EQ(engine.pointer().position, on);
    PushFinger(*win, SDL_FINGERUP, 7, on);
    win.Run();
    EXPECT_EQ(smoke::g_clicks, 2);
}

struct BackCounter : vx::Component {
    int* count;
    explicit BackCounter(int* c) : count(c) {}
    void Awake() override {
        engine().OnBack(this, [this] {
            ++*count;
            return true;
        });
    }
};

TEST_F(SdlWindow, EscapeAndBackKeysPressBack) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    int backs = 0;
    engine.Create("back").Add<BackCounter>(&backs);
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK, SDLK_SPACE}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
        win.Run();
    }
    EXPECT_EQ(backs, 2);
}

struct KeyLog : vx::Component {
    std::vector<std::string>* log;
    explicit KeyLog(std::vector<std::string>* l) : log(l) {}
    void Awake() override {
        engine().OnKey(this, [this](const vx::KeyPress& k) {
            log->push_back(std::to_string(int(k.key)) + (k.shift ? "S" : ""));
            return true;
        });
    }
};

TEST_F(SdlWindow, KeysReachTheEngineAsTheGamesKeysOncePerPress) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    std::vector<std::string> log;
    int backs = 0;
    engine.Create("keys").Add<KeyLog>(&log);
    engine.Create("back").Add<BackCounter>(&backs);
    struct Caso {
        SDL_Keycode code;
        Uint16 mod;
        Uint8 repeat;
    };
    using K = vx::Key;
    const Caso casos[] = {{SDLK_TAB, KMOD_LSHIFT, 0},
                          {SDLK_TAB, KMOD_NONE, 0},
                          {SDLK_4, KMOD_NONE, 0},
                          {SDLK_KP_7, KMOD_NONE, 0},
                          {SDLK_KP_0, KMOD_NONE, 0},
                          {SDLK_RETURN, KMOD_NONE, 0},
                          {SDLK_KP_ENTER, KMOD_NONE, 0},
                          {SDLK_SPACE, KMOD_NONE, 0},
                          {SDLK_LEFT, KMOD_NONE, 0},
                          {SDLK_RIGHT, KMOD_NONE, 0},
                          {SDLK_UP, KMOD_NONE, 0},
                          {SDLK_DOWN, KMOD_NONE, 1},
                          {SDLK_DOWN, KMOD_NONE, 0},
                          {SDLK_a, KMOD_NONE, 0},
                          {SDLK_z, KMOD_LSHIFT, 0},
                          {SDLK_q, KMOD_CAPS, 0},
                          {SDLK_BACKSPACE, KMOD_NONE, 0},
                          // Shortcuts and keys the game has no use for stay out.
                          {SDLK_c, KMOD_LCTRL, 0},
                          {SDLK_v, KMOD_RALT, 0},
                          {SDLK_s, KMOD_LGUI, 0},
                          {SDLK_b, KMOD_NONE, 1},
                          {SDLK_F1, KMOD_NONE, 0},
                          {SDLK_MINUS, KMOD_NONE, 0},
                          {SDLK_ESCAPE, KMOD_NONE, 0}};
    for (const Caso& c : casos) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.code;
        e.key.keysym.mod = c.mod;
        e.key.repeat = c.repeat;
        SDL_PushEvent(&e);
    }
    win.Run();
    auto n = [](K k, bool shift = false) { return std::to_string(int(k)) + (shift ? "S" : ""); };
    EXPECT_EQ(log, (std::vector<std::string>{n(K::Tab, true), n(K::Tab), n(K::Digit4), n(K::Digit7),
                                             n(K::Digit0), n(K::Enter), n(K::Enter), n(K::Space),
                                             n(K::Left), n(K::Right), n(K::Up), n(K::Down), n(K::A),
                                             n(K::Z, true), n(K::Q), n(K::Backspace)}));
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(engine.keyboardActive());
}

TEST_F(SdlWindow, TheFocusRingIsDrawnAroundTheFocusedButtonOnlyAfterAKey) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    engine.LoadScreen(smoke::kScreen);
    using R = vx::sdl::Renderer;
    auto ringItems = [&] {
        int n = 0;
        for (const auto& d : win->renderer().drawList())
            n += d.r == R::kFocusLight.r && d.g == R::kFocusLight.g && d.b == R::kFocusLight.b;
        return n;
    };
    auto isLight = [](smoke::Rgb c) {
        return Near(c, R::kFocusLight.r, R::kFocusLight.g, R::kFocusLight.b);
    };
    auto isDark = [](smoke::Rgb c) {
        return Near(c, R::kFocusDark.r, R::kFocusDark.g, R::kFocusDark.b);
    };

    // A mouse user: the screen put the focus on the label's link, still no ring.
    engine.SetFocus(engine.Find("label"));
    win.Run(2);
    // The light band's middle, just above the enabled button, and the dark band outside it.
    const float ppu = engine.camera().PixelsPerUnit();
    const vx::Vec2 top = ScreenOf(engine, smoke::kEnabled + vx::Vec3{0, 75, 0});
    const float gap = std::max(2.0f, R::kFocusGap * ppu),
                band = std::max(2.0f, R::kFocusBand * ppu);
    const vx::Vec2 light{top.x, top.y - gap - band * 0.5f};
    const vx::Vec2 dark{top.x, top.y - gap - band * 1.5f};
    EXPECT_EQ(ringItems(), 0);
    {
        win->renderer().Invalidate();
        win.Run();
        const Picture pic = Read(*win);
        EXPECT_FALSE(isLight(pic.At(light)));
    }

    // Tab: from the link to the enabled button (the disabled one is left out).
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_TAB;
    SDL_PushEvent(&e);
    win.Run();
    EXPECT_TRUE(win->renderer().drewLastFrame());
    EXPECT_EQ(ringItems(), 4);
    {
        const Picture pic = Read(*win);
        EXPECT_TRUE(isLight(pic.At(light)));
        EXPECT_TRUE(isDark(pic.At(dark)));
        // Below the button, and on both sides, too.
        const vx::Vec2 below = ScreenOf(engine, smoke::kEnabled + vx::Vec3{0, -75, 0});
        EXPECT_TRUE(isLight(pic.At({below.x, below.y + gap + band * 0.5f})));
        const vx::Vec2 right = ScreenOf(engine, smoke::kEnabled + vx::Vec3{150, 0, 0});
        EXPECT_TRUE(isLight(pic.At({right.x + gap + band * 0.5f, right.y})));
        // The button itself stays as it is drawn.
        EXPECT_TRUE(Near(pic.AtWorld(smoke::kEnabled), 255, 255, 255));
    }

    // Tab again: round to the link, whose ring goes around its drawn words.
    SDL_PushEvent(&e);
    win.Run();
    EXPECT_EQ(ringItems(), 4);
    const auto& boxes = engine.Find("label")->Get<vx::RichLabel>()->linkBoxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(vx::FocusRing(engine), (vx::FocusRect{boxes[0].center, boxes[0].size}));

    // A click elsewhere puts the keyboard away: the ring goes, the window is drawn again.
    PushMouse(*win, SDL_MOUSEBUTTONDOWN, ScreenOf(engine, {0, 900, 0}));
    PushMouse(*win, SDL_MOUSEBUTTONUP, ScreenOf(engine, {0, 900, 0}));
    win.Run();
    EXPECT_TRUE(win->renderer().drewLastFrame());
    EXPECT_EQ(ringItems(), 0);
}

// A hidden object marked KeepReady (a menu's next choice) has what it would draw rasterised
// in the frame after the one that brings it, and kept while it stays hidden: once shown it
// rasterises nothing. An unmarked hidden object costs nothing until it shows.
TEST_F(SdlWindow, AHiddenObjectKeptReadyShowsWithoutRasterisingAnything) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    auto& r = win->renderer();
    engine.Create("shown").size = {100, 100};
    engine.Find("shown")->Add<vx::Image>().sprite = "test_red";
    auto hidden = [&](const char* name, bool ready) -> vx::Object& {
        vx::Object& o = engine.Create(name);
        if (ready) o.Add<vx::KeepReady>();
        vx::Object& picture = engine.Create("picture", &o);
        picture.size = ready ? vx::Vec2{200, 120} : vx::Vec2{180, 100};
        picture.Add<vx::Image>().sprite = "test_halves";
        vx::Object& words = engine.Create("words", &o);
        words.size = {300, 80};
        words.Add<vx::Label>().text = ready ? "Ready" : "Later";
        o.SetActive(false);
        return o;
    };
    vx::Object& ready = hidden("ready", true);
    vx::Object& later = hidden("later", false);
    win.Run();
    EXPECT_EQ(r.sprites().rasterised(), 1u);  // the first frame: what it shows, alone
    EXPECT_EQ(r.texts().rasterised(), 0u);
    win.Run();
    EXPECT_EQ(r.sprites().rasterised(), 2u);
    EXPECT_EQ(r.texts().rasterised(), 1u);
    win.Run(300);  // long past the caches' keeping of what is not drawn
    ready.SetActive(true);
    win.Run();
    EXPECT_TRUE(r.drewLastFrame());
    EXPECT_EQ(r.sprites().rasterised(), 2u);
    EXPECT_EQ(r.texts().rasterised(), 1u);
    later.SetActive(true);
    win.Run();
    EXPECT_EQ(r.sprites().rasterised(), 3u);
    EXPECT_EQ(r.texts().rasterised(), 2u);
}

TEST_F(SdlWindow, UnchangedFrameIsNotDrawnAgainAndTextRasterisesOncePerChange) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    engine.LoadScreen(smoke::kScreen);
    auto& r = win->renderer();
    win.Run();
    EXPECT_TRUE(r.drewLastFrame());
    const size_t texts = r.texts().rasterised(), sprites = r.sprites().rasterised();
    EXPECT_GT(texts, 0u);

    win.Run(5);
    EXPECT_FALSE(r.drewLastFrame());
    EXPECT_EQ(r.framesDrawn(), 1);

    engine.Find("label")->localPosition.x += 10;  // moved, same text
    win.Run(3);
    EXPECT_EQ(r.framesDrawn(), 2);
    EXPECT_EQ(r.texts().rasterised(), texts);
    EXPECT_EQ(r.sprites().rasterised(), sprites);

    engine.Find("label")->Get<vx::RichLabel>()->text = "changed";
    win.Run(3);
    EXPECT_EQ(r.framesDrawn(), 3);
    EXPECT_EQ(r.texts().rasterised(), texts + 1);

    engine.Find("sprite")->Get<vx::Image>()->color = {0, 0, 1, 1};  // a tint is not a raster
    win.Run();
    EXPECT_EQ(r.framesDrawn(), 4);
    EXPECT_EQ(r.sprites().rasterised(), sprites);
    EXPECT_TRUE(Near(Read(*win).At(ScreenOf(engine, smoke::kSprite)), 0, 0, 0));

    r.Invalidate();  // as when the window is uncovered
    win.Run();
    EXPECT_EQ(r.framesDrawn(), 5);
}

// Redrawing only around what changed leaves the same picture as drawing everything.
TEST_F(SdlWindow, PartialRedrawEqualsAFullOne) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    engine.LoadScreen(smoke::kScreen);
    auto& r = win->renderer();
    win.Run();
    vx::Object* sprite = engine.Find("sprite");
    vx::Object* turned = engine.Find("turned");
    const std::function<void()> changes[] = {
        [&] {
            sprite->localPosition = {250, 550, 0};
        },  // onto the turned image
        [&] {
            sprite->localPosition = {100, 150, 0};
        },  // onto the label
        [&] { turned->localRotation.z = 63; },
        [&] {
            sprite->Get<vx::Image>()->color = {0, 1, 0, 0.5f};
        },
        [&] {
            engine.Find("raw")->Get<vx::RawImage>()->color = {1, 1, 1, 0.4f};
        },
        // Changes far apart in one frame: each place is redrawn, the rest left as it is.
        [&] {
            sprite->localPosition = {-320, 620, 0};
            engine.Find("enabled")->Get<vx::Image>()->color = {1, 0, 0, 1};
        },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        const long long partial = r.partialFrames();
        win.Run();
        EXPECT_EQ(r.partialFrames(), partial + 1);
        const Picture part = Read(*win);
        r.Invalidate();
        win.Run();
        EXPECT_EQ(r.partialFrames(), partial + 1);
        const SDL_Point d = part.FirstDifference(Read(*win));
        EXPECT_EQ(d.x, -1) << "differs at " << d.x << ", " << d.y;
    }
    // An object that comes or goes redraws everything.
    engine.Remove(sprite);
    const long long partial = r.partialFrames(), drawn = r.framesDrawn();
    win.Run();
    EXPECT_EQ(r.framesDrawn(), drawn + 1);
    EXPECT_EQ(r.partialFrames(), partial);
}

TEST_F(SdlWindow, TurnedAndScaledImagesKeepTheirTintAndOpacity) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    auto& parent = engine.Create("parent");
    parent.localRotation.z = 30;
    parent.scale = 2;
    parent.Add<vx::CanvasGroup>().alpha = 0.5f;
    auto& child = engine.Create("child", &parent);
    child.localRotation.z = 15;
    child.size = {100, 100};
    auto& image = child.Add<vx::Image>();
    image.sprite = "test_white";
    image.color = {1, 0.5f, 0, 1};
    win.Run();
    const Picture pic = Read(*win);
    EXPECT_TRUE(Near(pic.AtWorld({0, 0, 0}), 128, 64, 0));
    // 200 wide after scaling, and turned 45°: a diamond, reaching 141 along the axes.
    EXPECT_TRUE(Near(pic.AtWorld({85, 85, 0}), 0, 0, 0));
    EXPECT_TRUE(Near(pic.AtWorld({130, 0, 0}), 128, 64, 0));
    EXPECT_TRUE(Near(pic.AtWorld({0, -130, 0}), 128, 64, 0));
    EXPECT_TRUE(Near(pic.AtWorld({150, 0, 0}), 0, 0, 0));
}

TEST_F(SdlWindow, ImageWithoutSpriteIsAPlainColourOverWhatIsBelow) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    smoke::Put(engine, "below", {}, {400, 400}).Add<vx::Image>().sprite = "test_red";
    smoke::Put(engine, "veil", {}, {200, 800}).Add<vx::Image>().color = {0, 0, 1, 0.5f};
    win.Run();
    const Picture pic = Read(*win);
    EXPECT_TRUE(Near(pic.AtWorld({0, 0, 0}), 128, 0, 128));
    EXPECT_TRUE(Near(pic.AtWorld({0, 300, 0}), 0, 0, 128));
    EXPECT_TRUE(Near(pic.AtWorld({150, 0, 0}), 255, 0, 0));
}

// A shade over the whole screen is one flat colour: drawn as a filled rectangle of it, tinted
// as the picture would be, not as a texture stretched far past the window.
TEST_F(SdlWindow, AFlatPictureIsDrawnAsAFilledRectangleOfItsColour) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    smoke::Put(engine, "below", {}, {400, 400}).Add<vx::Image>().sprite = "test_white";
    auto& image = smoke::Put(engine, "shade", {}, {6000, 6000}).Add<vx::Image>();
    image.sprite = "test_red";
    image.color = {1, 1, 1, 0.5f};
    win.Run(2);
    const auto& list = win->renderer().drawList();
    ASSERT_EQ(list.size(), 2u);
    const vx::sdl::DrawItem& d = list.back();
    EXPECT_EQ(d.texture, win->renderer().sprites().White().id());
    EXPECT_EQ(std::vector<int>({d.r, d.g, d.b, d.a}), std::vector<int>({255, 0, 0, 128}));
    EXPECT_GT(d.w, 2000);
    const Picture pic = Read(*win);
    EXPECT_TRUE(Near(pic.AtWorld({0, 0, 0}), 255, 127, 127));  // over the white square
    EXPECT_TRUE(Near(pic.AtWorld({0, 600, 0}), 128, 0, 0));    // over the black window
}

// On the software renderer a stretched picture costs the whole of itself in every place of a
// partial frame it touches: changes scattered over a stretched background redraw the window
// once, a single change still only around itself; both show what a whole redraw shows.
TEST_F(SdlWindow, ScatteredChangesOverAStretchedBackgroundRedrawTheWindowOnce) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    auto& back = engine.Create("back");
    back.size = {1400, 2200};  // beyond the window both ways: rasterised at half the density
    back.Add<vx::Image>().sprite = "test_rows";
    std::vector<vx::Image*> dots;
    for (int i = 0; i < 24; ++i) {
        auto& dot = engine.Create("dot" + std::to_string(i));
        dot.size = {40, 40};
        dot.localPosition = {-450 + 180.0f * float(i % 6), -800 + 400.0f * float(i / 6), 0};
        dots.push_back(&dot.Add<vx::Image>());
        dots.back()->sprite = "test_white";
    }
    auto& r = win->renderer();
    win.Run(2);
    struct Case {
        const char* what;
        size_t changed;
        bool partial;
    };
    const Case cases[] = {{"all of them", dots.size(), false}, {"one", 1, true}};
    float shade = 0.9f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < c.changed; ++i) dots[i]->color = {shade, 0, 0, 1};
        shade -= 0.2f;
        const long long partial = r.partialFrames(), drawn = r.framesDrawn();
        win.Run();
        EXPECT_EQ(r.framesDrawn(), drawn + 1);
        EXPECT_EQ(r.partialFrames(), partial + (c.partial ? 1 : 0));
        const Picture part = Read(*win);
        r.Invalidate();
        win.Run();
        const SDL_Point d = part.FirstDifference(Read(*win));
        EXPECT_EQ(d.x, -1) << "differs at " << d.x << ", " << d.y;
    }
}

TEST_F(SdlWindow, LandscapeWindowShowsTheWholeCanvas) {
    vx::test::AttachedWindow win(1000, 700);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    engine.LoadScreen(smoke::kScreen);
    win.Run();
    EXPECT_EQ(engine.camera().screenSize, (vx::Vec2{1000, 700}));
    const Picture pic = Read(*win);
    EXPECT_TRUE(Near(pic.At(ScreenOf(engine, smoke::kSprite)), 255, 0, 0));
    EXPECT_TRUE(Near(pic.At(ScreenOf(engine, smoke::kEnabled)), 255, 255, 255));
    // The canvas' top and bottom edges are on screen.
    EXPECT_GE(ScreenOf(engine, {0, 960, 0}).y, 0);
    EXPECT_LE(ScreenOf(engine, {0, -960, 0}).y, 700);

    SDL_SetWindowSize(win->sdlWindow(), 600, 1000);
    win.Run();
    EXPECT_EQ(engine.camera().screenSize, (vx::Vec2{600, 1000}));
    EXPECT_TRUE(Near(Read(*win).At(ScreenOf(engine, smoke::kSprite)), 255, 0, 0));
}

TEST_F(SdlWindow, MissingArtIsLoggedOnceNamingItsPathAndDrawsNothing) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    auto& o = engine.Create("ghost");
    o.size = {400, 400};
    o.Add<vx::Image>().sprite = "test_missing";
    vx::Log::Capture log;
    win.Run(3);
    o.size = {500, 500};
    win.Run(3);
    EXPECT_EQ(log.Count("test_missing.svg"), 1u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, vx::LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("art/test_missing.svg"), std::string::npos);
    EXPECT_TRUE(Near(Read(*win).At(ScreenOf(engine, {})), 0, 0, 0));
}

// Art files that cannot be read: one line each, naming the file and why, nothing drawn, and
// neither a FIFO nor an oversized file is waited on or read whole.
TEST_F(SdlWindow, UnreadableArtIsLoggedOnceWithItsReason) {
    std::filesystem::create_directories(dir / "art" / "folder.svg");
    ASSERT_EQ(::mkfifo((dir / "art" / "fifo.svg").c_str(), 0600), 0);
    std::ofstream(dir / "art" / "huge.svg") << "<svg";
    std::filesystem::resize_file(dir / "art" / "huge.svg", vx::file_limits::kArt + 1);
    vx::Resources::SetRoot(dir);
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    const std::pair<const char*, const char*> cases[] = {
        {"folder", "it is a folder"},
        {"fifo", "it is not a regular file"},
        {"huge", "it is larger than 8 MB"},
    };
    vx::Log::Capture log;
    for (const auto& [name, why] : cases) {
        auto& o = engine.Create(name);
        o.size = {300, 300};
        o.Add<vx::Image>().sprite = name;
    }
    win.Run(3);
    ASSERT_EQ(log.lines().size(), 3u);
    for (const auto& [name, why] : cases)
        EXPECT_EQ(
            log.Count(std::string("sprite '") + name + "': art file " +
                      (dir / "art" / (std::string(name) + ".svg")).string() + " not read: " + why),
            1u)
            << name;
    EXPECT_TRUE(Near(Read(*win).At(ScreenOf(engine, {})), 0, 0, 0));
}

TEST_F(SdlWindow, BackgroundPausesAudioAndFlushesPreferences) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    vx::Engine& engine = win.engine;
    ASSERT_NE(win->audio(), nullptr);
    win.Run();
    auto clip = std::make_shared<vx::AudioClip>();
    clip->samples.assign(4410, 1000);
    auto& source = engine.Create("music").Add<vx::AudioSource>();
    source.clip = clip;
    source.SetLoop(true);
    source.Play();
    const auto file = dir / "prefs.txt";
    vx::Prefs::UseFile(file);
    vx::Prefs::SetInt("k", 7);

    PushWindowEvent(*win, SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(win->HandleEvents(engine));
    EXPECT_TRUE(win->inBackground());
    EXPECT_EQ(Mix_Paused(-1), 1);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("i k 7"), std::string::npos);

    PushWindowEvent(*win, SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(win->HandleEvents(engine));
    EXPECT_FALSE(win->inBackground());
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_TRUE(source.isPlaying());
    const long long drawn = win->renderer().framesDrawn();
    win->Frame(engine, kFrame);
    EXPECT_EQ(win->renderer().framesDrawn(), drawn + 1);  // drawn again on the way back
}

TEST_F(SdlWindow, PlatformFactsComeFromSdlWhereTheEnvironmentHasNone) {
    const char* vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "XDG_DATA_HOME"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* v : vars) {
        if (const char* old = std::getenv(v)) saved.emplace_back(v, old);
        unsetenv(v);
    }
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    setenv("LANGUAGE", "pt_BR", 1);  // what SDL reports here
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    vx::Device::UseEnvironmentLocale();  // as in a new process: none taken from SDL yet
    vx::sdl::StartSdlPlatform();
    EXPECT_EQ(vx::Device::SystemLanguage(), "Spanish");  // the environment's locale stands
    unsetenv("LC_ALL");
    vx::Device::SetLocale("");  // as on a system without locale variables
    const std::filesystem::path data = vx::sdl::StartSdlPlatform();
    EXPECT_EQ(vx::Device::SystemLanguage(), "Portuguese");
    EXPECT_EQ(vx::Device::CountryCode(), "BR");
    EXPECT_EQ(data.parent_path(), dir / "vorlix");  // the folder, with its closing separator
    EXPECT_TRUE(std::filesystem::is_directory(data));

    for (const char* v : vars) unsetenv(v);
    for (const auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
    vx::Device::SetLocale("en_US");
}

TEST_F(SdlWindow, ClosingTheWindowEndsTheLoop) {
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(win->HandleEvents(win.engine));
}

TEST_F(SdlWindow, NoDisplayOrNoFontIsAClearErrorNotACrash) {
    vx::sdl::WindowOptions options;
    std::string error;
    {
        setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
        vx::Engine engine;
        vx::Log::Capture log;
        EXPECT_EQ(vx::sdl::RunWindow(engine, vx::HostConfig{}), 1);
        EXPECT_TRUE(log.Contains("cannot open a window"));
    }
    {
        // Nothing to show a window on: SDL would fall back to a driver that shows nothing.
        const char* vars[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
        std::vector<std::pair<std::string, std::string>> saved;
        for (const char* v : vars) {
            if (const char* old = std::getenv(v)) saved.emplace_back(v, old);
            unsetenv(v);
        }
        EXPECT_EQ(GameWindow::Open(options, error), nullptr);
        EXPECT_NE(error.find("no display found"), std::string::npos) << error;
        for (const auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    {
        // Fonts the window cannot use and nothing to fall back to.
        const std::vector<std::filesystem::path> fonts = {dir / "no_such_font.ttf",
                                                          dir / "nor_this.ttf"};
        ASSERT_EQ(TTF_Init(), 0);
        vx::sdl::Fonts f;
        EXPECT_FALSE(f.Load(fonts, error));
        for (const auto& font : fonts)
            EXPECT_NE(error.find(font.string()), std::string::npos) << error;
        TTF_Quit();
    }
    {
        // A named font that is missing: one line, and the window draws with the bundled font.
        const auto font = dir / "no_such_font.ttf";
        vx::Settings::Set("font", font.string());
        vx::Log::Capture log;
        EXPECT_NE(GameWindow::Open(options, error), nullptr) << error;
        EXPECT_EQ(log.Count(font.string() + " not found; using the bundled font"), 1u);
    }
}

// Fonts that are no fonts: each gets one log line naming it and the reason, and the bundled
// font is used; a FIFO or a device is never waited on or read without end.
TEST_F(SdlWindow, AFontThatIsNoFontIsLoggedAndTheBundledOneIsUsed) {
    ASSERT_EQ(TTF_Init(), 0);
    std::ofstream(dir / "text.ttf") << "this is not a font\n";
    std::ofstream(dir / "empty.ttf");
    ASSERT_EQ(::mkfifo((dir / "fifo.ttf").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.ttf");
    struct Case {
        std::filesystem::path font;
        const char* why;
    };
    const Case cases[] = {
        {dir / "text.ttf", "it is not a font"},         {dir / "empty.ttf", "it is not a font"},
        {dir / "fifo.ttf", "it is not a regular file"}, {dir / "folder.ttf", "it is a folder"},
        {"/dev/zero", "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font.string());
        vx::Settings::Set("font", c.font.string());
        vx::Log::Capture log;
        vx::sdl::Fonts f;
        std::string error;
        ASSERT_TRUE(f.Load(error)) << error;
        EXPECT_EQ(f.file().filename(), "DejaVuSans.ttf");
        EXPECT_NE(f.At(20), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, vx::LogLevel::Error);
        EXPECT_EQ(
            log.lines()[0].text.rfind("font file " + c.font.string() + " not used: " + c.why, 0),
            0u)
            << log.lines()[0].text;
    }
    TTF_Quit();
}

TEST_F(SdlWindow, WithoutASoundDeviceTheGamePlaysSilently) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    vx::Log::Capture log;
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    EXPECT_EQ(win->audio(), nullptr);
    EXPECT_EQ(log.Count("audio: no sound device"), 1u);
    EXPECT_NE(dynamic_cast<vx::SilentAudio*>(&win.engine.audio()), nullptr);
}

}  // namespace
