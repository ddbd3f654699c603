// How a special turn shows itself to the players: the turn's card beside the preview, the line
// that explains a pull-out turn, the pull-out buttons leaving once the turn's action is taken,
// and the pulled-out piece sliding out in front of the board's frame and the table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "match/locos.h"
#include "screens/piezas_ui.h"
#include "texts/text_codes.h"

namespace vorlix {
namespace {

using namespace prueba;

// Half the width of the reference canvas: what lies beyond is off a 9:16 screen.
constexpr float kMedioAncho = 540;

bool Visible(const vx::Ref<vx::Object>& o) {
    return o && o->activeInHierarchy();
}

// ---------------------------------------------------------------- the turn's card

struct CasoCarta {
    const char* nombre;
    int jugadores;
    bool loco;
    TipoTurno tipo;     // of player 2's turn
    const char* icono;  // the card's art beside the preview; none on a normal turn
};
void PrintTo(const CasoCarta& c, std::ostream* os) {
    *os << c.nombre;
}
class Carta : public ::testing::TestWithParam<CasoCarta> {};

// Player 1 drops; 1.3 s later player 2's turn shows the pointer, and on a special turn the
// card beside the preview with the icon the row showed for that card. It rides on the pointer
// inside the screen, leaves with it when the turn's piece is dropped, and does not stay for
// the normal turn that follows.
TEST_P(Carta, ShowsBesideThePreviewOnEverySpecialTurnAndHidesWithIt) {
    const CasoCarta& c = GetParam();
    Partida p(c.jugadores, 50, c.loco, SinTutorial());
    p.h.StepSeconds(0.5);
    // The classic rules never advance the queue: its first card stays the current one.
    const size_t turno = c.loco ? 1 : 0;
    DarTipo(p, turno, c.tipo);
    const std::string enLaFila = p.game->lTurnos->lTurnos.at(turno)->imgIcono->sprite;
    const double aterriza = p.Jugar(3);
    p.AvanzarHasta(aterriza + 1.3 - kFrame);
    EXPECT_FALSE(Visible(p.game->goCartaTurno));
    p.AvanzarHasta(aterriza + 1.3);
    ASSERT_TRUE(p.PunteroVisible());
    ASSERT_EQ(p.game->turnoPlayerI, 2);
    ASSERT_EQ(Visible(p.game->goCartaTurno), c.icono != nullptr);
    if (c.icono) {
        EXPECT_EQ(p.game->imgCartaTurno->sprite, c.icono);
        EXPECT_EQ(p.game->imgCartaTurno->sprite, enLaFila) << "the art of the queue's card";
        EXPECT_TRUE(p.game->imgCartaTurno->object().activeInHierarchy());
        // Beside the preview over every column, and inside the screen over the outer ones.
        const vx::Object& carta = *p.game->goCartaTurno;
        const vx::Object& vista = p.game->ctrFichaSiguiente->object();
        for (int col : {0, 6, 3}) {
            p.puntero->posXObj = p.caja->ObtPosXColumna(col);
            p.puntero->ColocarInsta();
            p.h.StepSeconds(0.2);  // the pointer's pop-in is over
            const vx::Vec3 d = carta.position() - vista.position();
            EXPECT_GT(d.x, 0) << "column " << col;
            EXPECT_LT(d.x, 0.8f * vista.size.x * vista.WorldScale()) << "column " << col;
            const float borde = carta.size.x * 0.5f * carta.WorldScale();
            EXPECT_LE(std::abs(carta.position().x) + borde, kMedioAncho) << "column " << col;
        }
    }

    // The turn's piece goes, and the card with the preview.
    if (c.jugadores == 2) {
        ASSERT_TRUE(p.EsperarTurnoHumano());
        p.TocarColumna(3);
        ASSERT_FALSE(p.PunteroVisible());
    } else {
        ASSERT_TRUE(p.h.StepUntil([&] { return !p.PunteroVisible(); }, 400));
    }
    EXPECT_FALSE(Visible(p.game->goCartaTurno));
    // Player 1's next turn is a normal one (the first five always are).
    ASSERT_TRUE(
        p.h.StepUntil([&] { return p.game->turnoPlayerI == 1 && p.PunteroVisible(); }, 600));
    EXPECT_FALSE(Visible(p.game->goCartaTurno));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Carta,
    ::testing::Values(
        CasoCarta{"ANormalTurn", 2, true, TipoTurno::normal, nullptr},
        CasoCarta{"ABombTurn", 2, true, TipoTurno::bomba, "icono_bomba"},
        CasoCarta{"AHammerTurn", 2, true, TipoTurno::martillo, "icono_martillo"},
        CasoCarta{"APullOutTurn", 2, true, TipoTurno::sacar, "icono_sacar"},
        // Played as a normal turn, so it is not announced as a special one.
        CasoCarta{"ATorcidoTurn", 2, true, TipoTurno::torcido, nullptr},
        CasoCarta{"TheComputersBombTurn", 1, true, TipoTurno::bomba, "icono_bomba"},
        CasoCarta{"TheComputersPullOutTurn", 1, true, TipoTurno::sacar, "icono_sacar"},
        CasoCarta{"APullOutCardUnderTheClassicRules", 2, false, TipoTurno::sacar, nullptr}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- the pull-out line

// Player 2's bottom pieces stand in columns 1 and 4.
const Columnas kTableroSenales = {"1", "2", "", "1", "21", "", ""};

// Player 2's pull-out turn in a two-player match: the line comes with the buttons, 0.5 s into
// the turn, and is not shown on the other special turns, nor when no piece can be pulled out.
TEST(AvisoSacar, ComesWithThePullOutButtonsOfAHumansTurnOnly) {
    struct Caso {
        TipoTurno tipo;
        Columnas tablero;
        bool aviso;
    };
    for (const Caso& c : {Caso{TipoTurno::sacar, kTableroSenales, true},
                          Caso{TipoTurno::sacar, {"1", "", "", "1", "12", "", ""}, false},
                          Caso{TipoTurno::bomba, kTableroSenales, false},
                          Caso{TipoTurno::normal, kTableroSenales, false}}) {
        SCOPED_TRACE(int(c.tipo));
        Partida p(2, 50, true, SinTutorial());
        p.h.StepSeconds(0.5);
        Preparar(p, c.tablero);
        DarTipo(p, 1, c.tipo);
        const double aterriza = p.Jugar(6);
        p.AvanzarHasta(aterriza + 1.5 - kFrame);
        EXPECT_FALSE(Visible(p.game->goAvisoSacar));
        p.AvanzarHasta(aterriza + 1.5);
        EXPECT_EQ(!BotonesVisibles(*p.game).empty(), c.aviso);
        EXPECT_EQ(Visible(p.game->goAvisoSacar), c.aviso);
        if (!c.aviso) continue;
        const auto* label = p.game->goAvisoSacar->Get<vx::Label>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, "Drop a piece or pull one of yours out");
    }
}

// The same turn in all eight languages: the line is the texts file's text for the language,
// follows a change of language, and stays on one line at no less than four fifths of its
// size.
TEST(AvisoSacar, SpeaksEveryLanguageOnOneReadableLine) {
    Partida p(2, 50, true, SinTutorial());
    p.h.StepSeconds(0.5);
    Preparar(p, kTableroSenales);
    DarTipo(p, 1, TipoTurno::sacar);
    const double aterriza = p.Jugar(6);
    p.AvanzarHasta(aterriza + 1.5);
    ASSERT_TRUE(Visible(p.game->goAvisoSacar));
    const vx::Object& aviso = *p.game->goAvisoSacar;
    const auto* label = aviso.Get<vx::Label>();
    const auto* ajuste = aviso.Get<ui::TextoAjustado>();
    ASSERT_TRUE(label && ajuste);
    std::set<std::string> vistos;
    using Texts::LanguageCode;
    for (LanguageCode idioma :
         {LanguageCode::ES, LanguageCode::FR, LanguageCode::PT, LanguageCode::RU, LanguageCode::DE,
          LanguageCode::IT, LanguageCode::ID, LanguageCode::EN}) {
        SCOPED_TRACE(int(idioma));
        GameManager::Instance->language_ = idioma;
        p.h.Step();
        const std::string esperado =
            GameManager::Instance->GetTraduccion(text_codes::MATCH_PULL_OUT_HINT);
        EXPECT_EQ(label->text, esperado);
        EXPECT_EQ(esperado.find("Key Not Found"), std::string::npos);
        EXPECT_NE(esperado, "NoTextFound");
        EXPECT_TRUE(vistos.insert(esperado).second) << "the same text as another language";
        size_t letras = 0;
        for (unsigned char ch : esperado) letras += (ch & 0xC0) != 0x80;
        EXPECT_GE(label->fontSize, 0.8f * ajuste->letra) << esperado;
        EXPECT_LE(float(letras) * ui::TextoAjustado::kAnchoLetra * label->fontSize,
                  aviso.size.x * 1.0001f)
            << esperado;
    }
}

// ---------------------------------------------------------------- buttons leave at the action

struct CasoAccion {
    const char* nombre;
    int jugadores;
    Columnas antes;
    std::vector<int> botones;  // shown on player 2's pull-out turn
    int sacar;                 // player 2 (a human) pulls out of this column; -1: he drops
    int columna;               // ...or drops here
    bool queda;                // the action is refused (a full column): all stays
};
void PrintTo(const CasoAccion& c, std::ostream* os) {
    *os << c.nombre;
}
class Accion : public ::testing::TestWithParam<CasoAccion> {};

// The buttons and the line leave in the frame the turn's action starts, the human's or the
// computer's, rather than with the next turn; a refused drop leaves them. The pulled piece
// still goes 0.1 s after the press, and the next turn shows no button.
TEST_P(Accion, PullOutButtonsAndTheLineLeaveTheMomentTheTurnsActionStarts) {
    const CasoAccion& c = GetParam();
    Traza traza;
    // The top level never plays a random move.
    Partida p(c.jugadores, 50, true, SinTutorial({{std::string(PrefKeys::IaNivel), 5}}));
    p.h.StepSeconds(0.5);
    Preparar(p, c.antes);
    DarTipo(p, 1, TipoTurno::sacar);
    const double aterriza = p.Jugar(6);
    p.AvanzarHasta(aterriza + 1.5);
    ASSERT_EQ(BotonesVisibles(*p.game), c.botones);
    EXPECT_EQ(Visible(p.game->goAvisoSacar), c.jugadores == 2);

    double accion = 0;
    if (c.jugadores == 1) {
        // The computer acts 3.5 s after the landing; until then its buttons stand.
        p.AvanzarHasta(aterriza + 3.5 - kFrame);
        EXPECT_EQ(BotonesVisibles(*p.game), c.botones);
        p.AvanzarHasta(aterriza + 3.5);
        accion = p.tiempo();
        EXPECT_EQ(traza.Cuenta({c.sacar >= 0 ? kPullout : kDrop, "\"player\":2"}), 1);
    } else {
        ASSERT_TRUE(p.EsperarTurnoHumano());
        EXPECT_EQ(BotonesVisibles(*p.game), c.botones);
        if (c.sacar >= 0)
            PulsarSacar(p, c.sacar);
        else
            p.TocarColumna(c.columna);
        accion = p.tiempo();
    }
    EXPECT_EQ(p.game->iniciado, c.queda);
    EXPECT_EQ(BotonesVisibles(*p.game), c.queda ? c.botones : std::vector<int>{});
    EXPECT_EQ(Visible(p.game->goAvisoSacar), c.queda);
    if (c.queda) return;

    if (c.sacar >= 0) {
        p.AvanzarHasta(accion + 0.1);
        const auto quita = traza.Primero({kRemove, "\"how\":\"pullout\""});
        ASSERT_TRUE(quita);
        EXPECT_NEAR(*quita - accion, 0.1, kTolerancia);
    }
    // The next turn, where the match goes on, is player 1's normal one without buttons.
    if (p.h.StepUntil([&] { return p.game->ObtGanador() >= 1 || p.game->turnoPlayerI == 1; },
                      600) &&
        p.game->turnoPlayerI == 1) {
        p.h.StepSeconds(0.6);
        EXPECT_EQ(BotonesVisibles(*p.game), std::vector<int>{});
        EXPECT_FALSE(Visible(p.game->goAvisoSacar));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Accion,
    ::testing::Values(
        CasoAccion{"AHumansPullOut", 2, kTableroSenales, {1, 4}, 4, -1, false},
        CasoAccion{"AHumansDropOnAPullOutTurn", 2, kTableroSenales, {1, 4}, -1, 2, false},
        CasoAccion{"AHumansDropIntoAFullColumn",
                   2,
                   {"1", "2", "121212", "1", "21", "", ""},
                   {1, 4},
                   -1,
                   2,
                   true},
        // Pulling its 2 out of column 3 brings its other 2 into the second row's line.
        CasoAccion{
            "TheComputersPullOut", 1, {"12", "22", "12", "212", "", "", ""}, {1, 3}, 3, -1, false},
        // Its drop into column 3 completes its bottom row.
        CasoAccion{"TheComputersDropOnAPullOutTurn",
                   1,
                   {"2", "2", "2", "", "", "", ""},
                   {0, 1, 2},
                   -1,
                   3,
                   false}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- the pulled-out piece

// Where an object comes in the drawing: the renderer walks the shown tree in tree order, so a
// later object is drawn over an earlier one.
int OrdenDibujo(vx::Engine& e, const vx::Object& buscado) {
    int i = 0, encontrado = -1;
    std::function<void(const vx::Object&)> visitar = [&](const vx::Object& o) {
        if (&o == &buscado) encontrado = i;
        ++i;
        for (const auto& hijo : o.children()) visitar(*hijo);
    };
    for (const auto& raiz : e.roots()) visitar(*raiz);
    return encontrado;
}

// A resting piece sits behind the board's frame. The pulled-out one, from the moment it
// starts to slide, is drawn over the frame, the table, the pull-out buttons and the footer,
// without a jump, and comes to rest one and a half rows under its cell; the pieces that drop
// in its column stay behind the frame.
TEST(FichaSacada, SlidesOutInFrontOfTheFrameTheTableAndTheFooter) {
    Partida p(2, 50, true, SinTutorial());
    p.h.StepSeconds(0.5);
    Preparar(p, {"", "", "", "", "212", "", ""});
    DarTipo(p, 1, TipoTurno::sacar);
    p.Jugar(0);
    ASSERT_TRUE(p.EsperarTurnoHumano());
    ASSERT_EQ(BotonesVisibles(*p.game), std::vector<int>{4});

    vx::Engine& e = p.engine();
    const vx::Object* frente = e.Find("TableroFrente");
    ASSERT_NE(frente, nullptr);
    std::vector<const vx::Object*> detras = {frente, &*p.game->goMesaLoco, &*p.game->botTuto};
    for (const auto& b : p.game->lBotonesSacarFicha) detras.push_back(&*b);
    auto delante = [&](const vx::Object& o) {
        for (const vx::Object* d : detras)
            if (OrdenDibujo(e, o) < OrdenDibujo(e, *d)) return false;
        return true;
    };

    vx::Ref<CtrlFicha> sacada = p.caja->mFichas(4, 0);
    vx::Ref<CtrlFicha> encima = p.caja->mFichas(4, 1);
    ASSERT_TRUE(sacada && encima);
    EXPECT_LT(OrdenDibujo(e, sacada->object()), OrdenDibujo(e, *frente));
    const vx::Vec3 reposo = sacada->object().position();
    PulsarSacar(p, 4);
    const double pulsa = p.tiempo();
    // It rests in its cell until it starts to slide.
    p.AvanzarHasta(pulsa + 0.1 - kFrame);
    EXPECT_LT(OrdenDibujo(e, sacada->object()), OrdenDibujo(e, *frente));
    p.AvanzarHasta(pulsa + 0.1);
    // It starts from where it rested.
    EXPECT_NEAR(sacada->object().position().x, reposo.x, 1e-3);
    EXPECT_NEAR(sacada->object().position().y, reposo.y, 1e-3);
    EXPECT_TRUE(sacada->object().activeInHierarchy());
    EXPECT_TRUE(delante(sacada->object()));
    EXPECT_LT(OrdenDibujo(e, encima->object()), OrdenDibujo(e, *frente));

    ASSERT_TRUE(p.h.StepUntil([&] { return !sacada->moviendo; }, 60));
    EXPECT_LT(p.tiempo(), pulsa + 1.1);
    EXPECT_TRUE(delante(sacada->object()));
    const float fila = p.caja->movYFicha * p.caja->object().WorldScale();
    EXPECT_NEAR(sacada->object().position().y, reposo.y - 1.5f * fila, 1e-2);
    EXPECT_NEAR(sacada->object().position().x, reposo.x, 1e-3);
    // The break comes where it rests, at the check.
    p.AvanzarHasta(pulsa + 1.1);
    EXPECT_FALSE(sacada);
    const vx::Object* rotura = nullptr;
    for (const auto& r : e.roots())
        if (!r->removed() && r->name() == "RomperFicha") rotura = r.get();
    ASSERT_NE(rotura, nullptr);
    EXPECT_NEAR(rotura->position().y, reposo.y - 1.5f * fila, 1e-2);
    EXPECT_EQ(Leer(*p.caja)[4], "12");
    EsperarCoherente(*p.caja);
}

}  // namespace
}  // namespace vorlix
