/*
 * Sends each log line to the innermost capture, to standard error and to the log file, with one
 * mutex guarding all the shared state. The public calls take that mutex, while Show and FileLost
 * expect it to be held already. Once the file loses a line, nothing more is written to it until
 * another is set, but captures and the terminal go on.
 */
#include "core/log.h"

#include <cstdio>
#include <mutex>

#include "core/files.h"
#include "core/quote.h"

namespace vx {
namespace {
// The analytics client may log from its worker thread, so writes are serialised.
std::mutex g_logMutex;
Log::Capture* g_capture = nullptr;
bool g_echo = true;
bool g_verbose = false;
OutputFile g_file;
std::string g_fileName;
bool g_fileFailed = false;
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
    std::lock_guard lock(g_logMutex);
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    Show(level, prefix, text);
    if (!g_file.isOpen() || g_fileFailed) return;
    std::string line = prefix;
    line.append(text).push_back('\n');
    // Flushed line by line, so a failed write shows up at the line that caused it.
    if (!g_file.Write(line) || !g_file.Flush()) FileLost();
}

// The capture gets the text without its prefix, and gets plain lines even when the terminal does
// not show them.
void Log::Show(LogLevel level, const char* prefix, std::string_view text) {
    if (g_capture) g_capture->lines_.push_back({level, std::string(text)});
    if (g_echo && (level != LogLevel::Normal || g_verbose))
        std::fprintf(stderr, "%s%.*s\n", prefix, int(text.size()), text.data());
}

// Goes through Show rather than Error, which would lock the mutex a second time and try the failed
// file again.
void Log::FileLost() {
    g_fileFailed = true;
    Show(LogLevel::Error,
         "error: ", "cannot write the log file " + Quote(g_fileName) + ": " + g_file.error());
}

std::string Log::SetFile(const std::filesystem::path& path) {
    std::lock_guard lock(g_logMutex);
    // Closing can still lose data; this is reported before g_fileName changes, so the message
    // names the old file.
    if (g_file.isOpen() && !g_file.Close() && !g_fileFailed) FileLost();
    g_file = OutputFile();
    if (path.empty()) return {};
    g_fileName = path.string();
    // Reached only for a new path, so stopping the log keeps the old failure visible to
    // FileFailed.
    g_fileFailed = false;
    g_file = OutputFile::Open(path, OutputFile::Mode::Append);
    return g_file.error();
}

bool Log::FileFailed() {
    std::lock_guard lock(g_logMutex);
    return g_fileFailed;
}

void Log::SetEcho(bool on) {
    std::lock_guard lock(g_logMutex);
    g_echo = on;
}

void Log::SetVerbose(bool on) {
    std::lock_guard lock(g_logMutex);
    g_verbose = on;
}

bool Log::Verbose() {
    std::lock_guard lock(g_logMutex);
    return g_verbose;
}

Log::Capture::Capture() {
    std::lock_guard lock(g_logMutex);
    outer_ = g_capture;
    echo_ = g_echo;
    g_capture = this;
    g_echo = false;
}

// Captures must end in reverse order of creation; an echo change made meanwhile is undone here.
Log::Capture::~Capture() {
    std::lock_guard lock(g_logMutex);
    g_capture = outer_;
    g_echo = echo_;
}

std::vector<LogLine> Log::Capture::lines() const {
    std::lock_guard lock(g_logMutex);
    return lines_;
}

void Log::Capture::Clear() {
    std::lock_guard lock(g_logMutex);
    lines_.clear();
}

std::vector<std::string> Log::Capture::texts() const {
    std::lock_guard lock(g_logMutex);
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

// Takes no lock itself, because Count does and the mutex is not recursive.
bool Log::Capture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

// Counts lines, not occurrences: "ab" in "abab" adds one.
size_t Log::Capture::Count(std::string_view fragment) const {
    std::lock_guard lock(g_logMutex);
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace vx
