#pragma once
// The local stand-in for the analytics service: a dependency check that completes on a worker
// thread, or from the page's event loop in a browser build without threads (setting
// "analytics_fail" = 1 makes it fail), and a log in which each event is appended as one JSON
// line to analytics.jsonl in the data folder. Only a regular file is appended to: a symbolic
// link there is not followed, a FIFO not waited on, a device not written; anything such is one
// warning and left alone, and the events are then kept in memory only.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services.h"

namespace vx {

class LocalAnalytics : public AnalyticsService {
  public:
    // Events go to `file`; by default analytics.jsonl in the data folder.
    explicit LocalAnalytics(std::filesystem::path file = {});
    ~LocalAnalytics() override;

    void CheckAndFixDependencies(std::function<void(AnalyticsStatus)> done) override;
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::string& parameter,
                  const std::string& value) override;
    void LogEvent(const std::string& name,
                  const std::vector<AnalyticsParameter>& parameters) override;
    std::string SelectContentEvent() const override { return "select_content"; }

    // Waits until every dependency check started so far has completed.
    void Join();
    const std::filesystem::path& file() const { return file_; }

    struct Event {
        std::string name;
        std::vector<AnalyticsParameter> parameters;
    };
    // From now on, keep the events in memory too, for a test to read with Events(). Off by
    // default: a long run logs without end, and the file is the record.
    void KeepEvents();
    // Every event logged since KeepEvents, in the order logged.
    std::vector<Event> Events() const;

    // One event as its JSON line (without the line break).
    static std::string JsonLine(const std::string& time, const Event& event);

  private:
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    bool keepEvents_ = false;
    std::vector<Event> events_;
    int out_ = -1;          // the file, open for appending
    bool refused_ = false;  // something that is no regular file is in its place
    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
};

}  // namespace vx
