#pragma once
// The timeline: typed events of what the game did, delivered to observers while anyone
// listens. Two kinds of observer exist today: the JSON writer (`vorlix simulate --trace FILE`,
// `--trace -`, a test's trace) and the simulator's counters and checks.
//
//   if (vx::Trace::On()) vx::Trace::Emit(vx::ev::Drop{1, 3, "normal"});
//
// With nobody listening `On()` is one atomic load, so the game's code pays nothing for it.
// The JSON writer makes one object per line: `match`, `t` (game seconds since the current
// screen was loaded, to the millisecond) and `ev`, then the kind's fields in declared order.
//
// Threads: an event may come from a service's worker thread (analytics). Observers are kept
// and called under one lock, so they see one event at a time in the order emitted; an observer
// must not emit, add or remove observers itself. On other threads `t` is the main thread's last
// reading.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace vx {

// The kinds, in the order of the alternatives of `EventData`.
enum class EventKind {
    Screen,
    Turn,
    Input,
    Drop,
    Land,
    Check,
    End,
    Remove,
    Pullout,
    Show,
    Sound,
    Level,
    Analytics,
    Button,
};

// One struct per kind. Texts are views: valid while the event is being delivered, so an
// observer that keeps one copies it.
namespace ev {
struct Screen {  // a screen starts loading
    std::string_view name;
};
struct Turn {  // a turn begins; `kind` is the turn's kind ("normal", "bomba", ...)
    int player;
    std::string_view kind;
};
struct Input {  // the human's input opens or closes
    bool open;
};
struct Drop {  // a piece is released over a column
    int player;
    int column;
    std::string_view kind;
};
struct Land {  // a dropped piece lands in its cell
    int column;
    int row;
    std::string_view kind;
};
struct Check {  // the line check ran: -1 play goes on, 1 or 2 a winner, 3 a draw
    int result;
};
struct End {  // the match is decided, with the check's result
    int result;
};
struct Remove {  // a cell is emptied; `how` is "bomb", "hammer" or "pullout"
    int column;
    int row;
    std::string_view how;
};
struct Pullout {  // a player pulls out the bottom piece of a column
    int player;
    int column;
};
struct Show {  // a window or panel the timeline follows comes up
    std::string_view object;
};
// A sound starts. `clip` is the name the game plays it under (the field that holds it, such
// as "audio_win"), which is what the trace has always written; `name` is the clip's own name
// (the synthesised sound, such as "win"), which several fields may share.
struct Sound {
    std::string_view clip;
    std::string_view name;
};
struct Level {  // the computer's level changes
    int from;
    int to;
};
struct Analytics {  // an event handed to the analytics client; `params` is a JSON object
    std::string_view name;
    std::string_view params;
};
struct Button {  // a button of the shell (menu, settings) is pressed; `index` -1 for none
    std::string_view name;
    int index = -1;
};
}  // namespace ev

using EventData = std::variant<ev::Screen, ev::Turn, ev::Input, ev::Drop, ev::Land, ev::Check,
                               ev::End, ev::Remove, ev::Pullout, ev::Show, ev::Sound, ev::Level,
                               ev::Analytics, ev::Button>;

struct TraceEvent {
    int match = 0;  // the number of the match it belongs to (0-based)
    double t = 0;   // game seconds since the current screen was loaded
    EventData data;

    EventKind kind() const { return EventKind(data.index()); }
    template <class E>
    const E* as() const {
        return std::get_if<E>(&data);
    }
};

// The name a kind has in the trace's `ev` field.
std::string_view EventName(EventKind kind);
// The event as one line of JSON, without the line end.
std::string ToJson(const TraceEvent& event);

class Trace {
  public:
    using Observer = std::function<void(const TraceEvent& event)>;
    // Adds an observer; the number returned removes it.
    static int Observe(Observer observer);
    static void Forget(int id);

    // The JSON writer, one at a time: every event as a line to `sink`; none closes it.
    using Sink = std::function<void(const std::string& line)>;
    static void Open(Sink sink);
    static void Close();

    static bool On() { return on_.load(std::memory_order_acquire); }
    // The number of the match the events belong to (0-based).
    static void SetMatch(int match);
    // What `t` reads: game seconds since the current screen was loaded. The engine sets it
    // (the trace sits below the engine and cannot ask it); none reads 0.
    using Clock = double (*)();
    static void SetClock(Clock clock);

    // Delivers one event, stamped with the match and the time, to every observer.
    static void Emit(EventData data);

  private:
    static std::atomic<bool> on_;
};

}  // namespace vx
