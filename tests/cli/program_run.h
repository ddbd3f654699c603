#pragma once
// The vorlix program run as a user runs it: its own process, a folder to start in, standard
// output and error kept, and a deadline, so that a run that would hang (a FIFO opened for
// writing) fails the test instead of blocking it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

struct ProgramRun {
    std::filesystem::path program = VORLIX_BINARY_DIR "/vorlix";
    std::vector<std::string> args;
    std::filesystem::path folder;  // where it starts; empty: this process's folder
    std::vector<std::pair<std::string, std::string>> env;
    // RLIMIT_FSIZE in bytes (0: none): a write past it fails as on a full disk, with
    // SIGXFSZ ignored as a careful caller would.
    rlim_t fileSizeLimit = 0;
    int seconds = 30;
};

struct ProgramResult {
    int code = -1;  // the exit code; -1 when it did not exit by itself
    bool timedOut = false;
    std::string out, err;
    // The lines of standard error.
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        for (size_t at = 0; at < err.size();) {
            size_t end = err.find('\n', at);
            if (end == std::string::npos) end = err.size();
            lines.push_back(err.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
};

inline ProgramResult Run(const ProgramRun& run) {
    ProgramResult r;
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return r;
    std::vector<std::string> argStrings{run.program.string()};
    argStrings.insert(argStrings.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        if (!run.folder.empty() && ::chdir(run.folder.c_str()) != 0) ::_exit(126);
        for (const auto& [k, v] : run.env) ::setenv(k.c_str(), v.c_str(), 1);
        if (run.fileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{run.fileSizeLimit, run.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.seconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, int(left.count())) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, size_t(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!r.timedOut && WIFEXITED(status)) r.code = WEXITSTATUS(status);
    return r;
}

}  // namespace vx::test
