/*
 * Delivers typed events to registered observers, one of which can be a writer that turns each
 * event into a JSON line. Emit stamps the event with the match number and the clock's time, then
 * calls the observers in the order they were added; the writer's observer passes the event through
 * ToJson to its sink. Observe, Forget and Open change the list under the same mutex that Emit
 * holds while delivering, so the list cannot change in the middle of a delivery. Each of them also
 * updates the flag behind On(), which callers test without the lock.
 */
#include "core/trace.h"

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/json.h"

namespace vx {
namespace {

struct Registered {
    int id;
    Trace::Observer observer;
};

// Everything below is read and written under g_traceMutex.
std::mutex g_traceMutex;
std::vector<Registered> g_observers;
// Numbers start at 1 and are not given out again after a Forget, so 0 can mean no writer.
int g_nextId = 1;
int g_writerId = 0;  // the JSON writer's observer, 0 when none
std::thread::id g_mainThread;

std::atomic<double> g_lastTime{0};  // the main thread's last reading, for other threads
// SetMatch and SetClock store without taking the mutex, which is why these two are atomic.
std::atomic<int> g_match{0};
std::atomic<Trace::Clock> g_clock{nullptr};  // set before main() by the engine

// Call it with g_traceMutex held, since it reads g_mainThread. The clock is called on the main
// thread alone; another thread gets the time of the main thread's last delivered event, which may
// be somewhat old.
double TimeOnScreen() {
    if (std::this_thread::get_id() != g_mainThread) return g_lastTime.load();
    const Trace::Clock clock = g_clock.load();
    const double t = clock ? clock() : 0.0;
    g_lastTime.store(t);
    return t;
}

// Indexed by EventKind, so a new kind needs its name at the position it has in the enum and in
// EventData.
constexpr std::array<std::string_view, std::variant_size_v<EventData>> kNames = {
    "screen", "turn",    "input", "drop",  "land",  "check",     "end",
    "remove", "pullout", "show",  "sound", "level", "analytics", "button",
};

// The fields of a line after `ev`.
class Fields {
  public:
    explicit Fields(std::string& text) : text_(text) {}
    Fields& Int(std::string_view key, long long value) {
        Key(key);
        text_ += std::to_string(value);
        return *this;
    }
    Fields& Str(std::string_view key, std::string_view value) {
        Key(key);
        AppendJsonString(text_, value);
        return *this;
    }
    Fields& Bool(std::string_view key, bool value) {
        Key(key);
        text_ += value ? "true" : "false";
        return *this;
    }
    Fields& Raw(std::string_view key, std::string_view json) {
        Key(key);
        text_ += json;
        return *this;
    }

  private:
    // Each field brings its own leading comma. This works because ToJson has already written
    // `match` and `t` before the first field.
    void Key(std::string_view key) {
        text_ += ',';
        AppendJsonString(text_, key);
        text_ += ':';
    }
    std::string& text_;
};

// One overload per alternative of EventData: std::visit does not compile when a kind has none. The
// order of the calls is the order of the fields in the line.
struct WriteFields {
    Fields f;
    void operator()(const ev::Screen& e) { f.Str("name", e.name); }
    void operator()(const ev::Turn& e) { f.Int("player", e.player).Str("kind", e.kind); }
    void operator()(const ev::Input& e) { f.Bool("open", e.open); }
    void operator()(const ev::Drop& e) {
        f.Int("player", e.player).Int("column", e.column).Str("kind", e.kind);
    }
    void operator()(const ev::Land& e) {
        f.Int("column", e.column).Int("row", e.row).Str("kind", e.kind);
    }
    void operator()(const ev::Check& e) { f.Int("result", e.result); }
    void operator()(const ev::End& e) { f.Int("result", e.result); }
    void operator()(const ev::Remove& e) {
        f.Int("column", e.column).Int("row", e.row).Str("how", e.how);
    }
    void operator()(const ev::Pullout& e) { f.Int("player", e.player).Int("column", e.column); }
    void operator()(const ev::Show& e) { f.Str("object", e.object); }
    // The clip's own name is left out: the line has always named the field that plays it.
    void operator()(const ev::Sound& e) { f.Str("clip", e.clip); }
    void operator()(const ev::Level& e) { f.Int("from", e.from).Int("to", e.to); }
    // `params` is already a JSON object, so it goes in unquoted; Str would turn it into a string.
    void operator()(const ev::Analytics& e) { f.Str("name", e.name).Raw("params", e.params); }
    void operator()(const ev::Button& e) {
        f.Str("name", e.name);
        if (e.index >= 0) f.Int("index", e.index);
    }
};

// The caller holds g_traceMutex, here and in ForgetLocked; the mutex is not recursive, so these
// helpers must not lock it themselves.
int AddLocked(Trace::Observer observer) {
    const int id = g_nextId++;
    g_observers.push_back({id, std::move(observer)});
    return id;
}

void ForgetLocked(int id) {
    std::erase_if(g_observers, [id](const Registered& r) { return r.id == id; });
}

}  // namespace

std::atomic<bool> Trace::on_{false};

std::string_view EventName(EventKind kind) {
    return kNames[size_t(kind)];
}

std::string ToJson(const TraceEvent& event) {
    std::string text = "{\"match\":" + std::to_string(event.match);
    // Milliseconds, printed without the float noise of a binary fraction.
    const long long ms = std::llround(event.t * 1000.0);
    // Adding 1000 and dropping the first digit keeps the leading zeros: 12.034 s is 12034 ms,
    // which gives "12", then 1034 cut to "034".
    text +=
        ",\"t\":" + std::to_string(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1);
    Fields(text).Str("ev", EventName(event.kind()));
    std::visit(WriteFields{Fields(text)}, event.data);
    return text += '}';
}

int Trace::Observe(Observer observer) {
    std::lock_guard guard(g_traceMutex);
    // Times are read from the engine on the thread that listens; the game's own.
    if (g_observers.empty()) g_mainThread = std::this_thread::get_id();
    const int id = AddLocked(std::move(observer));
    // Set after the observer is in the list; the release pairs with the acquire in On().
    on_.store(true, std::memory_order_release);
    return id;
}

void Trace::Forget(int id) {
    std::lock_guard guard(g_traceMutex);
    ForgetLocked(id);
    // Otherwise a later Open would try to remove an observer that is already gone.
    if (id == g_writerId) g_writerId = 0;
    on_.store(!g_observers.empty(), std::memory_order_release);
}

void Trace::Open(Sink sink) {
    std::lock_guard guard(g_traceMutex);
    // The old writer leaves and the new one enters under one lock, so no event falls between them
    // or reaches both.
    if (g_writerId != 0) ForgetLocked(g_writerId);
    g_writerId = 0;
    if (sink) {
        g_mainThread = std::this_thread::get_id();
        g_writerId = AddLocked([sink = std::move(sink)](const TraceEvent& e) { sink(ToJson(e)); });
    }
    on_.store(!g_observers.empty(), std::memory_order_release);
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

void Trace::Emit(EventData data) {
    TraceEvent event{g_match.load(), 0.0, std::move(data)};
    std::lock_guard guard(g_traceMutex);
    // The last observer may have left between the caller's On() and this lock.
    if (g_observers.empty()) return;
    event.t = TimeOnScreen();
    for (const Registered& r : g_observers) r.observer(event);
}

}  // namespace vx
