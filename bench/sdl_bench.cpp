// The SDL backend's frame cost with the software renderer, drawn offscreen: a full match-like
// screen (60 sprites, 20 labels) drawn every frame, the same screen when nothing changes
// (nothing is drawn), and building the draw list alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "platform/sdl/window.h"

namespace {

// Measures what a window frame costs when the whole screen, nothing or one piece has changed since
// the frame before. The screen's builder is registered under this name during static
// initialisation. Each benchmark then makes a Scene, which writes the art, opens a window on it,
// loads the screen by name and runs one frame ahead of the timing. The benchmarks differ in what
// they do between frames, and two of them check afterwards that the renderer really skipped the
// work it was meant to skip.
constexpr const char* kScreen = "SdlBenchFull";

// Art for the screen, written to a folder of its own.
void WriteArt(const std::filesystem::path& root) {
    const auto art = root / "art";
    std::filesystem::create_directories(art);
    // The name becomes the file's stem, and BuildFull's sprites and texture must use the same one:
    // "bench_tile" is written to art/bench_tile.svg. The stream is a temporary, so the file is
    // closed when the statement ends, before anything loads it.
    auto svg = [&](const char* name, const std::string& body, int w, int h) {
        std::ofstream(art / (std::string(name) + ".svg"))
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
            << "\" viewBox=\"0 0 " << w << " " << h << "\">" << body << "</svg>\n";
    };
    svg("bench_tile",
        "<rect width='64' height='64' fill='#203050'/><circle cx='32' cy='32' r='20' "
        "fill='#284068'/>",
        64, 64);
    svg("bench_board",
        "<rect width='700' height='600' rx='40' fill='#1a5fd0'/>"
        "<rect x='20' y='20' width='660' height='560' rx='30' fill='none' stroke='#0b3a8a' "
        "stroke-width='12'/>",
        700, 600);
    svg("bench_piece_a",
        "<circle cx='50' cy='50' r='46' fill='#e03030' stroke='#801010' stroke-width='6'/>"
        "<circle cx='38' cy='38' r='12' fill='#ff9090' opacity='0.6'/>",
        100, 100);
    svg("bench_piece_b",
        "<circle cx='50' cy='50' r='46' fill='#f0c020' stroke='#906000' stroke-width='6'/>"
        "<circle cx='38' cy='38' r='12' fill='#fff0a0' opacity='0.6'/>",
        100, 100);
    svg("bench_card",
        "<rect width='100' height='140' rx='14' fill='#ffffff' stroke='#333' stroke-width='4'/>",
        100, 140);
    svg("bench_button", "<rect width='300' height='120' rx='60' fill='#30a050'/>", 300, 120);
    svg("bench_icon", "<path d='M50 5 L95 95 L5 95 Z' fill='#ffffff'/>", 100, 100);
}

vx::Object& Put(vx::Engine& e, const std::string& name, vx::Vec3 at, vx::Vec2 size,
                vx::Object* parent = nullptr) {
    auto& o = e.Create(name, parent);
    o.localPosition = at;
    o.size = size;
    return o;
}

vx::Label& Text(vx::Engine& e, const std::string& text, vx::Vec3 at, float fontSize,
                vx::Object* parent = nullptr) {
    auto& l = Put(e, "text", at, {800, 120}, parent).Add<vx::Label>();
    l.text = text;
    l.fontSize = fontSize;
    return l;
}

// 60 sprites (background, board, 42 pieces, 8 cards, 4 buttons, 4 icons) and 20 labels.
void BuildFull(vx::Engine& e) {
    auto& bg = Put(e, "background", {}, {1080, 1920}).Add<vx::RawImage>();
    bg.texture = "bench_tile";
    bg.uvRect = {0, 0, 6, 10};
    Put(e, "board", {0, -100, 0}, {1000, 860}).Add<vx::Image>().sprite = "bench_board";
    // Seven columns at x -420 to 420 and six rows at y -450 to 250, centred on the board's own (0,
    // -100). At 140 apart and 120 wide, neighbours keep a gap of 20. The two sprites alternate
    // like a chessboard, 21 of each.
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 6; ++y)
            Put(e, "piece", {-420.0f + 140.0f * float(x), -450.0f + 140.0f * float(y), 0},
                {120, 120})
                .Add<vx::Image>()
                .sprite = (x + y) % 2 ? "bench_piece_a" : "bench_piece_b";
    for (int i = 0; i < 8; ++i) {
        auto& card = Put(e, "card", {-420.0f + 120.0f * float(i), 600, 0}, {100, 140});
        card.Add<vx::Image>().sprite = "bench_card";
        // Gives -8, 0, 8 in turn, so five of the eight cards are drawn rotated and the other three
        // upright.
        card.localRotation.z = float(i % 3 - 1) * 8.0f;
        Text(e, std::to_string(i + 1), {0, 0, 0}, 48, &card).color = {0, 0, 0, 1};
    }
    const char* buttons[] = {"Play", "Restart", "Menu", "Settings"};
    for (int i = 0; i < 4; ++i) {
        auto& b = Put(e, "button", {-390.0f + 260.0f * float(i), -820, 0}, {240, 100});
        b.Add<vx::Image>().sprite = "bench_button";
        // The last button, "Settings", is the one that is not interactable, so the screen holds
        // both states.
        b.Add<vx::Button>().interactable = i != 3;
        Text(e, buttons[i], {0, 0, 0}, 40, &b);
        Put(e, "icon", {-390.0f + 260.0f * float(i), -720, 0}, {60, 60}).Add<vx::Image>().sprite =
            "bench_icon";
    }
    Text(e, "Vorlix", {0, 860, 0}, 110);
    Text(e, "Player 1", {-350, 760, 0}, 50);
    Text(e, "Computer", {350, 760, 0}, 50);
    Text(e, "Your turn", {0, 420, 0}, 64);
    Text(e, "Level 3", {-400, 420, 0}, 36);
    Text(e, "Crazy rules", {400, 420, 0}, 36);
    Text(e, "Wins 4 · Losses 2", {0, -620, 0}, 40);
    // The twentieth label, after eight on cards, four on buttons and seven plain ones. Its colour
    // and link tags bring rich text into the measured frame.
    auto& rich = Put(e, "rich", {0, -960 + 60, 0}, {1000, 100}).Add<vx::RichLabel>();
    rich.fontSize = 32;
    rich.text =
        "<color=#ffcc00>Tip:</color> drop four in a row. "
        "<link=\"https://example.com\">Rules</link>";
}

