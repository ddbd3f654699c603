#include "platform/services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/headless/headless.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace fs = std::filesystem;
using Kind = vx::HouseAds::Kind;

namespace {

fs::path Temp(const std::string& name) {
    fs::path d =
        fs::temp_directory_path() / ("vorlix-svc-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

class HouseAdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vx::Settings::Clear();
        vx::Settings::Set("ads_load_seconds", "2");
        ads.Initialize();
    }
    vx::Headless h;
    vx::HouseAds ads;
};

TEST_F(HouseAdsTest, OverlaysBecomeReadyAfterTheLoadTimeAndAgainAfterEachShowing) {
    for (Kind k : {Kind::Interstitial, Kind::Rewarded}) {
        SCOPED_TRACE(int(k));
        vx::Headless local;
        vx::HouseAds a;
        a.Initialize();
        auto ready = [&] {
            return k == Kind::Interstitial ? a.IsInterstitialReady() : a.IsRewardedReady();
        };
        auto show = [&] { k == Kind::Interstitial ? a.ShowInterstitial() : a.ShowRewarded(); };
        local.StepSeconds(1.9);
        EXPECT_FALSE(ready());
        show();
        EXPECT_EQ(a.Shown(k), nullptr);  // not ready: nothing shown
        local.StepSeconds(0.2);
        EXPECT_TRUE(ready());
        show();
        ASSERT_NE(a.Shown(k), nullptr);
        EXPECT_FALSE(ready());
        a.Close(k);
        EXPECT_EQ(a.Shown(k), nullptr);
        local.StepSeconds(1.8);
        EXPECT_FALSE(ready());
        local.StepSeconds(0.3);
        EXPECT_TRUE(ready());
    }
}

TEST_F(HouseAdsTest, AnOverlayCoversTheScreenTakesTheTapsAndClosesWithItsButton) {
    vx::Engine::RegisterScreen("SvcPantalla", [](vx::Engine& e) {
        vx::Object& b = e.Create("boton");
        b.size = {3000, 3000};
        b.Add<vx::Button>().onClick = [] { FAIL() << "a tap reached the screen under the advert"; };
    });
    h.engine().LoadScreen("SvcPantalla");
    h.StepSeconds(2.1);
    ads.ShowInterstitial();
    vx::Object* ov = ads.Shown(Kind::Interstitial);
    ASSERT_NE(ov, nullptr);
    EXPECT_EQ(h.engine().roots().back().get(), ov);
    const vx::Vec2 half = h.engine().camera().VisibleHalfSize();
    EXPECT_EQ(ov->size.x, half.x * 2);
    EXPECT_EQ(ov->size.y, half.y * 2);

    // A screen loaded while it is up comes beneath it.
    h.engine().LoadScreen("SvcPantalla");
    h.Step();
    EXPECT_EQ(h.engine().roots().back().get(), ov);
    h.Tap(h.ScreenOf({0, 0, 0}));
    h.Step();
    EXPECT_NE(ads.Shown(Kind::Interstitial), nullptr);
    h.Tap(h.ScreenOf(ov->Find("Close")->position()));
    h.Step();
    EXPECT_EQ(ads.Shown(Kind::Interstitial), nullptr);
}

TEST_F(HouseAdsTest, TheBannerIsAnImageAndALabelAlongTheBottomEdge) {
    EXPECT_EQ(ads.Shown(Kind::Banner), nullptr);
    ads.ShowBanner(vx::AdPosition::Bottom);
    vx::Object* b = ads.Shown(Kind::Banner);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->anchor, vx::Anchor::Bottom);
    EXPECT_NE(b->Get<vx::Image>(), nullptr);
    ASSERT_NE(b->Find("Text"), nullptr);
    EXPECT_FALSE(b->Find("Text")->Get<vx::Label>()->text.empty());
    const float bottom = -h.engine().camera().VisibleHalfSize().y;
    EXPECT_FLOAT_EQ(b->position().y - b->size.y / 2, bottom);
    EXPECT_TRUE(b->persistent());
    ads.HideBanner();
    EXPECT_EQ(ads.Shown(Kind::Banner), nullptr);
}

TEST_F(HouseAdsTest, InitialisationBelongsToTheEngineItHappenedIn) {
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_FALSE(ads.HasConsent());
    ads.GrantConsent();
    EXPECT_TRUE(ads.HasConsent());
    vx::HouseAds other;
    EXPECT_FALSE(other.IsInitialized());
    EXPECT_FALSE(other.IsInterstitialReady());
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

TEST(LocalPush, HandsOutARandomTokenAndDeliversGivenMessages) {
    vx::Settings::Clear();
    vx::LocalPush a, b;
    std::string tokenA, tokenB;
    a.AddTokenReceived([&](vx::PushService&, const std::string& t) { tokenA = t; });
    b.AddTokenReceived([&](vx::PushService&, const std::string& t) { tokenB = t; });
    EXPECT_GE(tokenA.size(), 32u);
    EXPECT_NE(tokenA, tokenB);
    EXPECT_TRUE(a.IsToken(tokenA));

    std::vector<std::string> recibidos;
    auto handler = [&](vx::PushService&, const vx::PushMessage& m) {
        recibidos.push_back(m.from + "/" + m.messageId);
    };
    a.AddMessageReceived(handler);
    a.AddMessageReceived(handler);
    a.Deliver({"yo", "1", {}});
    EXPECT_EQ(recibidos, (std::vector<std::string>{"yo/1", "yo/1"}));

    // A message given on the command line arrives once, when the first handler is attached.
    vx::Settings::Set("push_message", "consola|99");
    vx::LocalPush c;
    recibidos.clear();
    c.AddMessageReceived(handler);
    c.AddMessageReceived(handler);
    EXPECT_EQ(recibidos, (std::vector<std::string>{"consola/99"}));
    vx::Settings::Clear();
}

TEST(Services, StandInsAreUsedUntilAnotherServiceIsSet) {
    vx::Services::Reset();
    EXPECT_NE(dynamic_cast<vx::HouseAds*>(&vx::Services::Ads()), nullptr);
    EXPECT_NE(dynamic_cast<vx::LocalPush*>(&vx::Services::Push()), nullptr);
    struct MiPush : vx::LocalPush {};
    vx::Services::SetPush(std::make_unique<MiPush>());
    EXPECT_NE(dynamic_cast<MiPush*>(&vx::Services::Push()), nullptr);
    vx::Services::Reset();
    EXPECT_EQ(dynamic_cast<MiPush*>(&vx::Services::Push()), nullptr);
    vx::Services::Reset();
}

}  // namespace
