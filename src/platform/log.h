#pragma once
// The engine log: plain and error lines. Lines go to standard error and, when a file is set,
// to that file too. Tests capture lines with Log::Capture.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class LogLevel { Normal, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void Line(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Also append every line to this file (empty path: stop).
    static void SetFile(const std::filesystem::path& path);
    // Standard error on or off (tests and the command line turn it off).
    static void SetEcho(bool on);

    // While alive, every line is also recorded here. Captures nest; the innermost records.
    // A line may come from another thread at any moment, so what was recorded is read as a
    // copy, under the log's lock.
    class Capture {
      public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        std::vector<LogLine> lines() const;
        std::vector<std::string> texts() const;
        bool Contains(std::string_view fragment) const;
        size_t Count(std::string_view fragment) const;
        void Clear();

      private:
        friend class Log;
        std::vector<LogLine> lines_;
        Capture* outer_;
        bool echo_;
    };
};

}  // namespace vx
