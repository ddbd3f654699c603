#include "platform/local/local_analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/settings.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;

namespace {

fs::path Temp(const std::string& name) {
    return vx::test::ScratchPath("svc-" + name);
}

TEST(LocalAnalytics, CheckCompletesOnAWorkerWithTheConfiguredStatus) {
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
        vx::Settings::Clear();
        if (*c.clave) vx::Settings::Set(c.clave, c.valor);
        vx::LocalAnalytics a(dir / "a.jsonl");
        std::optional<vx::AnalyticsStatus> status;
        std::thread::id worker;
        a.CheckAndFixDependencies([&](vx::AnalyticsStatus s) {
            status = s;
            worker = std::this_thread::get_id();
        });
        a.Join();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, c.esperado);
        EXPECT_NE(worker, std::this_thread::get_id());
    }
    vx::Settings::Clear();
    EXPECT_STREQ(vx::StatusName(vx::AnalyticsStatus::Available), "Available");
}

TEST(LocalAnalytics, EachEventIsOneJsonLineAppendedToTheFile) {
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
    const std::string tails[] = {
        R"(,"name":"vorlix","parameters":{"jugar_vs":"vscpu"}})",
        R"(,"name":"select_content","parameters":{"GDPR":"Mostrar"}})",
        R"(,"name":"sin_parametros","parameters":{}})",
        R"(,"name":"raro","parameters":{"q\"uote":"line\nbreak\\","b":"2"}})",
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].rfind("{\"time\":\"", 0), 0u) << lines[i];
        ASSERT_GE(lines[i].size(), tails[i].size());
        EXPECT_EQ(lines[i].substr(lines[i].size() - tails[i].size()), tails[i]);
    }
    // The time is UTC with milliseconds: "YYYY-MM-DDTHH:MM:SS.mmmZ".
    const std::string time = lines[0].substr(9, 24);
    EXPECT_EQ(time.size(), 24u);
    EXPECT_EQ(time[10], 'T');
    EXPECT_EQ(time.back(), 'Z');
    // A new client appends.
    vx::LocalAnalytics(file).LogEvent("otra");
    std::ifstream again(file);
    size_t n = 0;
    for (std::string l; std::getline(again, l);) ++n;
    EXPECT_EQ(n, 5u);
}

// The file is the record of a run; in memory the client keeps events only for a test that
// asks, or a long run would grow with every event.
TEST(LocalAnalytics, KeepsEventsInMemoryOnlyWhenAsked) {
    vx::LocalAnalytics a(Temp("kept") / "analytics.jsonl");
    for (int i = 0; i < 100; ++i) a.LogEvent("antes", "n", std::to_string(i));
    EXPECT_TRUE(a.Events().empty());
    a.KeepEvents();
    a.LogEvent("despues", "n", "1");
    ASSERT_EQ(a.Events().size(), 1u);
    EXPECT_EQ(a.Events()[0].name, "despues");
}

}  // namespace
