/*
 * Drives the local house adverts through a headless engine and checks what ends up on screen. The
 * fixture sets a load time of two seconds and a callback that reads advert texts from the fixture
 * itself, then initialises the client. The tests advance time in steps, show an advert and inspect
 * the object that Shown returns, which is null while that kind is hidden. Interstitial and
 * rewarded overlays have to load before they can be shown, while the banner appears without any
 * wait.
 */
#include "platform/local/house_ads.h"

#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "engine/ui.h"
#include "platform/headless/headless.h"
#include "support/clean_globals.h"

using Kind = vx::HouseAds::Kind;

namespace {

// The game's side of the advert texts, kept to a word per kind and an edition number that the
// tests change as the game changes its language.
struct TextosDePrueba {
    int edicion = 1;
    std::string operator()(vx::AdText t) const {
        const char* nombre = t == vx::AdText::Banner         ? "banner"
                             : t == vx::AdText::Interstitial ? "intersticial"
                                                             : "rewarded";
        return std::string(nombre) + " " + std::to_string(edicion);
    }
};

// Members are destroyed in reverse order, so the adverts go before the engine they live in, and
// both go before the text source that the callback reads through this fixture.
class HouseAdsTest : public ::testing::Test {
  protected:
    // The load time and the texts are in place before Initialize, so the client starts with both
    // available.
    void SetUp() override {
        vx::Settings::Set("ads_load_seconds", "2");
        vx::Services::SetAdTexts([this](vx::AdText t) { return textos(t); });
        ads.Initialize();
    }
    // Both lookups are dereferenced unchecked, so the advert must have a Text child with a Label.
    // The reference points into that label and is good only while the advert exists.
    static const std::string& Texto(vx::Object& advert) {
        return advert.Find("Text")->Get<vx::Label>()->text;
    }
    vx::test::CleanGlobals clean;  // first: it puts the settings and advert texts back last
    TextosDePrueba textos;
    vx::Headless h;
    vx::HouseAds ads;
};

TEST_F(HouseAdsTest, OverlaysBecomeReadyAfterTheLoadTimeAndAgainAfterEachShowing) {
    for (Kind k : {Kind::Interstitial, Kind::Rewarded}) {
        SCOPED_TRACE(int(k));
        // Each kind gets its own engine and client, so the time stepped for one does not count
        // towards the other.
        vx::Headless local;
        vx::HouseAds a;
        a.Initialize();
        auto ready = [&] {
            return k == Kind::Interstitial ? a.IsInterstitialReady() : a.IsRewardedReady();
        };
        auto show = [&] { k == Kind::Interstitial ? a.ShowInterstitial() : a.ShowRewarded(); };
        // The checks bracket the two-second load: 1.9 is too early, and 1.9 + 0.2 = 2.1 is past
        // it.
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
        // The load starts over after a showing: 1.8 is still short of two seconds, 1.8 + 0.3 = 2.1
        // is enough. No frame runs between showing and closing, so the test does not tell which of
        // them starts the count.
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
        // The handler fails the test by itself, so a tap that leaks through the overlay is caught
        // wherever it happens.
        b.Add<vx::Button>().onClick = [] { FAIL() << "a tap reached the screen under the advert"; };
    });
    h.engine().LoadScreen("SvcPantalla");
    h.StepSeconds(2.1);
    ads.ShowInterstitial();
    vx::Object* ov = ads.Shown(Kind::Interstitial);
    ASSERT_NE(ov, nullptr);
    // The last root is the topmost one, which is why the overlay has to be at the back of the
    // list.
    EXPECT_EQ(h.engine().roots().back().get(), ov);
    const vx::Vec2 half = h.engine().camera().VisibleHalfSize();
    EXPECT_EQ(ov->size.x, half.x * 2);
    EXPECT_EQ(ov->size.y, half.y * 2);

    // A screen loaded while it is up comes beneath it.
    h.engine().LoadScreen("SvcPantalla");
    h.Step();
    EXPECT_EQ(h.engine().roots().back().get(), ov);
    // A tap in the middle is swallowed without closing the advert; the Close button is what
    // dismisses it.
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
    EXPECT_EQ(Texto(*b), "banner 1");
    // World y grows upwards from the camera's centre, so the bottom edge is minus the half height.
    // With a half height of 5 and a banner 1 high, its centre would have to be at -4.5.
    const float bottom = -h.engine().camera().VisibleHalfSize().y;
    EXPECT_FLOAT_EQ(b->position().y - b->size.y / 2, bottom);
    EXPECT_TRUE(b->persistent());
    ads.HideBanner();
    EXPECT_EQ(ads.Shown(Kind::Banner), nullptr);
}

TEST_F(HouseAdsTest, EachAdvertShowsTheGamesTextForItsKindFromTheMomentItIsShown) {
    struct Caso {
        Kind kind;
        const char* texto;
    };
    const Caso casos[] = {
        {Kind::Banner, "banner"},
        {Kind::Interstitial, "intersticial"},
        {Kind::Rewarded, "rewarded"},
    };
    // One wait of 2.1 seconds is enough for both overlays, as their loads run side by side.
    h.StepSeconds(2.1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // The edition goes up twice a round: the banner is shown with 2 and updated to 3, the
        // interstitial gets 4 and 5, the rewarded advert 6 and 7.
        ++textos.edicion;  // the game's text changed while the advert was hidden
        const std::string esperado = std::string(c.texto) + " " + std::to_string(textos.edicion);
        if (c.kind == Kind::Banner) ads.ShowBanner(vx::AdPosition::Bottom);
        if (c.kind == Kind::Interstitial) ads.ShowInterstitial();
        if (c.kind == Kind::Rewarded) ads.ShowRewarded();
        vx::Object* shown = ads.Shown(c.kind);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(Texto(*shown), esperado);  // before any frame has run
        // A change while it is on screen shows from the next frame.
        ++textos.edicion;
        h.Step();
        EXPECT_EQ(Texto(*shown), std::string(c.texto) + " " + std::to_string(textos.edicion));
    }
}

TEST_F(HouseAdsTest, ABannerAtTheTopWithoutTextsFromTheGameIsAnEmptyStripAlongTheTopEdge) {
    // This removes the callback that SetUp installed. The label must still exist, with an empty
    // text, because Texto reads it unchecked.
    vx::Services::SetAdTexts(nullptr);
    ads.ShowBanner(vx::AdPosition::Top);
    vx::Object* b = ads.Shown(Kind::Banner);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->anchor, vx::Anchor::Top);
    const float top = h.engine().camera().VisibleHalfSize().y;
    EXPECT_FLOAT_EQ(b->position().y + b->size.y / 2, top);
    h.Step();
    EXPECT_EQ(Texto(*b), "");
}

TEST_F(HouseAdsTest, InitialisationBelongsToTheEngineItHappenedIn) {
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_FALSE(ads.HasConsent());
    ads.GrantConsent();
    EXPECT_TRUE(ads.HasConsent());
    // The second client shares the engine with the initialised one, yet starts out neither
    // initialised nor ready.
    vx::HouseAds other;
    EXPECT_FALSE(other.IsInitialized());
    EXPECT_FALSE(other.IsInterstitialReady());
}

}  // namespace
