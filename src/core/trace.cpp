#include "core/trace.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include "core/json.h"

namespace vx {
namespace {
std::unique_ptr<Trace::Sink> g_sink;
std::mutex g_mutex;  // lines may come from a service's worker thread
std::thread::id g_mainThread;
std::atomic<double> g_lastTime{0};  // the main thread's last reading, for other threads
std::atomic<int> g_match{0};
std::atomic<Trace::Clock> g_clock{nullptr};  // set before main() by the engine

double TimeOnScreen() {
    if (std::this_thread::get_id() != g_mainThread) return g_lastTime.load();
    const Trace::Clock clock = g_clock.load();
    const double t = clock ? clock() : 0.0;
    g_lastTime.store(t);
    return t;
}
}  // namespace

Trace::Sink* Trace::sink_ = nullptr;

void Trace::Open(Sink sink) {
    std::lock_guard guard(g_mutex);
    g_mainThread = std::this_thread::get_id();
    g_sink = sink ? std::make_unique<Sink>(std::move(sink)) : nullptr;
    sink_ = g_sink.get();
}

void Trace::Close() {
    Open(nullptr);
}

void Trace::SetMatch(int match) {
    g_match = match;
}

void Trace::SetClock(Clock clock) {
    g_clock = clock;
}

Trace::Line Trace::Event(std::string_view ev) {
    return Line(ev);
}

Trace::Line::Line(std::string_view ev) {
    text_ = "{\"match\":" + std::to_string(g_match.load());
    const double t = TimeOnScreen();
    // Milliseconds, printed without the float noise of a binary fraction.
    const long long ms = std::llround(t * 1000.0);
    text_ +=
        ",\"t\":" + std::to_string(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1);
    Str("ev", ev);
}

Trace::Line::~Line() {
    text_ += '}';
    std::lock_guard guard(g_mutex);
    if (sink_) (*sink_)(text_);
}

void Trace::Line::Key(std::string_view key) {
    text_ += ',';
    AppendJsonString(text_, key);
    text_ += ':';
}

Trace::Line& Trace::Line::Int(std::string_view key, long long value) {
    Key(key);
    text_ += std::to_string(value);
    return *this;
}

Trace::Line& Trace::Line::Str(std::string_view key, std::string_view value) {
    Key(key);
    AppendJsonString(text_, value);
    return *this;
}

Trace::Line& Trace::Line::Bool(std::string_view key, bool value) {
    Key(key);
    text_ += value ? "true" : "false";
    return *this;
}

Trace::Line& Trace::Line::Raw(std::string_view key, std::string_view json) {
    Key(key);
    text_ += json;
    return *this;
}

}  // namespace vx