// The variable exists for its initialiser, which registers the screen before a Scene can ask for
// it by name.
const bool kRegistered = [] {
    vx::Engine::RegisterScreen(kScreen, BuildFull);
    return true;
}();

// Owns the window and the engine that a benchmark steps. The constructor's order matters: the SDL
// variables must be set before the window opens, and the art and resource root must be in place
// before the screen loads. The warm-up frame also leaves a drawn list for later frames to be
// compared with.
struct Scene {
    std::unique_ptr<vx::sdl::GameWindow> window;
    vx::Engine engine;
    explicit Scene(int w, int h) {
        // The final 1 overwrites a value inherited from the shell, so the benchmark runs without a
        // display or sound device wherever it is started.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const auto root = std::filesystem::temp_directory_path() / "vorlix_sdl_bench";
        // Each Scene writes the same files to the same folder again, which replaces their contents
        // and leaves nothing to accumulate between runs.
        WriteArt(root);
        vx::Resources::SetRoot(root);
        vx::sdl::WindowOptions o;
        o.width = w;
        o.height = h;
        // With vsync on, a frame could wait for the display and the time would show the refresh
        // rate instead of the work.
        o.vsync = false;
        std::string error;
        window = vx::sdl::GameWindow::Open(o, error);
        if (!window) std::abort();
        window->Attach(engine);
        engine.LoadScreen(kScreen);
        window->Frame(engine, 1.0f / 60.0f);  // caches filled
    }
    // Detaches while both members are still alive; the engine is destroyed next and the window
    // last, in reverse order of declaration.
    ~Scene() { window->Detach(engine); }
};

// Every frame drawn: the screen's whole cost with the software renderer.
void BM_FullScreenDrawn(benchmark::State& state) {
    Scene s(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // Without this the list would match the previous frame's and nothing would be drawn, which
        // is the case BM_FullScreenUnchanged times.
        s.window->renderer().Invalidate();
        s.window->Frame(s.engine, 1.0f / 60.0f);
    }
    state.counters["items"] = double(s.window->renderer().drawList().size());
}
BENCHMARK(BM_FullScreenDrawn)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// Nothing changed: the list is built and compared, and nothing is drawn.
void BM_FullScreenUnchanged(benchmark::State& state) {
    Scene s(540, 960);
    for (auto _ : state) s.window->Frame(s.engine, 1.0f / 60.0f);
    // Looks at the last frame of the loop. The Scene's warm-up frame has already done the first
    // drawing, so even the first timed frame has nothing new.
    if (s.window->renderer().drewLastFrame()) state.SkipWithError("an unchanged frame was drawn");
}
BENCHMARK(BM_FullScreenUnchanged)->Unit(benchmark::kMicrosecond);

// One piece moves every frame: only the part of the window around it is drawn again, and no
// text or sprite is rasterised.
void BM_FullScreenOneMoving(benchmark::State& state) {
    Scene s(int(state.range(0)), int(state.range(1)));
    // All 42 pieces share this name. Whichever one is found will do, since the loop sets its
    // height and leaves its column alone.
    vx::Object* piece = s.engine.Find("piece");
    // Read after the warm-up frame, so the first rasterising of the art and texts is already
    // counted and any later rise comes from the loop.
    const size_t rasters =
        s.window->renderer().sprites().rasterised() + s.window->renderer().texts().rasterised();
    float t = 0;
    for (auto _ : state) {
        // Moves 7 units a frame and wraps every 100 frames: y goes from -443 on the first frame up
        // to 243 on the 99th, then back to -450. The piece stays within the height of its column,
        // and its position differs from the last on every frame.
        piece->localPosition.y = -450.0f + std::fmod(t += 7.0f, 700.0f);
        s.window->Frame(s.engine, 1.0f / 60.0f);
    }
    if (s.window->renderer().sprites().rasterised() + s.window->renderer().texts().rasterised() !=
        rasters)
        state.SkipWithError("a moving piece rasterised again");
}
BENCHMARK(BM_FullScreenOneMoving)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond);

}  // namespace
