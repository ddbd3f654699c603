/*
 * Checks the analytics client that writes events to a local file. The dependency check is run on
 * its worker thread and joined before its result is read. Events are logged through the different
 * call forms and the file is read back as text, one JSON object a line. Further tests put
 * something other than a regular file at the log's path and expect one warning and no change to
 * it, and check that events stay in memory only after KeepEvents.
 */
#include "platform/local/local_analytics.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "core/log.h"
#include "core/settings.h"
#include "core/storage.h"
#include "support/clean_globals.h"
#include "support/file_kinds.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Each test passes its own name, so their logs do not share a path.
fs::path Temp(const std::string& name) {
    return vx::test::ScratchPath("svc-" + name);
}

TEST(LocalAnalytics, CheckCompletesOnAWorkerWithTheConfiguredStatus) {
    vx::test::CleanGlobals clean;
    // An empty key stands for no setting at all, which must give the same status as analytics_fail
    // set to 0.
    struct Caso {
        const char* clave;
        const char* valor;
        vx::AnalyticsStatus esperado;
    };
    const Caso casos[] = {
        {"", "", vx::AnalyticsStatus::Available},
        {"analytics_fail", "1", vx::AnalyticsStatus::Unavailable},
        {"analytics_fail", "0", vx::AnalyticsStatus::Available},
    };
    const fs::path dir = Temp("check");
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.clave) + "=" + c.valor);
        // Settings are global, so a value from the previous case would otherwise carry over into
        // this one.
        vx::Settings::Clear();
        if (*c.clave) vx::Settings::Set(c.clave, c.valor);
        vx::LocalAnalytics a(dir / "a.jsonl");
        std::optional<vx::AnalyticsStatus> status;
        std::thread::id worker;
        // The callback runs on the worker and writes these locals by reference, so they must
        // outlive it.
        a.CheckAndFixDependencies([&](vx::AnalyticsStatus s) {
            status = s;
            worker = std::this_thread::get_id();
        });
        // Join has to come before the reads below: it guarantees that the callback has finished
        // and makes its writes visible to this thread.
        a.Join();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, c.esperado);
        EXPECT_NE(worker, std::this_thread::get_id());
    }
    EXPECT_STREQ(vx::StatusName(vx::AnalyticsStatus::Available), "Available");
}

TEST(LocalAnalytics, EachEventIsOneJsonLineAppendedToTheFile) {
    // The scope below ends the client before the file is read back, so the four lines are complete
    // by then.
    const fs::path file = Temp("jsonl") / "analytics.jsonl";
    {
        vx::LocalAnalytics a(file);
        a.LogEvent("vorlix", "jugar_vs", "vscpu");
        a.LogEvent(a.SelectContentEvent(), "GDPR", "Mostrar");
        a.LogEvent("sin_parametros");
        a.LogEvent("raro",
                   std::vector<vx::AnalyticsParameter>{{"q\"uote", "line\nbreak\\"}, {"b", "2"}});
    }
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    // Only the end of each line is compared, because the time at its start differs from run to
    // run. The last entry shows the escaping: a quote, a line break and a backslash become two
    // characters each, which keeps the event on one line.
    const std::string tails[] = {
        R"(,"name":"vorlix","parameters":{"jugar_vs":"vscpu"}})",
        R"(,"name":"select_content","parameters":{"GDPR":"Mostrar"}})",
        R"(,"name":"sin_parametros","parameters":{}})",
        R"(,"name":"raro","parameters":{"q\"uote":"line\nbreak\\","b":"2"}})",
    };
    for (size_t i = 0; i < 4; ++i) {
        // Position 0 as the search start makes rfind test for a prefix without scanning the rest
        // of the line.
        EXPECT_EQ(lines[i].rfind("{\"time\":\"", 0), 0u) << lines[i];
        ASSERT_GE(lines[i].size(), tails[i].size());
        EXPECT_EQ(lines[i].substr(lines[i].size() - tails[i].size()), tails[i]);
    }
    // The time is UTC with milliseconds: "YYYY-MM-DDTHH:MM:SS.mmmZ".
    const std::string time = lines[0].substr(9, 24);
    // The opening brace, the quoted key, the colon and the opening quote take nine characters, so
    // the time starts at index 9. Within it the date fills indexes 0 to 9, which puts the T at 10.
    EXPECT_EQ(time.size(), 24u);
    EXPECT_EQ(time[10], 'T');
    EXPECT_EQ(time.back(), 'Z');
    // A new client appends.
    vx::LocalAnalytics(file).LogEvent("otra");
    std::ifstream again(file);
    size_t n = 0;
    for (std::string l; std::getline(again, l);) ++n;
    // Four lines from the first client plus one from the second; a client that truncated the file
    // on opening would leave 1.
    EXPECT_EQ(n, 5u);
}

