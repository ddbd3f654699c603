#pragma once
// The engine log: plain (debug) lines, warnings and errors. Warnings and errors go to standard
// error; plain lines (the game's debug lines, the search's values, ...) only when verbose
// (`--verbose`). Every line goes to the log file when one is set. Tests capture lines with
// Log::Capture.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class LogLevel { Normal, Error, Warning };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void Line(std::string_view text);
    static void Error(std::string_view text);
    // Something the user should know although nothing failed (playing silently, no window).
    static void Warning(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Also append every line to this file (empty path: stop). The file must be a regular
    // file or a new one (core/files.h, OutputFile); otherwise nothing is opened and the
    // reason is returned ("it is a folder"). Empty when the file is open.
    static std::string SetFile(const std::filesystem::path& path);
    // Whether a line could not be written to the log file last set (a full disk), also after
    // it was closed. The first such failure is an error line of its own, on the terminal and
    // in captures.
    static bool FileFailed();
    // Standard error on or off (tests and the command line turn it off).
    static void SetEcho(bool on);
    // Plain lines on standard error too (off by default).
    static void SetVerbose(bool on);
    static bool Verbose();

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

  private:
    // One line to the capture and the terminal (not the file); under the log's lock.
    static void Show(LogLevel level, const char* prefix, std::string_view text);
    // The log file lost a line: said once, as an error line.
    static void FileLost();
};

}  // namespace vx
