/*
 * Sends log lines to up to three places: the innermost capture, standard error and a file. Line,
 * Error and Warning all go through Write, and one mutex guards the settings, the file and the
 * captured lines.
 */
#include "platform/log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace vx {
namespace {
// The analytics client may log from its worker thread, so writes are serialised.
std::mutex g_mutex;
Log::Capture* g_capture = nullptr;
bool g_echo = true;
bool g_verbose = false;
std::ofstream g_file;
}  // namespace

void Log::Line(std::string_view text) {
    Write(LogLevel::Normal, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_mutex);
    // Captured with its level and without the prefix, whatever echo and verbose say.
    if (g_capture) g_capture->lines_.push_back({level, std::string(text)});
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    // Normal lines are echoed only when verbose; the file below gets them either way.
    if (g_echo && (level != LogLevel::Normal || g_verbose))
        std::fprintf(stderr, "%s%.*s\n", prefix, int(text.size()), text.data());
    if (g_file.is_open()) {
        g_file << prefix << text << '\n';
        // Flushed line by line, so that what was logged before a crash is in the file.
        g_file.flush();
    }
}

void Log::SetFile(const std::filesystem::path& path) {
    std::lock_guard lock(g_mutex);
    if (g_file.is_open()) g_file.close();
    if (!path.empty()) g_file.open(path, std::ios::app);
}

void Log::SetEcho(bool on) {
    std::lock_guard lock(g_mutex);
    g_echo = on;
}

void Log::SetVerbose(bool on) {
    std::lock_guard lock(g_mutex);
    g_verbose = on;
}

bool Log::Verbose() {
    std::lock_guard lock(g_mutex);
    return g_verbose;
}

Log::Capture::Capture() {
    std::lock_guard lock(g_mutex);
    // The captures form a chain through outer_, so they must end in the reverse order of their
    // start.
    outer_ = g_capture;
    echo_ = g_echo;
    g_capture = this;
    g_echo = false;
}

Log::Capture::~Capture() {
    std::lock_guard lock(g_mutex);
    g_capture = outer_;
    g_echo = echo_;
}

std::vector<LogLine> Log::Capture::lines() const {
    std::lock_guard lock(g_mutex);
    return lines_;
}

void Log::Capture::Clear() {
    std::lock_guard lock(g_mutex);
    lines_.clear();
}

std::vector<std::string> Log::Capture::texts() const {
    std::lock_guard lock(g_mutex);
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

bool Log::Capture::Contains(std::string_view fragment) const {
    // No lock here: Count takes it, and a std::mutex must not be locked twice by one thread.
    return Count(fragment) > 0;
}

size_t Log::Capture::Count(std::string_view fragment) const {
    std::lock_guard lock(g_mutex);
    // Counts lines, not occurrences; an empty fragment matches every line.
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace vx
