#pragma once
// The timeline trace: one JSON object per line, written while a trace is asked for
// (`vorlix simulate --trace FILE`, or a test). Every line carries `match`, `t` (game seconds
// since the current screen was loaded, to the millisecond) and `ev`, then its own fields:
//
//   if (vx::Trace::On()) vx::Trace::Event("drop").Int("player", 1).Int("column", 3);
//
// With no trace open `On()` is one load and a test, so the game's code pays nothing for it.
#include <functional>
#include <string>
#include <string_view>

namespace vx {

class Trace {
  public:
    // Where the lines go; none closes the trace.
    using Sink = std::function<void(const std::string& line)>;
    static void Open(Sink sink);
    static void Close();
    static bool On() { return sink_ != nullptr; }
    // The number of the match the lines belong to (0-based).
    static void SetMatch(int match);
    // What `t` reads: game seconds since the current screen was loaded. The engine sets it
    // (the trace sits below the engine and cannot ask it); none reads 0.
    using Clock = double (*)();
    static void SetClock(Clock clock);

    // One line under construction; it is written when the builder goes out of scope.
    class Line {
      public:
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;
        ~Line();
        Line& Int(std::string_view key, long long value);
        Line& Str(std::string_view key, std::string_view value);
        Line& Bool(std::string_view key, bool value);
        // A value that is already JSON (an object, a list).
        Line& Raw(std::string_view key, std::string_view json);

      private:
        friend class Trace;
        explicit Line(std::string_view ev);
        void Key(std::string_view key);
        std::string text_;
    };
    // Starts a line of event `ev`. Call only while On().
    static Line Event(std::string_view ev);

  private:
    static Sink* sink_;
};

}  // namespace vx
