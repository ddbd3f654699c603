#pragma once
// Running the game: start-up of the platform services, the first screen, and the frame loop
// of a backend (a window, or headless).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vx {

// What a run of the game is told from outside: the options shared by every run of the
// program (the command line parses them; a browser or phone shell would fill them in itself).
struct RunOptions {
    std::optional<uint64_t> seed;    // --seed S
    std::string dataDir;             // --data-dir DIR
    std::string assetsDir;           // --assets DIR (empty: the program's own, see resources.h)
    std::string screen;              // --screen NAME
    int frames = -1;                 // --frames N (-1: run until closed)
    bool headless = false;           // --headless
    bool verbose = false;            // --verbose: the log's plain lines on the terminal too
    std::vector<std::string> extra;  // --key value pairs that set entries of the settings
};

struct HostConfig {
    std::string firstScreen;
    int frames = -1;         // stop after this many frames; -1 until the window closes
    std::string screenshot;  // save the last frame here (window backend)
};

// A window backend's loop: opens its window, makes itself the engine's drawer and audio,
// loads `config.firstScreen` (so that what the first screen plays and shows from its first
// calls on reaches the window and the sound device), and runs `engine` until closed or
// `config.frames` have run; returns the process exit code.
using WindowLoop = std::function<int(Engine& engine, const HostConfig& config)>;
void SetWindowLoop(WindowLoop loop);
bool HasWindowLoop();

// A window backend's start-up step. It runs in windowed runs only, before the platform starts
// and so before the first screen is built: it may set device facts (locale, address opener)
// and returns the platform's per-user data folder, used unless --data-dir or the data_dir
// setting names one (empty: the default folder).
using WindowStart = std::function<std::filesystem::path()>;
void SetWindowStart(WindowStart start);

// A backend whose runs take their arguments from a browser page's address: they may name no
// file to write, since anybody can send a link. --log_file and --screenshot are refused and
// --trace writes to standard output (the page's console) only.
void SetOutputToConsoleOnly();

// A backend whose program has no threads of its own (a browser page built without them)
// hands the work a worker thread would do to its event loop: `post(task)` runs `task` after
// the caller has returned. Empty (the default): such work runs on a thread.
using WorkPoster = std::function<void(std::function<void()> task)>;
void SetWorkPoster(WorkPoster post);
const WorkPoster& Poster();

// How the program ended, for a backend that tells its surroundings (a page says that the game
// could not start instead of loading for ever). main() reports its exit code here.
using ExitReport = std::function<void(int exitCode)>;
void SetExitReport(ExitReport report);
void ReportExit(int exitCode);

// Makes the local stand-ins of platform/local/ the services used until another is set
// (Services::SetMakers). StartPlatform does it; a program that uses the services without
// starting the platform (a test, a benchmark) calls it itself.
void InstallLocalServices();

// Prepares everything a game run needs: seed, assets, settings, the log file, data folder,
// preferences, the services' stand-ins. False, after one error line, when the run must not go on
// (exit code 2): the assets folder named is none, the log file cannot be written (a folder, a FIFO,
// a device, a missing folder; core/files.h).
bool StartPlatform(const RunOptions& options);
// The data folder (preferences, analytics); created when needed.
std::filesystem::path DataDir();
void SetDataDir(const std::filesystem::path& dir);

// Runs the game with the options of the command line. The files it writes are opened, or
// looked at, before anything runs: one that cannot be written is one error line and exit
// code 2, and so is a write that fails later (the file's name and why in the line).
int RunGame(const RunOptions& options);

}  // namespace vx
