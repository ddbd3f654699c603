// The game's own adverts show the game's texts in the current language.
#include <gtest/gtest.h>

#include "app/entorno.h"
#include "app/game_manager.h"
#include "engine/ui.h"
#include "platform/local/house_ads.h"

using vorlix::GameManager;
using vorlix::Texts::LanguageCode;
using Kind = vx::HouseAds::Kind;

namespace {

class AdvertTextsTest : public prueba::Entorno {
  protected:
    // The cast reaches Shown and ShowInterstitial, which the tests call on the house adverts
    // themselves. The check is an EXPECT because a function that returns a value cannot use
    // ASSERT.
    vx::HouseAds& Ads() {
        auto* ads = dynamic_cast<vx::HouseAds*>(&vx::Services::Ads());
        EXPECT_NE(ads, nullptr);
        return *ads;
    }
    // Returns the label's own string, not a copy, so each call reads what the advert shows at that
    // moment.
    static const std::string& Texto(vx::Object& advert) {
        return advert.Find("Text")->Get<vx::Label>()->text;
    }
};

// Each case starts and stops the whole game. The locale is set before the start and the language
// is then overwritten, so the Russian case begins under an English locale and must still show
// Russian.
TEST_F(AdvertTextsTest, TheBannerShowsItsTextInTheLanguageOfTheGame) {
    struct Caso {
        const char* locale;
        LanguageCode idioma;  // chosen in the settings after start-up
        const char* texto;
    };
    const Caso casos[] = {
        {"es_ES.UTF-8", LanguageCode::ES, "Vorlix - cuatro en raya, con reglas locas incluidas"},
        {"en_US.UTF-8", LanguageCode::RU, "Vorlix - четыре в ряд, с безумными правилами"},
        {"en_US.UTF-8", LanguageCode::EN, "Vorlix - four in a row, crazy rules included"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        vx::Device::SetLocale(c.locale);
        vx::Services::Reset();
        Arrancar();
        GameManager::Instance->language_ = c.idioma;
        // The language is already chosen and no frame runs before the text is read, so this covers
        // the text an advert is opened with.
        GameManager::Instance->MostrarBanner(true);
        vx::Object* banner = Ads().Shown(Kind::Banner);
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(Texto(*banner), c.texto);
        Parar();
    }
}

TEST_F(AdvertTextsTest, EveryAdvertFollowsAChangeOfLanguageWhileItIsShown) {
    vx::Device::SetLocale("es_ES.UTF-8");
    Arrancar();
    GameManager& gm = *GameManager::Instance;
    ASSERT_EQ(gm.language_, LanguageCode::ES);
    gm.MostrarBanner(true);
    vx::Object* banner = Ads().Shown(Kind::Banner);
    ASSERT_NE(banner, nullptr);
    gm.language_ = LanguageCode::DE;
    // The pointer to the banner is kept across the change: the same object must have its text
    // replaced within one frame.
    h->Step();
    EXPECT_EQ(Texto(*banner), "Vorlix - vier in einer Reihe, verrückte Regeln inklusive");

    // The wait covers the loading time of an interstitial, with a tenth of a second to spare.
    h->StepSeconds(vx::HouseAds::LoadSeconds() + 0.1);
    Ads().ShowInterstitial();
    vx::Object* intersticial = Ads().Shown(Kind::Interstitial);
    ASSERT_NE(intersticial, nullptr);
    EXPECT_EQ(Texto(*intersticial), "Vorlix\r\nvier in einer Reihe, verrückte Regeln");
    gm.language_ = LanguageCode::FR;
    h->Step();
    EXPECT_EQ(Texto(*intersticial), "Vorlix\r\nquatre en ligne, règles folles");

    // The game is in French by now, so the rewarded advert has to open in French before it follows
    // the change to Indonesian.
    gm.MostrarRewarded();
    vx::Object* rewarded = Ads().Shown(Kind::Rewarded);
    ASSERT_NE(rewarded, nullptr);
    EXPECT_EQ(Texto(*rewarded), "Merci d'avoir regardé !");
    gm.language_ = LanguageCode::ID;
    h->Step();
    EXPECT_EQ(Texto(*rewarded), "Terima kasih sudah menonton!");
}

}  // namespace