// Reads in binary so that the comparison is byte for byte; a file that cannot be opened gives an
// empty string.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A link in the log's place was followed (a file outside the data folder appended to, or
// created), a FIFO waited on or written into, a device written to. Now only a regular file is
// appended to; anything else is one warning for the client's life, and left as it is.
TEST(LocalAnalytics, OnlyARegularFileIsAppendedToAndAnythingElseIsOneWarning) {
    // Set by one case's make function and used after logging, so it lives outside the loop; -1
    // means that the current case has no reader.
    int reader = -1;  // the reading end of the FIFO with a reader
    struct Case {
        const char* what;
        // Creates the obstacle at f and returns false where the system does not allow it, in which
        // case the loop skips the case.
        std::function<bool(const fs::path& f, const fs::path& outside)> make;
    };
    const Case cases[] = {
        {"a link to a file outside the folder",
         [](const fs::path& f, const fs::path& outside) {
             std::ofstream(outside) << "someone else's\n";
             fs::create_symlink(outside, f);
             return true;
         }},
        {"a dangling link to a place outside the folder",
         [](const fs::path& f, const fs::path& outside) {
             fs::create_symlink(outside, f);
             return true;
         }},
        {"a FIFO nobody reads",
         [](const fs::path& f, const fs::path&) { return ::mkfifo(f.c_str(), 0600) == 0; }},
        {"a FIFO with a reader",
         [&](const fs::path& f, const fs::path&) {
             if (::mkfifo(f.c_str(), 0600) != 0) return false;
             // O_NONBLOCK lets the reading end open at once; without it open would wait for a
             // writer.
             reader = ::open(f.c_str(), O_RDONLY | O_NONBLOCK);
             return reader >= 0;
         }},
        {"a socket", [](const fs::path& f, const fs::path&) { return vx::test::MakeSocket(f); }},
        {"a device (like /dev/null)",
         [](const fs::path& f, const fs::path&) {
             return ::mknod(f.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         }},
        {"a folder", [](const fs::path& f, const fs::path&) { return fs::create_directory(f); }},
    };
    int told = 0;
    // Counts the writes that Storage reports; none is expected, since no case lets a line through.
    vx::Storage::SetOnWritten([&](const fs::path&, vx::Storage::Write) { ++told; });
    int tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vx::test::ScratchFolder folder("analytics-foreign"), elsewhere("analytics-outside");
        const fs::path file = folder / "analytics.jsonl";
        const fs::path outside = elsewhere / "someone-elses.txt";
        if (!c.make(file, outside)) continue;  // no privilege to make it here
        ++tried;
        // The state of the outside file is taken before logging. For the dangling link it is
        // absent, and must still be absent afterwards, so a client that created the link's target
        // would be caught.
        const bool outsideThere = fs::exists(outside);
        const std::string outsideBytes = outsideThere ? Bytes(outside) : "";
        // symlink_status looks at the link itself; status would follow it and report the target's
        // type.
        const fs::file_type type = fs::symlink_status(file).type();
        vx::Log::Capture cap;
        {
            vx::LocalAnalytics a(file);
            a.KeepEvents();
            a.LogEvent("vorlix", "jugar_vs", "vscpu");
            a.LogEvent("tutorial");
            // Events are still kept in memory when the file cannot take them.
            EXPECT_EQ(a.Events().size(), 2u);
        }
        // Two events were logged but one warning is expected, so the second failure stays silent.
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_EQ(cap.lines()[0].level, vx::LogLevel::Warning);
        EXPECT_TRUE(cap.Contains("could not append") && cap.Contains(file.string()))
            << cap.lines()[0].text;
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        EXPECT_EQ(fs::exists(outside), outsideThere);
        if (outsideThere) {
            EXPECT_EQ(Bytes(outside), outsideBytes);
        }
        if (reader >= 0) {
            char byte;
            // With no writer left, read returns 0, and with a writer but no data it returns -1.
            // Both are below 1; a result of 1 would mean that a byte had been written.
            EXPECT_LT(::read(reader, &byte, 1), 1) << "a line went into the FIFO";
            ::close(reader);
            reader = -1;
        }
    }
    // The hook refers to the local counter, so it is removed before the test returns.
    vx::Storage::SetOnWritten(nullptr);
    EXPECT_EQ(told, 0);
    // There are seven cases, and making a device node needs a privilege that the test may lack, so
    // one may be skipped. More than that would leave too little tested.
    EXPECT_GE(tried, 6);
}

// The file is the record of a run; in memory the client keeps events only for a test that
// asks, or a long run would grow with every event.
TEST(LocalAnalytics, KeepsEventsInMemoryOnlyWhenAsked) {
    vx::LocalAnalytics a(Temp("kept") / "analytics.jsonl");
    for (int i = 0; i < 100; ++i) a.LogEvent("antes", "n", std::to_string(i));
    EXPECT_TRUE(a.Events().empty());
    a.KeepEvents();
    a.LogEvent("despues", "n", "1");
    // KeepEvents does not look back: the hundred earlier events stay out, and the one logged after
    // it is kept.
    ASSERT_EQ(a.Events().size(), 1u);
    EXPECT_EQ(a.Events()[0].name, "despues");
}

}  // namespace
