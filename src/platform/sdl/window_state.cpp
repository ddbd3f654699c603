/*
 * Turns the window's place and its two switches into a short key = value text and back, and keeps
 * that text in a file. Loading runs the text through ParseWindowState, which accepts it only when
 * all six entries are there and in range; saving formats the state and swaps it in by a rename.
 * FitsADisplay and DisplayBounds do not touch the file: together they let a caller judge whether a
 * loaded place is still on screen.
 */
#include "platform/sdl/window_state.h"

#include <charconv>
#include <cstdio>
#include <random>
#include <system_error>

#include "core/files.h"
#include "core/ini_lines.h"
#include "core/log.h"

namespace vx::sdl {
namespace {
constexpr std::size_t kMaxFileBytes = 4096;
// Far beyond any display, short of overflowing when added up.
constexpr int kMaxCoordinate = 1 << 20;

}  // namespace

std::optional<WindowState> ParseWindowState(std::string_view text, std::string& why) {
    WindowState s;
    struct Entry {
        std::string_view key;
        int* value;
        int min, max;
        bool seen = false;
    };
    // The table points at ints, so both switches are read into ints limited to 0 and 1 and become
    // bools at the end.
    int maximized = 0, fullscreen = 0;
    Entry entries[] = {
        {"x", &s.x, -kMaxCoordinate, kMaxCoordinate},
        {"y", &s.y, -kMaxCoordinate, kMaxCoordinate},
        {"width", &s.width, 1, kMaxCoordinate},
        {"height", &s.height, 1, kMaxCoordinate},
        {"maximized", &maximized, 0, 1},
        {"fullscreen", &fullscreen, 0, 1},
    };
    bool bad = false;
    ForEachIniLine(text, [&](const IniLine& line) {
        Entry* entry = nullptr;
        for (Entry& e : entries)
            if (line.hasEquals && e.key == line.key) entry = &e;
        if (!entry) {
            why = "line " + std::to_string(line.number) + " is no entry of a window";
            // Marks the text as bad and returns false in one step; the flag carries the refusal
            // out of the lambda.
            return !(bad = true);
        }
        int v = 0;
        const std::string_view value = line.value;
        const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // from_chars takes no leading space or plus sign, and the end check refuses leftovers:
        // "12px" stops after 12. An empty value or one too big for an int sets ec.
        if (ec != std::errc() || p != value.data() + value.size() || v < entry->min ||
            v > entry->max) {
            why = "line " + std::to_string(line.number) + ": " + std::string(line.key) +
                  " is not a whole number from " + std::to_string(entry->min) + " to " +
                  std::to_string(entry->max);
            return !(bad = true);
        }
        *entry->value = v;
        entry->seen = true;
        return true;
    });
    if (bad) return std::nullopt;
    for (const Entry& e : entries)
        if (!e.seen) {
            why = "it has no " + std::string(e.key);
            return std::nullopt;
        }
    s.maximized = maximized == 1;
    s.fullscreen = fullscreen == 1;
    return s;
}

std::string FormatWindowState(const WindowState& s) {
    return "# The game's window when it was last closed.\n"
           "x = " +
           std::to_string(s.x) + "\ny = " + std::to_string(s.y) +
           "\nwidth = " + std::to_string(s.width) + "\nheight = " + std::to_string(s.height) +
           "\nmaximized = " + (s.maximized ? "1" : "0") +
           "\nfullscreen = " + (s.fullscreen ? "1" : "0") + "\n";
}

std::optional<WindowState> LoadWindowState(const std::filesystem::path& file) {
    const FileContent content = ReadFileLimited(file, kMaxFileBytes);
    std::string why = content.error;
    if (content.missing) return std::nullopt;
    if (content.bytes)
        if (auto state = ParseWindowState(*content.bytes, why)) return state;
    Log::Error("window state " + file.string() + " not used: " + why +
               "; the window opens at its usual place");
    return std::nullopt;
}

bool SaveWindowState(const std::filesystem::path& file, const WindowState& state) {
    const std::string text = FormatWindowState(state);
    // A temporary file of this write's own ("x": created here, never one that was there).
    const std::filesystem::path tmp =
        file.string() + "." + std::to_string(std::random_device{}()) + ".tmp";
    // With "x", fopen fails when the name is taken; `out` is then null, and the cleanup below
    // leaves that other file alone.
    std::FILE* out = std::fopen(tmp.string().c_str(), "wbx");
    bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose writes out what is still buffered, so a full disk may show only here, which is why it
    // comes before the rename.
    if (out && std::fclose(out) != 0) ok = false;
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, file, ec);
    if (!ok || ec) {
        if (out) std::filesystem::remove(tmp, ec);
        Log::Error("could not keep the window's place in " + file.string());
        return false;
    }
    return true;
}

bool FitsADisplay(const WindowState& s, const std::vector<SDL_Rect>& displays) {
    // Edges may touch, but one display must hold it all: 540x960 at 120,80 ends at 660,1040 and
    // fits a 1920x1080 display at 0,0; at y = 130 it ends at 1090 and does not.
    for (const SDL_Rect& d : displays)
        if (s.x >= d.x && s.y >= d.y && s.x + s.width <= d.x + d.w && s.y + s.height <= d.y + d.h)
            return true;
    return false;
}

std::vector<SDL_Rect> DisplayBounds() {
    std::vector<SDL_Rect> out;
    const int n = SDL_GetNumVideoDisplays();
    // SDL gives a negative count on failure; the loop then does not run and the list stays empty.
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back(r);
    }
    return out;
}

}  // namespace vx::sdl
