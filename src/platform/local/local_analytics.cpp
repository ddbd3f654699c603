/*
 * Appends events to a file as lines of JSON and answers the dependency check from a worker thread
 * or a posted task. The short LogEvent forms end in the vector one, which builds the line first
 * and then, under mutex_, keeps the event if asked, opens the file when it is not open and writes.
 * threadsMutex_ guards only the list of workers.
 */
#include "platform/local/local_analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/files.h"
#include "core/json.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/storage.h"
#include "platform/host.h"

namespace vx {

namespace {
// Wall-clock time in UTC, ISO 8601 with milliseconds.
std::string UtcNow() {
    using namespace std::chrono;
    // One clock reading gives both the seconds and the milliseconds, so they belong to the same
    // moment: 1700000000123 ms since the epoch ends in .123Z.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}
}  // namespace

LocalAnalytics::LocalAnalytics(std::filesystem::path file)
    : file_(file.empty() ? DataDir() / "analytics.jsonl" : std::move(file)) {}

LocalAnalytics::~LocalAnalytics() {
    // The workers are joined first: destroying a std::thread that is still joinable ends the
    // program.
    Join();
    if (out_ >= 0) ::close(out_);
}

void LocalAnalytics::Join() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threadsMutex_);
        // Taking the list out under the lock and joining after it leaves the mutex free, so
        // another check can be started during the wait.
        threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
}

void LocalAnalytics::CheckAndFixDependencies(std::function<void(AnalyticsStatus)> done) {
    // Settings are read here, on the caller's thread; the worker only reports.
    const bool fail = Settings::Get("analytics_fail") == "1";
    const AnalyticsStatus status = fail ? AnalyticsStatus::Unavailable : AnalyticsStatus::Available;
    auto answer = [status, done = std::move(done)] {
        if (done) done(status);
    };
    if (const WorkPoster& post = Poster()) {
        // A program without threads (a browser page): the answer comes from its event loop
        // instead, after the caller has returned, as it would from a worker.
        post(std::move(answer));
        return;
    }
    std::lock_guard lock(threadsMutex_);
    threads_.emplace_back(std::move(answer));
}

std::string LocalAnalytics::JsonLine(const std::string& time, const Event& event) {
    // An event "start" with level = 3 ends in "name":"start","parameters":{"level":"3"}}; without
    // parameters the object is empty.
    std::string line = "{\"time\":" + JsonString(time) + ",\"name\":" + JsonString(event.name) +
                       ",\"parameters\":{";
    for (size_t i = 0; i < event.parameters.size(); ++i) {
        if (i) line += ",";
        line += JsonString(event.parameters[i].name) + ":" + JsonString(event.parameters[i].value);
    }
    return line + "}}";
}

void LocalAnalytics::LogEvent(const std::string& name) {
    LogEvent(name, {});
}

void LocalAnalytics::LogEvent(const std::string& name, const std::string& parameter,
                              const std::string& value) {
    LogEvent(name, std::vector<AnalyticsParameter>{{parameter, value}});
}

void LocalAnalytics::LogEvent(const std::string& name,
                              const std::vector<AnalyticsParameter>& parameters) {
    Event event{name, parameters};
    const std::string line = JsonLine(UtcNow(), event) + "\n";
    {
        std::lock_guard lock(mutex_);
        // Kept before any file work, so the event can be read from memory even when the file is
        // refused or the write fails.
        if (keepEvents_) events_.push_back(std::move(event));
        if (refused_) return;
        std::string why;
        if (out_ < 0) {
            DataFile f = OpenDataFile(file_, O_WRONLY | O_APPEND | O_CREAT);
            out_ = f.fd;
            if (f.foreign) {
                // A refusal is final: later events return above without another try at opening, so
                // the warning comes once.
                refused_ = true;
                Log::Warning("could not append to " + file_.string() + " (" + f.why +
                             "); it is left as it is and the events are not written");
                return;
            }
            why = f.why;
        }
        // One write a line, so that lines of two copies of the game appending at once do not
        // mix.
        bool ok = out_ >= 0;
        // A write may take only part of the line; `rest` is what is left of it.
        for (std::string_view rest = line; ok && !rest.empty();) {
            const ssize_t n = ::write(out_, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok)
                rest.remove_prefix(size_t(n));
            else
                why = n < 0 ? std::strerror(errno) : "nothing written";
        }
        if (!ok) {
            Log::Error("could not append to " + file_.string() + " (" + why + ")");
            if (out_ >= 0) ::close(out_);
            // A failed write is not final: with out_ back at -1, the next event opens the file
            // again.
            out_ = -1;
            return;
        }
    }
    Storage::Written(file_, Storage::Write::Appended);
}

void LocalAnalytics::KeepEvents() {
    std::lock_guard lock(mutex_);
    keepEvents_ = true;
}

std::vector<LocalAnalytics::Event> LocalAnalytics::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

}  // namespace vx
