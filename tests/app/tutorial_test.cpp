// The tutorial window: its pages, its buttons and counter, closing, and the window's data,
// driven through taps on the buttons' screen positions as a player would.
#include "screens/tutorial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/ctrl_tutorial.h"
#include "app/entorno.h"
#include "app/game_manager.h"
#include "app/pref_keys.h"
#include "engine/audio.h"
#include "engine/ui.h"
#include "texts/set_text.h"
#include "texts/texts.h"

using vorlix::Ctrl_Tutorial;
using vorlix::GameManager;
using vorlix::PrefKeys::TutorialVisto;

namespace {

// Silent audio that counts every sound started.
struct AudioContado : vx::SilentAudio {
    int sonidos = 0;
    int Play(const vx::Clip& clip, float volume, bool loop) override {
        ++sonidos;
        return SilentAudio::Play(clip, volume, loop);
    }
};

enum class Boton { Ant, Sig, Cerrar };

class TutorialTest : public prueba::Entorno {
  protected:
    // The game's managers, then the window as the match screen would hold it, hidden.
    void Construir() {
        Arrancar();
        h->engine().SetAudio(&audio);
        ventana = &vorlix::CrearVentanaTutorial(h->engine(), nullptr);
        tuto = ventana->Get<Ctrl_Tutorial>();
        ASSERT_NE(tuto, nullptr);
    }
    void TearDown() override {
        if (h) h->engine().SetAudio(nullptr);
        Entorno::TearDown();
    }
    // Shows the window, as the match controller does, and lets a frame run.
    void Mostrar() {
        ventana->SetActive(true);
        h->Step();
    }

    vx::Object& Obj(Boton b) const {
        switch (b) {
            case Boton::Ant:
                return *tuto->botAnt;
            case Boton::Sig:
                return *tuto->botSig;
            case Boton::Cerrar:
                break;
        }
        return *tuto->botCerrar;
    }
    // A finger taps the middle of the button on the screen.
    void Pulsar(Boton b) {
        h->Tap(h->ScreenOf(Obj(b).position()));
        h->Step();
    }
    bool Usable(Boton b) const {
        const vx::Object& o = Obj(b);
        return o.Get<vx::Button>()->interactable && o.Get<vx::CanvasGroup>()->alpha == 1.0f;
    }
    bool Atenuado(Boton b) const {
        const vx::Object& o = Obj(b);
        return !o.Get<vx::Button>()->interactable && o.Get<vx::CanvasGroup>()->alpha == 0.3f;
    }
    // The shown pages, by index.
    std::vector<int> Visibles() const {
        std::vector<int> v;
        for (size_t i = 0; i < tuto->lPanelesTutorial.size(); ++i)
            if (tuto->lPanelesTutorial[i]->activeSelf()) v.push_back(int(i));
        return v;
    }
    const std::string& Contador() const { return tuto->txtNums->text; }
    // Everything the player sees of the buttons and pages when page `pagina` of `n` is shown.
    void EsperarPagina(int pagina, int n) const {
        SCOPED_TRACE("page " + std::to_string(pagina + 1) + " of " + std::to_string(n));
        EXPECT_EQ(Visibles(), std::vector<int>{pagina});
        EXPECT_EQ(Contador(), std::to_string(pagina + 1) + "/" + std::to_string(n));
        EXPECT_EQ(Usable(Boton::Ant), pagina > 0);
        EXPECT_EQ(Atenuado(Boton::Ant), pagina == 0);
        EXPECT_EQ(Usable(Boton::Sig), pagina < n - 1);
        EXPECT_EQ(Atenuado(Boton::Sig), pagina == n - 1);
        EXPECT_EQ(Usable(Boton::Cerrar), pagina == n - 1);
        EXPECT_EQ(Atenuado(Boton::Cerrar), pagina != n - 1);
        // Dimmed buttons stay in sight.
        for (Boton b : {Boton::Ant, Boton::Sig, Boton::Cerrar})
            EXPECT_TRUE(Obj(b).activeInHierarchy());
    }

