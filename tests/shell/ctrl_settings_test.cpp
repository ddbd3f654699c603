// The settings panel over the menu: languages and their markers, the sound switch, the
// version, the other-games and store pages, closing.
#include "shell/ctrl_settings.h"

#include <gtest/gtest.h>

#include "app/pantalla_shell.h"
#include "app/pref_keys.h"
#include "engine/device.h"

using vorlix::AudioManager;
using vorlix::Ctrl_Settings;
using vorlix::GameManager;
using vorlix::kPantallaMenu;
using vorlix::Texts::LanguageCode;

namespace {

// Each test starts with the settings panel open over a freshly loaded menu, preferences kept in a
// file, and no sounds on record, so click counts cover only the test's own taps.
class SettingsTest : public prueba::PantallaShell {
  protected:
    void SetUp() override {
        PantallaShell::SetUp();
        // The store is switched to the file before the menu opens, so that whatever the game reads
        // while loading comes from that file.
        vx::Prefs::UseFile(archivo());
        AbrirPanel();
    }
    std::filesystem::path archivo() const { return datos / "prefs.txt"; }
    // Loads the menu again each time, so ctrl is looked up anew. The sound record is cleared last
    // to drop the click of the tap that opened the panel.
    void AbrirPanel() {
        Abrir(kPantallaMenu);
        Tocar("BotSettings");
        ctrl = h->engine().FindComponent<Ctrl_Settings>();
        ASSERT_NE(ctrl, nullptr);
        h->audio().ClearRecord();
    }
    // Reads the marker's own active flag, whatever its parents' state. A button without a "Marca"
    // child counts as unmarked.
    bool Marcado(const std::string& boton) {
        vx::Object* marca = Obj(boton).Find("Marca");
        return marca && marca->activeSelf();
    }
    // The languages whose markers show.
    std::vector<int> Marcados() {
        // Indices come out in ascending order, so comparing with a one-element list checks both
        // that this marker shows and that the other seven do not.
        std::vector<int> r;
        for (int i = 0; i < 8; ++i)
            if (Marcado("BotIdioma" + std::to_string(i))) r.push_back(i);
        return r;
    }
    // The last click's volume, or -1 without one.
    float VolumenUltimoClick() const {
        // A muted click is still on record with volume 0, so "no click" needs a value outside the
        // volume range.
        float v = -1;
        for (const auto& s : h->Played())
            if (s.clip == "click") v = s.volume;
        return v;
    }

