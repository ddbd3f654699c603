// The match screen in both shapes of window: the layout follows the window's aspect, at the
// start and on a rotation in the middle of a match, and a tap lands in the column under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/game_manager.h"
#include "app/screen_names.h"
#include "core/prefs.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "match/partida.h"
#include "screens/piezas_ui.h"

namespace vorlix {
namespace {

using prueba::Partida;

constexpr vx::Vec2 kVertical{1080, 1920};
constexpr vx::Vec2 kApaisado{1920, 1080};

void Girar(Partida& p, vx::Vec2 pantalla) {
    p.engine().camera().screenSize = pantalla;
}

// Where a finger over column c, just above the board, is on screen: worked out from the board
// object and its cell centres, not from the match's own column list.
vx::Vec2 DedoSobreColumna(Partida& p, int c) {
    const vx::Object& caja = p.caja->object();
    const vx::Vec3 centro = caja.position() + p.caja->CentroCasilla({c, 5}) * caja.WorldScale();
    return p.h.ScreenOf(centro);
}

int Aplicada(Partida& p) {
    return p.engine().FindComponent<ui::Orientacion>()->aplicada();
}

// Drops into column c with a tap inside one frame; the piece made, or none.
CtrlFicha* TocarYSoltar(Partida& p, int c) {
    const int antes = p.NumFichas();
    p.h.Tap(DedoSobreColumna(p, c));
    p.h.Step();
    return p.NumFichas() == antes + 1 ? p.UltimaFicha() : nullptr;
}

TEST(Apaisado, EachWindowShapeGetsItsLayoutAndEveryColumnTakesItsTap) {
    struct Caso {
        const char* nombre;
        vx::Vec2 pantalla;
        bool apaisada;
        // The board's column pitch at least this many times the portrait layout's on the
        // same window (landscape only).
        float ganancia = 0;
    };
    const Caso casos[] = {
        {"phone portrait", kVertical, false},
        {"tall phone portrait", {1080, 2400}, false},
        {"wide portrait", {900, 1000}, false},
        {"nearly square: the portrait column shows the board larger", {1000, 900}, false},
        {"phone landscape", {2400, 1080}, true, 1.25f},
        {"desktop landscape", {1280, 720}, true, 1.25f},
        {"tablet landscape, 4:3", {1024, 768}, true, 0.95f},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Partida p(2, 50);
        Girar(p, caso.pantalla);
        p.h.Step();
        EXPECT_EQ(Aplicada(p), int(caso.apaisada));
        const float ancho = caso.pantalla.x, alto = caso.pantalla.y;
        // The whole board is in the window; in landscape it keeps to the left, with the
        // header in the column beside it, and it is larger than the portrait layout would
        // show it on that window.
        const float x0 = DedoSobreColumna(p, 0).x, x6 = DedoSobreColumna(p, 6).x;
        EXPECT_GT(x0, 0);
        EXPECT_LT(x6, ancho);
        const float paso = (x6 - x0) / 6;
        const float pasoVertical = 101.67f * 1.4f * std::min(ancho / 1080, alto / 1920);
        const vx::Object& turno = p.game->txtTurno->object();
        if (caso.apaisada) {
            EXPECT_LT(x6, ancho * 0.5f);
            EXPECT_GT(p.h.ScreenOf(turno.position()).x, x6);
            EXPECT_GT(paso, pasoVertical * caso.ganancia);
        } else {
            EXPECT_LT(x0, ancho * 0.5f);
            EXPECT_GT(x6, ancho * 0.5f);
        }
        // The table lies under the board, across the window, clear of the advert banner
        // (170 units high at the bottom edge).
        const vx::Object& mesa = *p.game->goMesaClasico;
        const vx::Camera& cam = p.engine().camera();
        const float k = mesa.WorldScale() * cam.PixelsPerUnit() * 0.5f;
        const vx::Vec2 centroMesa = cam.WorldToScreen(mesa.position());
        const float filaAbajo =
            p.h.ScreenOf(p.caja->object().position() +
                         p.caja->CentroCasilla({0, 0}) * p.caja->object().WorldScale())
                .y;
        EXPECT_GT(centroMesa.y, filaAbajo);
        EXPECT_LT(centroMesa.y + mesa.size.y * k, alto - 170 * cam.PixelsPerUnit() + 1);
        EXPECT_LE(centroMesa.x - mesa.size.x * k, 0.5f);
        EXPECT_GE(centroMesa.x + mesa.size.x * k, ancho - 0.5f);
        for (int c = 0; c < 7; ++c) {
            ASSERT_TRUE(p.EsperarTurnoHumano());
            CtrlFicha* f = TocarYSoltar(p, c);
            ASSERT_NE(f, nullptr) << "column " << c;
            EXPECT_EQ(f->posX, c);
            p.EsperarAterrizaje(f);
        }
    }
}

TEST(Apaisado, ARotationMidMatchMovesTheBoardAndTheNextTapLandsUnderTheFinger) {
    struct Caso {
        const char* nombre;
        vx::Vec2 desde, hasta;
    };
    const Caso casos[] = {
        {"portrait to landscape", kVertical, kApaisado},
        {"landscape to portrait", {1280, 720}, {720, 1280}},
        {"landscape to a wider landscape", {1280, 720}, {2400, 1080}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Partida p(2, 50);
        Girar(p, caso.desde);
        p.h.Step();
        p.Jugar(2);
        // A piece is falling when the window turns over: it lands where it was aimed.
        ASSERT_TRUE(p.EsperarTurnoHumano());
        CtrlFicha* cayendo = TocarYSoltar(p, 4);
        ASSERT_NE(cayendo, nullptr);
        Girar(p, caso.hasta);
        p.EsperarAterrizaje(cayendo);
        EXPECT_EQ(p.caja->mPosicionesEstado(4, 0), 2);
        EXPECT_NEAR(cayendo->object().position().x, p.caja->ObtPosXColumna(4), 1e-2);

        EXPECT_EQ(Aplicada(p), int(ui::Orientacion::Apaisada(caso.hasta)));

        // The pointer, put over column 1 by its key, stays over that column as the window
        // turns back over.
        ASSERT_TRUE(p.EsperarTurnoHumano());
        p.h.Press(vx::Key::Digit2);
        p.h.StepSeconds(0.5);
        ASSERT_EQ(p.ColumnaEn(p.puntero->posXObj), 1);
        // The window turns back over; the next frame shows the new layout, and a tap on it
        // lands under the finger.
        Girar(p, caso.desde);
        p.h.Step();
        EXPECT_EQ(Aplicada(p), int(ui::Orientacion::Apaisada(caso.desde)));
        EXPECT_EQ(p.ColumnaEn(p.puntero->posXObj), 1);
        EXPECT_NEAR(p.puntero->object().position().x, p.caja->ObtPosXColumna(1), 1e-2);
        CtrlFicha* f = TocarYSoltar(p, 6);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->posX, 6);
        p.EsperarAterrizaje(f);
        EXPECT_EQ(p.caja->mPosicionesEstado(6, 0), 1);
    }
}

// A window's first frame: the screen is built before the window has told its size, and the
// board takes its columns' places on screen in that frame, before the layout turns.
TEST(Apaisado, AMatchBuiltBeforeTheWindowHadItsSizeTakesTapsWhereTheyLand) {
    for (const vx::Vec2 pantalla : {kApaisado, vx::Vec2{1280, 720}, vx::Vec2{720, 1280}}) {
        SCOPED_TRACE(pantalla.x);
        Partida p(2, 50);
        p.engine().LoadScreen(kPantallaJuego);  // as a replay does
        p.h.Step();                             // built: the window's size is not known yet
        Girar(p, pantalla);
        // The new match's parts.
        p.game = p.engine().FindComponent<Ctrl_Game>();
        p.caja = p.game->ctrlCaja.get();
        p.puntero = p.game->fichaAct.get();
        for (int c : {4, 0, 6}) {
            ASSERT_TRUE(p.EsperarTurnoHumano());
            CtrlFicha* f = TocarYSoltar(p, c);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->posX, c);
            p.EsperarAterrizaje(f);
        }
    }
}

TEST(Apaisado, TheEndWindowAndTheRatingQuestionStandBesideTheBoard) {
    Partida p(2, 50);  // a fresh store: the rating question comes with the end window
    Girar(p, kApaisado);
    p.h.Step();
    for (int c : {0, 0, 1, 1, 2, 2}) p.Jugar(c);
    Girar(p, {1280, 720});  // a resize that keeps landscape changes nothing of the layout
    p.Jugar(3);
    ASSERT_TRUE(p.h.StepUntil([&] { return p.game->vFin->activeInHierarchy(); }, 1200));
    const float bordeTablero = DedoSobreColumna(p, 6).x;
    for (const char* nombre : {"vFin", "vRate"}) {
        SCOPED_TRACE(nombre);
        const vx::Object* v =
            std::string(nombre) == "vFin" ? p.game->vFin.get() : GameManager::Instance->vRate.get();
        ASSERT_TRUE(v && v->activeInHierarchy());
        const vx::Object* panel = v->Find("Panel");
        ASSERT_NE(panel, nullptr);
        const vx::Camera& cam = p.engine().camera();
        const float medio = panel->size.x * panel->WorldScale() * 0.5f;
        const vx::Vec2 izq = cam.WorldToScreen(panel->position() - vx::Vec3{medio, 0, 0});
        const vx::Vec2 der = cam.WorldToScreen(panel->position() + vx::Vec3{medio, 0, 0});
        EXPECT_GT(izq.x, bordeTablero);
        EXPECT_LT(der.x, cam.screenSize.x);
        EXPECT_GT(izq.y, 0);
        EXPECT_LT(izq.y, cam.screenSize.y);
    }
    // The replay button takes its tap where it is drawn.
    const vx::Object* replay = p.game->vFin->Find("BotReplay");
    ASSERT_NE(replay, nullptr);
    GameManager::Instance->vRate->SetActive(false);
    const double cargada = p.engine().screenLoadedAt();
    p.h.Tap(p.h.ScreenOf(replay->position()));
    p.h.Step();
    p.h.Step();
    EXPECT_GT(p.engine().screenLoadedAt(), cargada);
}

// The tutorial, which opens over a first crazy match, fits in the window with its buttons in
// both shapes, and in landscape above the advert banner too.
TEST(Apaisado, TheTutorialFitsAboveTheBannerInBothShapes) {
    for (const vx::Vec2 pantalla : {kVertical, kApaisado, vx::Vec2{1280, 720}}) {
        SCOPED_TRACE(pantalla.x);
        Partida p(1, 50, true);  // the tutorial has not been seen
        Girar(p, pantalla);
        p.h.Step();
        const vx::Object& v = *p.game->vTutorial;
        ASSERT_TRUE(v.activeInHierarchy());
        const vx::Camera& cam = p.engine().camera();
        const bool apaisada = ui::Orientacion::Apaisada(pantalla);
        const float banner = apaisada ? pantalla.y - 170 * cam.PixelsPerUnit() : pantalla.y;
        for (const char* nombre : {"Panel", "BotCerrar", "BotSig", "BotAnt"}) {
            const vx::Object* o = v.Find(nombre);
            ASSERT_NE(o, nullptr) << nombre;
            const vx::Vec2 c = cam.WorldToScreen(o->position());
            const float k = o->WorldScale() * cam.PixelsPerUnit() * 0.5f;
            EXPECT_GE(c.y - o->size.y * k, 0) << nombre;
            EXPECT_LE(c.y + o->size.y * k, banner + 1) << nombre;
            EXPECT_GE(c.x - o->size.x * k, 0) << nombre;
            EXPECT_LE(c.x + o->size.x * k, pantalla.x) << nombre;
        }
    }
}

// An object's rectangle on screen, in pixels (y down).
struct Rect {
    float x0, y0, x1, y1;
    bool Dentro(vx::Vec2 pantalla) const {
        return x0 >= 0 && y0 >= 0 && x1 <= pantalla.x && y1 <= pantalla.y;
    }
    bool Cruza(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
Rect RectDe(const vx::Engine& e, const vx::Object& o) {
    const vx::Camera& cam = e.camera();
    const vx::Vec2 c = cam.WorldToScreen(o.position());
    const float k = o.WorldScale() * cam.PixelsPerUnit() * 0.5f;
    return {c.x - o.size.x * k, c.y - o.size.y * k, c.x + o.size.x * k, c.y + o.size.y * k};
}

class MenuApaisado : public ::testing::Test {
  protected:
    void SetUp() override {
        vx::Prefs::UseMemory();
        vx::Prefs::SetInt("GDPR_SHOWN", 1);
        vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets");
    }
    vx::Object& Buscar(const char* nombre) {
        vx::Object* o = h.engine().Find(nombre);
        if (!o)
            for (const auto& r : h.engine().roots())
                if (!r->removed() && (o = r->Find(nombre))) break;
        EXPECT_NE(o, nullptr) << nombre;
        return *o;
    }
    void Tocar(const char* nombre) {
        h.Tap(h.ScreenOf(Buscar(nombre).position()));
        h.StepSeconds(0.5);
    }
    vx::Headless h;
};

TEST_F(MenuApaisado, EveryButtonIsInTheWindowClearOfTheOthersAndTakesItsTap) {
    struct Caso {
        const char* nombre;
        vx::Vec2 pantalla;
        bool apaisada;
    };
    const Caso casos[] = {
        {"phone portrait", kVertical, false},
        {"phone landscape", {2400, 1080}, true},
        {"desktop landscape", {1280, 720}, true},
        {"tablet landscape, 4:3", {1024, 768}, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        h.engine().camera().screenSize = caso.pantalla;
        h.engine().LoadScreen(kPantallaMenu);
        h.StepSeconds(0.1);
        vx::Engine& e = h.engine();
        const std::vector<const char*> partes = {"Logo",    "TxtElige",    "BotClasico",
                                                 "BotLoco", "BotSettings", "BotRate"};
        for (size_t i = 0; i < partes.size(); ++i) {
            const Rect r = RectDe(e, Buscar(partes[i]));
            EXPECT_TRUE(r.Dentro(caso.pantalla)) << partes[i];
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(r.Cruza(RectDe(e, Buscar(partes[j]))))
                    << partes[i] << " " << partes[j];
        }
        // Side by side in landscape, one above the other in portrait.
        const Rect logo = RectDe(e, Buscar("Logo")), clasico = RectDe(e, Buscar("BotClasico"));
        EXPECT_EQ(logo.x1 <= clasico.x0, caso.apaisada);
        EXPECT_EQ(logo.y1 <= clasico.y0, !caso.apaisada);

        // The settings panel opens whole inside the window and closes again.
        Tocar("BotSettings");
        const vx::Object* panel = Buscar("vSettings").Find("Panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(RectDe(e, *panel).Dentro(caso.pantalla));
        Tocar("BotCerrar");
        EXPECT_FALSE(Buscar("vSettings").activeSelf());

        Tocar("BotLoco");
        EXPECT_TRUE(RectDe(e, Buscar("BotVolver")).Dentro(caso.pantalla));
        Tocar("Bot2Jugadores");
        EXPECT_EQ(e.activeScreen(), kPantallaJuego);
        EXPECT_TRUE(GameManager::Instance->modoLoco);
    }
}

TEST_F(MenuApaisado, TurningTheWindowOverOnTheMenuMovesItsButtonsUnderTheFinger) {
    h.engine().LoadScreen(kPantallaMenu);
    h.StepSeconds(0.1);
    const vx::Vec2 antes = h.ScreenOf(Buscar("BotClasico").position());
    h.engine().camera().screenSize = {1280, 720};
    h.Step();
    const vx::Vec2 despues = h.ScreenOf(Buscar("BotClasico").position());
    EXPECT_GT(despues.x, 1280 * 0.5f);  // the choices are on the right now
    EXPECT_GT(std::abs(despues.x - antes.x * 1280 / 1080), 100);
    Tocar("BotClasico");
    EXPECT_FALSE(GameManager::Instance->modoLoco);
    EXPECT_TRUE(Buscar("EleccionRival").activeInHierarchy());
}

// "Bahasa Indonesia", the longest name, keeps clear of its button's edges: every name's box
// leaves a margin on both sides, and the name fits its box at the size it is given.
TEST_F(MenuApaisado, EveryLanguageNameKeepsAMarginInsideItsButton) {
    h.engine().LoadScreen(kPantallaMenu);
    h.Step();
    Buscar("vSettings").SetActive(true);
    h.Step();
    int nombres = 0;
    for (int i = 0; i < 8; ++i) {
        const vx::Object& boton = Buscar(("BotIdioma" + std::to_string(i)).c_str());
        const vx::Object* texto = boton.Find("Texto");
        ASSERT_NE(texto, nullptr);
        const vx::Label& label = *texto->Get<vx::Label>();
        SCOPED_TRACE(label.text);
        EXPECT_LE(texto->size.x, boton.size.x - 2 * 30);
        size_t letras = 0;
        for (unsigned char c : label.text) letras += (c & 0xC0) != 0x80;
        EXPECT_LE(float(letras) * ui::TextoAjustado::kAnchoLetra * label.fontSize,
                  texto->size.x + 1e-3f);
        ++nombres;
    }
    EXPECT_EQ(nombres, 8);
}

}  // namespace
}  // namespace vorlix
