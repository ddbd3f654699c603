/*
 * Starts xdg-open as a child process and reports how it ended. OpenLink checks the address, Spawn
 * sets up the child's files, signals and environment, and a detached thread collects its exit
 * status, which Failure turns into words for a warning. A shared counter tracks openers from
 * before the spawn until their thread has finished.
 */
#include "platform/sdl/link_opener.h"

#ifdef VORLIX_XDG_OPEN

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/log.h"
#include "core/quote.h"
#include "engine/device.h"

extern char** environ;

namespace vx::sdl {
namespace {

// Atomic because each waiting thread counts itself off. Every way out of OpenLink after the
// increment needs exactly one decrement.
std::atomic<int> g_running{0};

// What xdg-open's own exit statuses mean.
const char* Meaning(int code) {
    switch (code) {
        case 1:
            return "it refused its arguments";
        case 3:
            return "no program to open it with was found";
        case 4:
            return "the program that opens it failed";
        default:
            // The warning then gives the bare number.
            return nullptr;
    }
}

// Why xdg-open failed, from its waitpid status; empty when it succeeded.
std::string Failure(int status) {
    if (WIFSIGNALED(status))
        return "xdg-open was ended by signal " + std::to_string(WTERMSIG(status));
    // WEXITSTATUS means something only after WIFEXITED. Exit status 3 becomes "xdg-open failed
    // with exit status 3 (no program to open it with was found)".
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 0) return "";
    const int code = WEXITSTATUS(status);
    std::string why = "xdg-open failed with exit status " + std::to_string(code);
    if (const char* m = Meaning(code)) why += std::string(" (") + m + ")";
    return why;
}

void Warn(const std::string& url, const std::string& why) {
    Log::Warning("could not open " + url + ": " + why);
}

// This process's environment without LD_PRELOAD: a library preloaded into the game (an
// overlay, say) is not meant for the browser.
std::vector<char*> Environment() {
    // Only the array is new: its pointers still belong to environ, so the environment must not
    // change before the spawn. The closing null marks the end of the list.
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (std::string_view(*e).rfind("LD_PRELOAD=", 0) != 0) env.push_back(*e);
    env.push_back(nullptr);
    return env;
}

// Starts xdg-open on `url`; 0 or the errno of the failure.
int Spawn(const std::string& url, pid_t& pid) {
    // The child carries out these actions in the order they are added, so descriptor 1 must point
    // at /dev/null before 2 is copied from it.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    if (Log::Verbose()) {
        posix_spawn_file_actions_adddup2(&files, 2, 1);
    } else {
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Comes after the redirections, and closes everything from descriptor 3 up in the child.
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
#endif
    // The game's signal settings are not the browser's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without these flags the mask and the default set above are ignored. A blocked or ignored
    // signal would otherwise stay so across exec.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // argv needs writable characters, hence the copies.
    std::string program = "xdg-open", address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    std::vector<char*> env = Environment();
    // The error is the return value, not errno.
    const int error = posix_spawnp(&pid, "xdg-open", &files, &attributes, argv, env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return error;
}

}  // namespace

void OpenLink(const std::string& url) {
    if (!Device::IsWebAddress(url)) {  // Device::OpenURL has refused it already
        Log::Error("refused to open " + Quote(url) + ": not a plain web address");
        return;
    }
    pid_t pid = 0;
    ++g_running;
    if (const int error = Spawn(url, pid)) {
        Warn(url, "xdg-open could not be started (" + std::generic_category().message(error) + ")");
        --g_running;
        return;
    }
    try {
        // Captures by value, since the thread outlives this call and the caller's string.
        std::thread([pid, url] {
            int status = 0;
            pid_t done;
            do done = ::waitpid(pid, &status, 0);
            while (done < 0 && errno == EINTR);
            // If waitpid itself failed, status holds nothing to report.
            if (done == pid) {
                const std::string why = Failure(status);
                if (!why.empty()) Warn(url, why);
            }
            --g_running;
        }).detach();
    } catch (const std::system_error&) {
        --g_running;  // no thread to wait with: it is left to end unheard
    }
}

int LinkOpenersRunning() {
    return g_running;
}

}  // namespace vx::sdl

#endif  // VORLIX_XDG_OPEN