    // Not owned; it belongs to the loaded menu and is replaced by every AbrirPanel.
    Ctrl_Settings* ctrl = nullptr;
};

TEST_F(SettingsTest, OffersTheEightLanguagesEachUnderItsOwnName) {
    // The order matters as well as the contents: a button's number is its index in this list, so 1
    // is ES and 5 is DE.
    EXPECT_EQ(ctrl->lIdiomas, (std::vector<LanguageCode>(vorlix::Texts::kAllLanguages.begin(),
                                                         vorlix::Texts::kAllLanguages.end())));
    EXPECT_EQ(ctrl->aIdiomaSelec.size(), ctrl->lIdiomas.size());
    const char* nombres[] = {"English", "Español", "Français", "Português",
                             "Русский", "Deutsch", "Italiano", "Bahasa Indonesia"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Obj("BotIdioma" + std::to_string(i)).Find("Texto")->Get<vx::Label>()->text,
                  nombres[i]);
    EXPECT_EQ(Marcados(), std::vector<int>{0});  // an English device
}

TEST_F(SettingsTest, ALanguageMovesTheMarkerAndEveryBoundLabelFollowsOnTheNextFrame) {
    ctrl->ClickIdioma(1);
    EXPECT_EQ(GameManager::Instance->language_, LanguageCode::ES);
    EXPECT_EQ(Marcados(), std::vector<int>{1});
    // The language and marker change within the click, but the labels keep the old text until a
    // frame is stepped.
    EXPECT_EQ(Texto("Titulo"), "Settings");
    h->Step();
    EXPECT_EQ(Texto("Titulo"), "Ajustes");
    EXPECT_EQ(Texto("TxtElige"), "Elige las reglas");  // the menu under the panel
    EXPECT_EQ(Texto("TextoBotSettings"), "Ajustes");
    // The same through a tap on the button.
    Tocar("BotIdioma5");
    h->Step();
    EXPECT_EQ(GameManager::Instance->language_, LanguageCode::DE);
    EXPECT_EQ(Marcados(), std::vector<int>{5});
    EXPECT_EQ(Texto("Titulo"), "Einstellungen");
}

TEST_F(SettingsTest, TheStoredLanguageWaitsForTheNextFlushAndComesBackAfterARestart) {
    Tocar("BotIdioma2");
    EXPECT_EQ(vx::Prefs::GetString(vorlix::PrefKeys::Idioma), "FR");
    // The file is read directly because Prefs already answers "FR" from its unsaved state.
    EXPECT_EQ(prueba::LeerArchivo(archivo()).find("idioma"), std::string::npos)
        << "a language pick is not flushed by itself";
    // A normal exit flushes the store; the next run reads it.
    vx::Prefs::Save();
    Parar();
    vx::Prefs::UseFile(archivo());
    AbrirPanel();
    EXPECT_EQ(GameManager::Instance->language_, LanguageCode::FR);
    EXPECT_EQ(Marcados(), std::vector<int>{2});
    EXPECT_EQ(Texto("Titulo"), "Paramètres");
}

TEST_F(SettingsTest, TheCurrentLanguageAgainChangesNothingVisibleButIsStoredAndClicks) {
    // English came from the device here, not from the store, so an "EN" found later must have been
    // written by the tap.
    ASSERT_FALSE(vx::Prefs::HasKey(vorlix::PrefKeys::Idioma));
    Tocar("BotIdioma0");
    EXPECT_EQ(vx::Prefs::GetString(vorlix::PrefKeys::Idioma), "EN");
    EXPECT_EQ(Marcados(), std::vector<int>{0});
    EXPECT_EQ(VecesSonado("click"), 1);
}

TEST_F(SettingsTest, SoundOffThenOnSwapsTheMarkersAndOnlyTheClickAfterOnIsHeard) {
    EXPECT_FALSE(Marcado("BotSonidoOff"));
    EXPECT_TRUE(Marcado("BotSonidoOn"));
    Tocar("BotSonidoOff");
    EXPECT_FALSE(AudioManager::Instance->GetVolume());
    EXPECT_TRUE(Marcado("BotSonidoOff"));
    EXPECT_FALSE(Marcado("BotSonidoOn"));
    // The default of -1 differs from both stored values, so a missing key cannot pass for off or
    // on.
    EXPECT_EQ(vx::Prefs::GetInt(vorlix::PrefKeys::AudioOn, -1), 0);
    // The switch takes effect before its own click plays: the click that turns sound off has
    // volume 0, the one that turns it on has volume 1. Both count in the total of two.
    EXPECT_FLOAT_EQ(VolumenUltimoClick(), 0.0f);
    Tocar("BotSonidoOn");
    EXPECT_TRUE(AudioManager::Instance->GetVolume());
    EXPECT_FALSE(Marcado("BotSonidoOff"));
    EXPECT_TRUE(Marcado("BotSonidoOn"));
    EXPECT_EQ(vx::Prefs::GetInt(vorlix::PrefKeys::AudioOn, -1), 1);
    EXPECT_FLOAT_EQ(VolumenUltimoClick(), 1.0f);
    EXPECT_EQ(VecesSonado("click"), 2);
}

TEST_F(SettingsTest, TheVersionLabelIsVAndTheVersionWithOneSpace) {
    const std::string v = Texto("TxtVersion");
    EXPECT_EQ(v, "v " + vx::Device::Version());
    // "v", one space, then digits and dots only.
    ASSERT_GT(v.size(), 2u);
    EXPECT_EQ(v.substr(0, 2), "v ");
    // The search starts after the "v " prefix: for "v 1.2" it looks at "1.2" alone and finds
    // nothing foreign.
    EXPECT_EQ(v.find_first_not_of("0123456789.", 2), std::string::npos) << v;
    EXPECT_NE(v[2], ' ');
}

// Unlike the menu's rate button, this one leaves the rating prompt's answer alone.
TEST_F(SettingsTest, RateButtonOpensTheStorePageOnly) {
    Tocar("BotValorar");
    EXPECT_EQ(
        abiertas,
        (std::vector<std::string>{"https://vorlix.example/store/apps/details?id=com.vorlix.game"}));
    EXPECT_FALSE(vx::Prefs::HasKey(vorlix::PrefKeys::RateMostrado));
    EXPECT_EQ(VecesSonado("click"), 1);
    // With the prompt open, a handler that answered it would hide vRate or write the key. The
    // first page stays in abiertas, so the second press makes two.
    GameManager::Instance->MostrarRate();
    ctrl->ClickRate();
    EXPECT_TRUE(GameManager::Instance->vRate->activeSelf());
    EXPECT_FALSE(vx::Prefs::HasKey(vorlix::PrefKeys::RateMostrado));
    EXPECT_EQ(abiertas.size(), 2u);
}

TEST_F(SettingsTest, OtherGamesOpensItsAddressOnlyWhenItIsAWebAddress) {
    struct Caso {
        const char* direccion;
        bool abierta;
    };
    for (const Caso& c : {Caso{"https://games.example/dev?id=7", true},
                          Caso{"javascript:alert(1)", false}, Caso{"file:///etc/passwd", false}}) {
        SCOPED_TRACE(c.direccion);
        vx::Settings::Set("more_games_url", c.direccion);
        abiertas.clear();
        // Reopening also clears the sound record, so each case expects exactly one click, even
        // when the address is refused.
        AbrirPanel();
        Tocar("BotMasJuegos");
        EXPECT_EQ(abiertas.size(), c.abierta ? 1u : 0u);
        if (c.abierta) {
            EXPECT_EQ(abiertas[0], c.direccion);
        }
        EXPECT_EQ(VecesSonado("click"), 1);
    }
}

TEST_F(SettingsTest, CloseHidesThePanelAndItOpensAgainAsItWasLeft) {
    Tocar("BotSonidoOff");
    Tocar("BotIdioma3");
    Tocar("BotCerrar");
    EXPECT_FALSE(Visible("vSettings"));
    EXPECT_EQ(VecesSonado("click"), 3);
    // Tapped directly instead of through AbrirPanel, which would reload the menu and so not test
    // the hidden panel coming back.
    Tocar("BotSettings");
    EXPECT_TRUE(Visible("vSettings"));
    EXPECT_EQ(Marcados(), std::vector<int>{3});
    EXPECT_TRUE(Marcado("BotSonidoOff"));
}

TEST_F(SettingsTest, ALanguageButtonWithoutALanguageIsReportedAndChangesNothing) {
    // Valid indices run from 0 to 7, so these are the nearest ones outside at either end; each is
    // reported once.
    ctrl->ClickIdioma(8);
    ctrl->ClickIdioma(-1);
    EXPECT_EQ(captura->Count("has no language"), 2u);
    EXPECT_EQ(GameManager::Instance->language_, LanguageCode::EN);
    EXPECT_FALSE(vx::Prefs::HasKey(vorlix::PrefKeys::Idioma));
}

}  // namespace