    AudioContado audio;
    vx::Object* ventana = nullptr;
    Ctrl_Tutorial* tuto = nullptr;
};

TEST_F(TutorialTest, IsBuiltHiddenWithOnlyTheFirstOfItsFivePagesShown) {
    Construir();
    EXPECT_FALSE(ventana->activeSelf());
    ASSERT_EQ(tuto->lPanelesTutorial.size(), 5u);
    EXPECT_EQ(Visibles(), std::vector<int>{0});
    h->StepFrames(3);  // hidden, it sets nothing up
    EXPECT_EQ(Contador(), "");
    Mostrar();
    EsperarPagina(0, 5);
}

TEST_F(TutorialTest, ButtonsAndCounterFollowThePage) {
    Construir();
    Mostrar();
    for (int pagina = 0; pagina < 5; ++pagina) {
        if (pagina > 0) Pulsar(Boton::Sig);
        EsperarPagina(pagina, 5);
    }
}

TEST_F(TutorialTest, OnePageOnlyCanBeClosedAtOnce) {
    Construir();
    tuto->lPanelesTutorial.resize(1);
    Mostrar();
    EsperarPagina(0, 1);
    EXPECT_EQ(Contador(), "1/1");
    Pulsar(Boton::Cerrar);
    EXPECT_FALSE(ventana->activeSelf());
    EXPECT_EQ(vx::Prefs::GetInt(TutorialVisto, 0), 1);
}

// A player's walk through the pages, with taps on dimmed buttons along the way: after every
// tap one page, the expected one, is shown, and the window stays open until it is closed
// from the last page.
TEST_F(TutorialTest, TapsOnDimmedButtonsChangeNothingAndOnlyTheCurrentPageIsShown) {
    struct Paso {
        Boton boton;
        int pagina;  // shown after the tap
    };
    const Paso pasos[] = {
        {Boton::Ant, 0},    {Boton::Cerrar, 0}, {Boton::Sig, 1}, {Boton::Sig, 2},
        {Boton::Cerrar, 2}, {Boton::Ant, 1},    {Boton::Ant, 0}, {Boton::Ant, 0},
        {Boton::Sig, 1},    {Boton::Sig, 2},    {Boton::Sig, 3}, {Boton::Cerrar, 3},
        {Boton::Sig, 4},    {Boton::Sig, 4},    {Boton::Ant, 3}, {Boton::Sig, 4},
    };
    Construir();
    Mostrar();
    int n = 0;
    for (const Paso& p : pasos) {
        SCOPED_TRACE("step " + std::to_string(++n));
        Pulsar(p.boton);
        EXPECT_TRUE(ventana->activeSelf());
        EsperarPagina(p.pagina, 5);
    }
    EXPECT_FALSE(vx::Prefs::HasKey(TutorialVisto));
    for (const vx::LogLine& l : captura->lines()) EXPECT_NE(l.level, vx::LogLevel::Error) << l.text;
}

TEST_F(TutorialTest, ClosingStoresTheKeyAndHidesAndPlaysNoSound) {
    Construir();
    Mostrar();
    for (int i = 0; i < 4; ++i) Pulsar(Boton::Sig);
    const int antes = audio.sonidos;
    EXPECT_FALSE(vx::Prefs::HasKey(TutorialVisto));
    Pulsar(Boton::Cerrar);
    EXPECT_FALSE(ventana->activeSelf());
    EXPECT_EQ(vx::Prefs::GetInt(TutorialVisto, 0), 1);
    EXPECT_EQ(audio.sonidos, antes);
}

TEST_F(TutorialTest, ItsButtonsPlayNoSound) {
    Construir();
    Mostrar();
    const int antes = audio.sonidos;
    for (Boton b : {Boton::Sig, Boton::Sig, Boton::Ant, Boton::Ant, Boton::Cerrar})
        Pulsar(b);  // usable and dimmed alike
    EXPECT_EQ(audio.sonidos, antes);
}

TEST_F(TutorialTest, ReopenedItShowsThePageWhereItWasClosed) {
    Construir();
    Mostrar();
    for (int i = 0; i < 4; ++i) Pulsar(Boton::Sig);
    Pulsar(Boton::Cerrar);
    h->StepFrames(5);
    Mostrar();
    EXPECT_TRUE(ventana->activeSelf());
    EsperarPagina(4, 5);
    Pulsar(Boton::Ant);
    EsperarPagina(3, 5);
}

TEST_F(TutorialTest, APageOutsideTheListIsRefusedAndChangesNothing) {
    Construir();
    Mostrar();
    Pulsar(Boton::Sig);
    for (int pagina : {-1, 5, 42}) {
        SCOPED_TRACE(pagina);
        captura->Clear();
        tuto->CambiarPanelAct(pagina);
        EXPECT_EQ(captura->Count("tutorial: no page"), 1u);
        EsperarPagina(1, 5);
    }
}

TEST_F(TutorialTest, ActivarBotonDimsOrRestoresOneButton) {
    Construir();
    vx::Object& b = *tuto->botSig;
    tuto->ActivarBoton(false, &b);
    EXPECT_FLOAT_EQ(b.Get<vx::CanvasGroup>()->alpha, 0.3f);
    EXPECT_FALSE(b.Get<vx::Button>()->interactable);
    EXPECT_TRUE(b.activeSelf());
    tuto->ActivarBoton(true, &b);
    EXPECT_FLOAT_EQ(b.Get<vx::CanvasGroup>()->alpha, 1.0f);
    EXPECT_TRUE(b.Get<vx::Button>()->interactable);
}

TEST_F(TutorialTest, AWindowWithoutItsButtonsCounterOrPagesSaysWhatItLacks) {
    Arrancar();
    vx::Object& o = h->engine().Create("Incompleta");
    vx::Object& boton = h->engine().Create("SinGrupo", &o);
    boton.Add<vx::Button>();
    Ctrl_Tutorial& t = o.Add<Ctrl_Tutorial>();  // outside a build: awake at once
    EXPECT_TRUE(captura->Contains(
        "the tutorial window 'Incompleta' lacks botSig, botAnt, botCerrar, txtNums, "
        "lPanelesTutorial"));
    // Shown anyway, it asks for a page it does not have and goes no further.
    h->Step();
    EXPECT_EQ(t.lPanelesTutorial.size(), 0u);
    EXPECT_TRUE(captura->Contains("tutorial: no page 0 among 0"));
}

// The art the window names ships with the game.
TEST_F(TutorialTest, EverySpriteHasItsArtFile) {
    Construir();
    std::set<std::string> sprites;
    std::function<void(const vx::Object&)> recoger = [&](const vx::Object& o) {
        if (auto* img = o.Get<vx::Image>()) sprites.insert(img->sprite);
        for (const auto& c : o.children()) recoger(*c);
    };
    recoger(*ventana);
    const std::filesystem::path art = std::filesystem::path(VORLIX_SOURCE_DIR) / "assets" / "art";
    EXPECT_EQ(sprites.size(), 11u);  // shade, panel, five pictures, two button faces, two icons
    for (const auto& s : sprites) EXPECT_TRUE(std::filesystem::exists(art / (s + ".svg"))) << s;
}

TEST_F(TutorialTest, EveryPageHasATitleAPictureAndATextInEveryLanguage) {
    Construir();
    std::set<std::string> imagenes;
    for (vorlix::Texts::LanguageCode idioma : vorlix::Texts::kAllLanguages) {
        SCOPED_TRACE(std::string(vorlix::Texts::LanguageName(idioma)));
        GameManager::Instance->language_ = idioma;
        for (const auto& pagina : tuto->lPanelesTutorial) pagina->SetActive(true);
        ventana->SetActive(true);
        h->Step();
        for (const auto& pagina : tuto->lPanelesTutorial) {
            SCOPED_TRACE(pagina->name());
            for (const char* hijo : {"Titulo", "Texto"}) {
                const vx::Object* o = pagina->Find(hijo);
                ASSERT_NE(o, nullptr) << hijo;
                const std::string& texto = o->Get<vx::Label>()->text;
                const std::string& codigo = o->Get<vorlix::SetText>()->textCode;
                EXPECT_EQ(texto, GameManager::Instance->GetTraduccion(codigo));
                EXPECT_EQ(texto.find("Key Not Found"), std::string::npos) << codigo;
                EXPECT_FALSE(texto.empty());
            }
            const vx::Object* img = pagina->Find("Imagen");
            ASSERT_NE(img, nullptr);
            imagenes.insert(img->Get<vx::Image>()->sprite);
        }
    }
    EXPECT_EQ(imagenes.size(), 5u) << "a picture of its own for every page";
}

// The buttons stay clear of the match's touch band (y from -520 to 640), so that a tap on one
// does not drop a piece on the board beneath.
TEST_F(TutorialTest, ButtonsLieOutsideTheMatchTouchBand) {
    Construir();
    for (Boton b : {Boton::Ant, Boton::Sig, Boton::Cerrar}) {
        const vx::Object& o = Obj(b);
        const float abajo = o.position().y - o.size.y * 0.5f;
        const float arriba = o.position().y + o.size.y * 0.5f;
        EXPECT_TRUE(arriba < -520 || abajo > 640) << o.name() << " " << abajo << ".." << arriba;
        // ... and on the canvas, above the banner's 170 units at the bottom.
        EXPECT_GT(abajo, -960 + 170) << o.name();
        EXPECT_LT(arriba, 960) << o.name();
    }
}

}  // namespace
