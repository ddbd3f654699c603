// The sound switch lasts: what the player left it at is what the next run starts with, on
// one data folder, for the settings panel's markers, every sound, the music and the splash.
#include <gtest/gtest.h>

#include "app/pantalla_shell.h"
#include "app/pref_keys.h"
#include "screens/splash.h"
#include "shell/ctrl_settings.h"
#include "support/process.h"

using vorlix::AudioManager;
using vorlix::kPantallaMenu;
using vorlix::kPantallaSplash;
namespace PrefKeys = vorlix::PrefKeys;

namespace {

class SoundSwitchRestart : public prueba::PantallaShell {
  protected:
    std::filesystem::path archivo() const { return datos / "prefs.txt"; }

    // A run that begins on the store of the data folder, as the game reads it at start.
    void Iniciar(const char* pantalla) {
        Parar();
        vx::Prefs::UseFile(archivo());
        Abrir(pantalla);
    }
    // The player's own way: the settings of the menu, then the switch's buttons in order.
    void Pulsar(std::initializer_list<const char*> botones) {
        Iniciar(kPantallaMenu);
        Tocar("BotSettings");
        for (const char* b : botones) Tocar(b);
    }
    bool Marcado(const std::string& boton) {
        vx::Object* marca = Obj(boton).Find("Marca");
        return marca && marca->activeSelf();
    }
    // The volume the clip last started at, or -1 when it never started.
    float Volumen(const std::string& clip) const {
        float v = -1;
        for (const auto& s : h->Played())
            if (s.clip == clip) v = s.volume;
        return v;
    }
};

struct Caso {
    std::initializer_list<const char*> botones;
    bool encendido;
};
const Caso kCasos[] = {
    {{"BotSonidoOff"}, false},
    {{"BotSonidoOff", "BotSonidoOn"}, true},
    {{"BotSonidoOn", "BotSonidoOff"}, false},
};

std::string Nombres(const Caso& c) {
    std::string s;
    for (const char* b : c.botones) s += std::string(s.empty() ? "" : ", ") + b;
    return s;
}

// Two runs on one store: the second starts from the file as the first left it. The first one
// does not end normally (nothing flushes the store at its end): the switch was flushed at once.
TEST_F(SoundSwitchRestart, TheNextRunStartsWithTheSwitchAsThePlayerLeftIt) {
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(Nombres(c));
        std::filesystem::remove(archivo());
        Pulsar(c.botones);
        ASSERT_EQ(AudioManager::Instance->GetVolume(), c.encendido);
        const std::string guardado = prueba::LeerArchivo(archivo());

        // The next run: the splash, then the menu and its settings.
        Iniciar(kPantallaSplash);
        EXPECT_EQ(AudioManager::Instance->GetVolume(), c.encendido);
        auto* anim = h->engine().FindComponent<vorlix::AnimacionSplash>();
        ASSERT_NE(anim, nullptr);
        h->StepSeconds(anim->tSalida + 0.1);
        ASSERT_EQ(h->engine().activeScreen(), kPantallaMenu);
        EXPECT_EQ(VecesSonado("splash"), c.encendido ? 1 : 0);
        EXPECT_EQ(VecesEnBucle("music_menu"), 1);
        EXPECT_FLOAT_EQ(Volumen("music_menu"), c.encendido ? 1.0f : 0.0f);
        Tocar("BotSettings");
        EXPECT_EQ(Marcado("BotSonidoOff"), !c.encendido);
        EXPECT_EQ(Marcado("BotSonidoOn"), c.encendido);
        EXPECT_FLOAT_EQ(Volumen("click"), c.encendido ? 1.0f : 0.0f);
        EXPECT_EQ(prueba::LeerArchivo(archivo()), guardado) << "a start writes nothing";
    }
}

// A store that holds no switch, or a value the game never writes: sound on, nothing written.
TEST_F(SoundSwitchRestart, OnlyAStoredZeroStartsSilentAndTheStartWritesNothing) {
    const struct {
        const char* linea;  // of the store file; empty: no switch stored
        bool encendido;
    } casos[] = {{"", true},
                 {"i audio_on 0\n", false},
                 {"i audio_on 1\n", true},
                 {"i audio_on 2\n", true},
                 {"i audio_on -1\n", true},
                 {"s audio_on 0\n", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea);
        // The consent question is settled, so that the start has nothing else to store.
        const std::string texto =
            std::string("vorlix-prefs 1\ni GDPR_SHOWN 1\ni IA_nivel 3\n") + c.linea;
        std::ofstream(archivo(), std::ios::binary | std::ios::trunc) << texto;
        Iniciar(kPantallaMenu);
        EXPECT_EQ(AudioManager::Instance->GetVolume(), c.encendido);
        EXPECT_FLOAT_EQ(Volumen("music_menu"), c.encendido ? 1.0f : 0.0f);
        EXPECT_EQ(prueba::LeerArchivo(archivo()), texto);
    }
}

// The same across two processes of the game: the switch set here, in this process, and the
// game started on the same data folder. Its timeline shows whether the splash sound played.
class SoundSwitchProcess : public SoundSwitchRestart {
  protected:
    vx::test::ProcessResult Juego(std::vector<std::string> args) {
        const auto salida = prueba::CarpetaTemporal("salida");
        args.insert(args.end(), {"--headless", "--seed", "1", "--data-dir", datos.string()});
        return vx::test::RunProgram(VORLIX_BINARY_DIR "/vorlix", args, {}, salida);
    }
    // The game from its first screen to the menu; whether the splash sound played.
    bool SplashSuena() {
        const auto r = Juego({"--screen", kPantallaSplash, "--frames", "200", "--trace", "-"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(R"("ev":"screen","name":"Menu")"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
        return r.out.find(R"("ev":"sound","clip":"sound")") != std::string::npos;
    }
};

TEST_F(SoundSwitchProcess, TheGameStartedAgainKeepsTheSwitchAndItsSplash) {
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(Nombres(c));
        std::filesystem::remove(archivo());
        Pulsar(c.botones);
        Parar();
        EXPECT_EQ(SplashSuena(), c.encendido);
        // And the run after that one, here again: the game's run left the switch alone.
        Iniciar(kPantallaMenu);
        Tocar("BotSettings");
        EXPECT_EQ(AudioManager::Instance->GetVolume(), c.encendido);
        EXPECT_EQ(Marcado("BotSonidoOn"), c.encendido);
    }
}

// --debug_sound sets the switch of one run (measurements use it) and is not stored.
TEST_F(SoundSwitchProcess, TheDebugSwitchLastsOneRunOnly) {
    ASSERT_TRUE(SplashSuena());
    const auto r = Juego({"--screen", "JuegoVorlix", "--frames", "30", "--debug_sound", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    vx::Prefs::UseFile(archivo());
    EXPECT_FALSE(vx::Prefs::HasKey(PrefKeys::AudioOn));
    EXPECT_TRUE(SplashSuena());
}

}  // namespace
