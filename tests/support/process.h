#pragma once
// Another process for a test, with what it wrote to its standard output and error:
//
//   RunProgram(game, {"--headless", ...}, {"SDL_AUDIODRIVER=alsa", "DISPLAY"}, folder)
//       the program, in this process's environment changed by the list ("NAME=value" sets a
//       variable, a bare "NAME" removes it)
//   RunChild([] { ...; return 0; }, {...}, folder)
//       the function in a child made by fork(), so that the game's own code runs in a process
//       whose standard error nobody else shares
//
// Both wait for the process to end. What it writes goes to two files in `folder` (files, not
// pipes: a process that writes much never waits for the test to read).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace vx::test {

struct ProcessResult {
    int status = -1;  // the exit status; 128 + the signal's number when a signal ended it
    std::string out, err;
    // The lines of standard error, without their line ends.
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

namespace detail {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void ChangeEnvironment(const std::vector<std::string>& changes) {
    for (const auto& c : changes) {
        const size_t eq = c.find('=');
        if (eq == std::string::npos)
            ::unsetenv(c.c_str());
        else
            ::setenv(c.substr(0, eq).c_str(), c.substr(eq + 1).c_str(), 1);
    }
}

inline ProcessResult Finish(pid_t pid, const std::filesystem::path& folder) {
    ProcessResult r;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadAll(folder / "stdout.txt");
    r.err = ReadAll(folder / "stderr.txt");
    return r;
}

}  // namespace detail

inline ProcessResult RunChild(const std::function<int()>& body,
                              const std::vector<std::string>& environment,
                              const std::filesystem::path& folder) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open((folder / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open((folder / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(125);
        ::close(out);
        ::close(err);
        detail::ChangeEnvironment(environment);
        const int code = body();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);  // no exit handlers: they are the parent's
    }
    return detail::Finish(pid, folder);
}

inline ProcessResult RunProgram(const std::filesystem::path& program,
                                const std::vector<std::string>& args,
                                const std::vector<std::string>& environment,
                                const std::filesystem::path& folder) {
    return RunChild(
        [&] {
            std::vector<std::string> all{program.string()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execve(program.c_str(), argv.data(), environ);
            return 126;
        },
        environment, folder);
}

}  // namespace vx::test
