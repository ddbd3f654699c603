// The splash screen: its sound and its rule, and the way on to the menu.
#include "screens/splash.h"

#include <gtest/gtest.h>

#include "app/pantalla_shell.h"
#include "app/pref_keys.h"
#include "app/sounds.h"
#include "shell/splash_anim_functions.h"

using vorlix::kPantallaMenu;
using vorlix::kPantallaSplash;
using vorlix::SplashAnimFunctions;
namespace PrefKeys = vorlix::PrefKeys;

namespace {

class SplashTest : public prueba::PantallaShell {};

// "audio_on", "Launched" and "SoundAndMusic" as stored (-1: absent) and whether the splash
// sound plays. The sound switch decides once the player has used it; before, the older pair.
TEST_F(SplashTest, TheSwitchOrOnAFreshInstallationTheOlderKeysDecideWhetherTheSoundPlays) {
    struct Caso {
        int audioOn, launched, soundAndMusic;
        bool suena;
    };
    const Caso casos[] = {
        // Never switched: always on a fresh installation, later only with SoundAndMusic 1.
        {-1, -1, -1, true},
        {-1, 0, -1, true},
        {-1, 0, 0, true},
        {-1, 0, 5, true},
        {-1, 1, -1, false},
        {-1, 1, 0, false},
        {-1, 1, 1, true},
        {-1, 1, 2, false},
        {-1, 7, 1, true},
        {-1, -3, 0, false},
        // Switched off: silent, whatever the older keys say.
        {0, -1, -1, false},
        {0, 0, 0, false},
        {0, 1, 1, false},
        // Switched on: heard, whatever the older keys say.
        {1, -1, -1, true},
        {1, 1, 0, true},
        {1, 7, 2, true},
        {3, 1, 0, true},  // not written by the game: anything but 0 is on
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "audio_on " << c.audioOn << ", Launched " << c.launched
                                        << ", SoundAndMusic " << c.soundAndMusic);
        vx::Prefs::UseMemory();
        if (c.audioOn != -1) vx::Prefs::SetInt(PrefKeys::AudioOn, c.audioOn);
        if (c.launched != -1) vx::Prefs::SetInt(PrefKeys::Launched, c.launched);
        if (c.soundAndMusic != -1) vx::Prefs::SetInt(PrefKeys::SoundAndMusic, c.soundAndMusic);
        Abrir(kPantallaSplash);
        h->StepSeconds(1.0);
        EXPECT_EQ(VecesSonado("splash"), c.suena ? 1 : 0);
        EXPECT_EQ(vx::Prefs::GetInt(PrefKeys::Launched, -1), c.launched) << "only read";
        EXPECT_EQ(vx::Prefs::GetInt(PrefKeys::SoundAndMusic, -1), c.soundAndMusic) << "only read";
        EXPECT_EQ(vx::Prefs::GetInt(PrefKeys::AudioOn, -1), c.audioOn) << "only read";
    }
}

// The splash plays on a player of its own, which the switch's volumes do not reach: it asks
// the switch when the jingle is due.
TEST_F(SplashTest, WhileTheSoundIsSwitchedOffTheSplashIsSilent) {
    for (bool encendido : {false, true}) {
        SCOPED_TRACE(encendido ? "switched on" : "switched off");
        vx::Prefs::UseMemory();
        Abrir(kPantallaSplash);
        vorlix::AudioManager::Instance->SetVolume(encendido);
        h->StepSeconds(1.0);
        ASSERT_EQ(VecesSonado("splash"), encendido ? 1 : 0);
        for (const auto& s : h->Played())
            if (s.clip == "splash") {
                EXPECT_FLOAT_EQ(s.volume, 1.0f);
            }
    }
}

TEST_F(SplashTest, TheAnimationPlaysTheSoundThenLoadsTheMenu) {
    Abrir(kPantallaSplash);
    auto* anim = h->engine().FindComponent<vorlix::AnimacionSplash>();
    auto* f = h->engine().FindComponent<SplashAnimFunctions>();
    ASSERT_TRUE(anim && f);
    EXPECT_EQ(f->sceneToGo, kPantallaMenu);
    h->StepSeconds(anim->tSonido - 0.05);
    EXPECT_EQ(VecesSonado("splash"), 0);
    h->StepSeconds(0.1);
    EXPECT_EQ(VecesSonado("splash"), 1);
    // The jingle is over before the splash and its player go.
    EXPECT_LT(anim->tSonido + vorlix::Sonidos::Obt("splash")->length(), anim->tSalida);
    h->StepSeconds(anim->tSalida - anim->tSonido - 0.1);
    EXPECT_EQ(h->engine().activeScreen(), kPantallaSplash);
    h->StepSeconds(0.1);
    EXPECT_EQ(h->engine().activeScreen(), kPantallaMenu);
    EXPECT_EQ(VecesSonado("splash"), 1);
    EXPECT_EQ(VecesEnBucle("music_menu"), 1);
}

TEST_F(SplashTest, ThePiecesLandInARowAndLightUp) {
    Abrir(kPantallaSplash);
    auto* anim = h->engine().FindComponent<vorlix::AnimacionSplash>();
    h->StepSeconds(anim->tMarcas + 0.3);
    int n = 0;
    float x = -1e9f;
    for (const auto& ficha : anim->fichas->children()) {
        EXPECT_TRUE(ficha->activeSelf());
        EXPECT_FLOAT_EQ(ficha->localPosition.y, -250);
        EXPECT_GT(ficha->localPosition.x, x);
        x = ficha->localPosition.x;
        EXPECT_TRUE(ficha->Find("Marca")->activeSelf());
        ++n;
    }
    EXPECT_EQ(n, 4);
}

TEST_F(SplashTest, TheFunctionsUseTheObjectsPlayerOrAddOneAndGoToGameByDefault) {
    Arrancar();
    vx::Object* con = nullptr;
    vx::Object* sin = nullptr;
    vx::AudioSource* propio = nullptr;
    h->engine().Build([&] {
        con = &h->engine().Create("con");
        propio = &con->Add<vx::AudioSource>();
        con->Add<SplashAnimFunctions>();
        sin = &h->engine().Create("sin");
        sin->Add<SplashAnimFunctions>();
    });
    auto* a = con->Get<SplashAnimFunctions>();
    auto* b = sin->Get<SplashAnimFunctions>();
    EXPECT_EQ(a->ObtAudioSource(), propio);
    ASSERT_NE(b->ObtAudioSource(), nullptr);
    EXPECT_EQ(b->ObtAudioSource(), sin->Get<vx::AudioSource>());
    EXPECT_FALSE(b->ObtAudioSource()->isPlaying()) << "never starts by itself";
    EXPECT_EQ(b->sceneToGo, "Game");
}

}  // namespace
