// The bomb, the hammer and the pull-out on boards set up piece by piece: what goes, what
// falls and when, and what the line check then finds.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "match/locos.h"

namespace vorlix {
namespace {

using namespace prueba;

// Height of the bottom row's centre in the board's coordinates.
constexpr float kFila0 = -71;
using Celdas = std::set<std::pair<int, int>>;

// A crazy match between two players, player 1 to move, with the trace recording.
struct Efectos : ::testing::Test {
    void Empezar() {
        p.emplace(2, 50, true, SinTutorial());
        p->h.StepSeconds(0.5);
    }
    float AlturaFila(int fila) const { return kFila0 + p->caja->movYFicha * float(fila); }

    // The board's pieces and where they stand now.
    struct Sitio {
        vx::Ref<CtrlFicha> ficha;
        int x, y;
    };
    std::vector<Sitio> Sitios() const {
        std::vector<Sitio> s;
        for (int x = 0; x < 7; ++x)
            for (int y = 0; y < 6; ++y)
                if (CtrlFicha* f = p->caja->mFichas(x, y).get()) s.push_back({f, x, y});
        return s;
    }
    // The pieces of `antes` that are left rest at their rows' heights; those that fell one row
    // keep the shifting speed, the others their own.
    void EsperarAsentadas(const std::vector<Sitio>& antes) {
        p->h.StepSeconds(0.3);
        for (const Sitio& s : antes) {
            if (!s.ficha) continue;
            const CtrlFicha& f = *s.ficha;
            SCOPED_TRACE("the piece from " + std::to_string(s.x) + "," + std::to_string(s.y));
            EXPECT_EQ(f.posX, s.x);
            EXPECT_TRUE(f.posY == s.y || f.posY == s.y - 1);
            EXPECT_EQ(p->caja->mFichas(f.posX, f.posY).get(), &f);
            EXPECT_FALSE(f.moviendo);
            EXPECT_NEAR(f.object().localPosition.y, AlturaFila(f.posY), 1e-3);
            EXPECT_EQ(f.velMov, f.posY == s.y ? 1200.0f : 800.0f);
        }
    }
    // The cells whose piece carries the winner mark.
    Celdas Marcadas() const {
        Celdas c;
        for (const Sitio& s : Sitios())
            if (s.ficha->marcaGanador->activeSelf()) c.insert({s.x, s.y});
        return c;
    }

    Traza traza;
    std::optional<Partida> p;
};

// ---------------------------------------------------------------- bomb

struct CasoBomba {
    const char* nombre;
    Columnas antes;
    int columna;
    Columnas despues;
    int quitadas;
};
void PrintTo(const CasoBomba& c, std::ostream* os) {
    *os << c.nombre;
}
class Bomba : public Efectos, public ::testing::WithParamInterface<CasoBomba> {};

TEST_P(Bomba, TakesThePieceBelowAndBothNeighboursAndTheColumnsBesideItDropOneRow) {
    const CasoBomba& c = GetParam();
    Empezar();
    Preparar(*p, c.antes);
    const auto antes = Sitios();
    vx::Ref<CtrlFicha> bomba = Soltar(*p, 1, c.columna, TipoFicha::Bomba);
    const double aterriza = p->EsperarAterrizaje(bomba.get());

    p->AvanzarHasta(aterriza + 0.5 - kFrame);
    EXPECT_EQ(Leer(*p->caja), c.antes);
    EXPECT_TRUE(bomba);
    EXPECT_EQ(p->Roots("Explosion"), 0);
    p->AvanzarHasta(aterriza + 0.5);
    const double explota = p->tiempo();
    EXPECT_EQ(Leer(*p->caja), c.despues) << Texto(Leer(*p->caja));
    EXPECT_FALSE(bomba);
    EXPECT_EQ(p->Roots("Explosion"), 1);
    EXPECT_EQ(SonidosEn(p->h, explota), (std::vector<std::string>{"bomb", "scare"}));
    EXPECT_EQ(traza.Cuenta({kRemove, "\"how\":\"bomb\""}), c.quitadas);
    EXPECT_EQ(p->NumFichas(), Piezas(c.despues));
    EsperarCoherente(*p->caja);

    p->AvanzarHasta(aterriza + 1.2 - kFrame);
    EXPECT_EQ(traza.Cuenta({kCheck}), 0);
    p->AvanzarHasta(aterriza + 1.2);
    EXPECT_EQ(traza.Cuenta({kCheck, "\"result\":-1"}), 1);
    EsperarAsentadas(antes);
    // The turn passes as after a normal piece.
    p->AvanzarHasta(aterriza + 2.2);
    EXPECT_EQ(p->game->turnoPlayerI, 2);
    // The explosion removes itself 4 s after it appears.
    p->AvanzarHasta(explota + 4.0 - kFrame);
    EXPECT_EQ(p->Roots("Explosion"), 1);
    p->AvanzarHasta(explota + 4.0);
    EXPECT_EQ(p->Roots("Explosion"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Bomba,
    ::testing::Values(
        CasoBomba{"InColumn0OfTheBottomRow",
                  {"", "12", "2", "", "", "", "1"},
                  0,
                  {"", "2", "2", "", "", "", "1"},
                  1},
        CasoBomba{"InColumn6OfTheBottomRow",
                  {"1", "", "", "", "2", "12", ""},
                  6,
                  {"1", "", "", "", "2", "2", ""},
                  1},
        // Landing on (3, 1): the piece below and both neighbours go, the diagonals stay.
        CasoBomba{"OnAPieceWithTallerColumnsBeside",
                  {"", "", "121", "1", "21", "", ""},
                  3,
                  {"", "", "11", "", "2", "", ""},
                  3},
        // Landing on (3, 2): the left column is lower than the bomb and loses nothing.
        CasoBomba{"BesideALowerColumn",
                  {"", "", "1", "12", "122", "", ""},
                  3,
                  {"", "", "1", "1", "12", "", ""},
                  2},
        CasoBomba{"OnAnEmptyBoard", {}, 3, {}, 0},
        // Beside the edge columns: the neighbour in column 0 (or 6) goes like any other.
        CasoBomba{
            "BesideColumn0", {"12", "", "2", "", "", "", ""}, 1, {"2", "", "", "", "", "", ""}, 2},
        CasoBomba{
            "BesideColumn6", {"", "", "", "", "1", "", "21"}, 5, {"", "", "", "", "", "", "1"}, 2}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- hammer

class Martillo : public Efectos, public ::testing::WithParamInterface<std::string> {};

// Each landing smashes the piece below after 0.3 s and the hammer falls a row; at the bottom
// it breaks itself 0.3 s later and the check follows 0.25 s after that.
TEST_P(Martillo, SmashesItsColumnOneByOneThenBreaksItselfAndTheCheckFollows) {
    const std::string columna = GetParam();
    const int k = int(columna.size());
    Empezar();
    Preparar(*p, {"", "", "1", columna, "2", "", ""});
    vx::Ref<CtrlFicha> martillo = Soltar(*p, 2, 3, TipoFicha::Martillo);
    const auto comprueba = traza.EsperarComprobacion(*p);
    ASSERT_TRUE(comprueba.has_value());

    const auto llega = traza.Tiempos({kLand, "\"kind\":\"martillo\""});
    const auto golpe = traza.Tiempos({kRemove, "\"how\":\"smash\""});
    const auto rompe = traza.Tiempos({kRomper});
    ASSERT_EQ(llega.size(), size_t(k + 1));
    ASSERT_EQ(golpe.size(), size_t(k));
    ASSERT_EQ(rompe.size(), size_t(k + 1));
    const double unaFila = p->caja->movYFicha / 1200.0;
    for (int i = 0; i < k; ++i) {
        SCOPED_TRACE("smash " + std::to_string(i));
        EXPECT_EQ(traza.Cuenta(
                      {kLand, "\"kind\":\"martillo\"", "\"row\":" + std::to_string(k - i) + ","}),
                  1);
        EXPECT_NEAR(golpe[size_t(i)] - llega[size_t(i)], 0.3, kTolerancia);
        EXPECT_NEAR(rompe[size_t(i)], golpe[size_t(i)], 1e-9);
        EXPECT_NEAR(llega[size_t(i) + 1] - golpe[size_t(i)], unaFila, kTolerancia);
    }
    EXPECT_NEAR(rompe.back() - llega.back(), 0.3, kTolerancia);
    EXPECT_NEAR(*comprueba - rompe.back(), 0.25, kTolerancia);
    EXPECT_EQ(traza.Cuenta({kCheck, "\"result\":-1"}), 1);

    EXPECT_FALSE(martillo);
    EXPECT_EQ(Leer(*p->caja), (Columnas{"", "", "1", "", "2", "", ""}));
    EXPECT_EQ(p->NumFichas(), 2);
    EXPECT_EQ(p->Roots("RomperFicha"), k + 1);
    EsperarCoherente(*p->caja);
}

INSTANTIATE_TEST_SUITE_P(Casos, Martillo, ::testing::Values("12121", ""), [](const auto& info) {
    return info.param.empty() ? std::string("OnAnEmptyColumn") : "OnFivePieces";
});

// ---------------------------------------------------------------- pull-out

struct CasoSacar {
    const char* nombre;
    std::string columna3;  // player 2 owns its bottom piece
    std::string queda;
};
void PrintTo(const CasoSacar& c, std::ostream* os) {
    *os << c.nombre;
}
class Sacar : public Efectos, public ::testing::WithParamInterface<CasoSacar> {};

// Player 1 drops into column 0, and player 2's turn is a pull-out turn.
void TurnoDeSacar(Partida& p) {
    DarTipo(p, 1, TipoTurno::sacar);
    p.Jugar(0);
    ASSERT_TRUE(p.EsperarTurnoHumano());
    ASSERT_EQ(p.game->turnoPlayerI, 2);
}

TEST_P(Sacar, TheBottomPieceSlidesOutAtOneTenthTheColumnDropsAndItBreaksAtTheCheck) {
    const CasoSacar& c = GetParam();
    Empezar();
    Preparar(*p, {"", "", "1", c.columna3, "12", "", ""});
    TurnoDeSacar(*p);
    EXPECT_EQ(BotonesVisibles(*p->game), std::vector<int>{3});
    vx::Ref<CtrlFicha> sacada = p->caja->mFichas(3, 0);
    const auto antes = Sitios();
    PulsarSacar(*p, 3);
    const double pulsa = p->tiempo();
    // Input closes and the pointer hides while the effect runs, as for a drop.
    EXPECT_FALSE(p->game->iniciado);
    EXPECT_FALSE(p->PunteroVisible());
    EXPECT_EQ(traza.Cuenta({kPullout, "\"player\":2", "\"column\":3"}), 1);
    const int checks = traza.Cuenta({kCheck});

    p->AvanzarHasta(pulsa + 0.1 - kFrame);
    EXPECT_EQ(Leer(*p->caja)[3], c.columna3);
    p->AvanzarHasta(pulsa + 0.1);
    EXPECT_EQ(Leer(*p->caja)[3], c.queda);
    EsperarCoherente(*p->caja);
    ASSERT_TRUE(sacada);
    EXPECT_FLOAT_EQ(sacada->posYObj, AlturaFila(0) - 1.5f * p->caja->movYFicha);
    EXPECT_EQ(sacada->velMov, 800.0f);
    EXPECT_TRUE(sacada->moviendo);
    EXPECT_FALSE(p->PunteroVisible());

    // Its landing below the board starts nothing: the check comes at 1.1 s.
    p->AvanzarHasta(pulsa + 1.1 - kFrame);
    EXPECT_TRUE(sacada);
    EXPECT_EQ(traza.Cuenta({kCheck}), checks);
    EXPECT_EQ(p->Roots("RomperFicha"), 0);
    p->AvanzarHasta(pulsa + 1.1);
    EXPECT_FALSE(sacada);
    EXPECT_EQ(p->Roots("RomperFicha"), 1);
    EXPECT_EQ(SonidosEn(p->h, p->tiempo()), std::vector<std::string>{"break"});
    EXPECT_EQ(traza.Cuenta({kCheck, "\"result\":-1"}), checks + 1);
    EXPECT_EQ(Leer(*p->caja), (Columnas{"1", "", "1", c.queda, "12", "", ""}));
    EXPECT_EQ(p->NumFichas(), 4 + int(c.queda.size()));
    EsperarAsentadas(antes);
    // The turn passes, and player 1's normal turn shows no button.
    p->AvanzarHasta(pulsa + 1.1 + 1.5);
    EXPECT_EQ(p->game->turnoPlayerI, 1);
    EXPECT_EQ(BotonesVisibles(*p->game), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Casos, Sacar,
                         ::testing::Values(CasoSacar{"FromASinglePieceColumn", "2", ""},
                                           CasoSacar{"FromAColumnOfFour", "2121", "121"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- effects that decide

struct CasoDecide {
    const char* nombre;
    Columnas antes;
    bool sacar;  // player 2 pulls out on its turn; else `jugador` drops a bomb
    int jugador;
    int columna;
    Columnas despues;
    int resultado;
    Celdas lineas;
};
void PrintTo(const CasoDecide& c, std::ostream* os) {
    *os << c.nombre;
}
class Decide : public Efectos, public ::testing::WithParamInterface<CasoDecide> {};

TEST_P(Decide, ThePiecesThatFallCompleteLinesAndTheMatchEndsWithThemMarked) {
    const CasoDecide& c = GetParam();
    Empezar();
    Preparar(*p, c.antes);
    if (c.sacar) {
        TurnoDeSacar(*p);
        PulsarSacar(*p, c.columna);
    } else {
        Soltar(*p, c.jugador, c.columna, TipoFicha::Bomba);
    }
    ASSERT_TRUE(p->h.StepUntil([&] { return p->game->ObtGanador() >= 1; }, 300));
    const Ctrl_Game& g = *p->game;
    EXPECT_EQ(g.ObtGanador(), c.resultado);
    EXPECT_EQ(Leer(*p->caja), c.despues) << Texto(Leer(*p->caja));
    EXPECT_EQ(g.goDraw->activeSelf(), c.resultado == 3);
    EXPECT_EQ(BotonesVisibles(g), std::vector<int>{});
    // The end faces stay: the winner's pieces smile, the loser's are sad; a draw leaves them.
    for (const auto& s : Sitios()) {
        const CtrlFicha& f = *s.ficha;
        const bool gana = f.iJugador == c.resultado;
        EXPECT_EQ(f.caraContenta->activeSelf(), c.resultado != 3 && gana) << s.x << "," << s.y;
        EXPECT_EQ(f.caraTriste->activeSelf(), c.resultado != 3 && !gana) << s.x << "," << s.y;
        EXPECT_EQ(f.caraNormal->activeSelf(), c.resultado == 3) << s.x << "," << s.y;
    }
    // Every piece of every line is marked, a quarter second apart.
    p->h.StepSeconds(0.25 * double(c.lineas.size()) + 0.2);
    EXPECT_EQ(Marcadas(), c.lineas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Decide,
    ::testing::Values(
        // Player 2's bomb takes (3, 0); player 1's piece above falls into his bottom row.
        CasoDecide{"ABombDropsANeighbourIntoALine",
                   {"1", "1", "1", "21", "", "", "2"},
                   false,
                   2,
                   4,
                   {"1", "1", "1", "1", "", "", "2"},
                   1,
                   {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        // The bomb on (3, 2) breaks a 2 out of each side column: four of a kind on each side.
        CasoDecide{"ABombGivesBothPlayersALine",
                   {"", "", "11211", "12", "22122", "", ""},
                   false,
                   1,
                   3,
                   {"", "", "1111", "1", "2222", "", ""},
                   3,
                   {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 3}}},
        // Pulling player 2's piece out of column 3 completes both the bottom row for player 1
        // and the second row for player 2.
        CasoDecide{"APullOutGivesBothPlayersALine",
                   {"12", "12", "12", "212", "", "2", ""},
                   true,
                   2,
                   3,
                   {"121", "12", "12", "12", "", "2", ""},
                   3,
                   {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- the effects' copies

// Each explosion or break appears where the piece it stands for was, and goes 4 s later.
struct CasoCopias {
    const char* nombre;
    Columnas antes;
    TipoFicha tipo;  // a bomb or hammer of player 1 dropped into `columna`; Sacar: player 2
                     // pulls its piece out of `columna` on its turn
    int columna;
    int explosiones, roturas;
};
void PrintTo(const CasoCopias& c, std::ostream* os) {
    *os << c.nombre;
}
class Copias : public Efectos, public ::testing::WithParamInterface<CasoCopias> {
  protected:
    // A piece of the board as it stood before a frame.
    struct Antes {
        vx::Ref<CtrlFicha> ficha;
        TipoFicha tipo;
        vx::Vec3 donde;
        bool tomada = false;  // by a copy that appeared where it stood
    };
    std::vector<Antes> Piezas() const {
        // A pulled-out piece leaves the board for the layer in front of it.
        std::vector<Antes> v;
        for (const vx::Object* capa : {&p->caja->object(), p->game->goFrenteCaja.get()})
            if (capa)
                for (const auto& c : capa->children())
                    if (auto* f = c->Get<CtrlFicha>(); f && !c->removed())
                        v.push_back({f, f->tipo, f->object().position()});
        return v;
    }
    struct Copia {
        vx::Ref<vx::Object> objeto;
        std::string nombre;
        double desde;
        double hasta = -1;  // the first frame it was gone
    };
};

TEST_P(Copias, AppearWhereTheirPieceWasAndGoFourSecondsLater) {
    const CasoCopias& c = GetParam();
    Empezar();
    Preparar(*p, c.antes);
    if (c.tipo == TipoFicha::Sacar) {
        TurnoDeSacar(*p);
        PulsarSacar(*p, c.columna);
    } else {
        Soltar(*p, 1, c.columna, c.tipo);
    }
    std::vector<Copia> copias;
    auto vista = [&](const vx::Object* o) {
        for (const Copia& k : copias)
            if (k.objeto.get() == o) return true;
        return false;
    };
    const double hasta = p->tiempo() + 7;
    while (p->tiempo() < hasta) {
        std::vector<Antes> antes = Piezas();
        p->h.Step();
        const double ahora = p->tiempo();
        for (const auto& r : p->engine().roots()) {
            const std::string& nombre = r->name();
            if (r->removed() || (nombre != "Explosion" && nombre != "RomperFicha") ||
                vista(r.get()))
                continue;
            copias.push_back({r.get(), nombre, ahora});
            // The piece that went in this frame and stood where the copy is: the bomb for the
            // explosion, the broken piece for a break.
            const vx::Vec3 aqui = r->position();
            bool hallada = false;
            for (Antes& a : antes) {
                if (a.ficha || a.tomada || (nombre == "Explosion") != (a.tipo == TipoFicha::Bomba))
                    continue;
                if (std::abs(a.donde.x - aqui.x) > 1e-3f || std::abs(a.donde.y - aqui.y) > 1e-3f)
                    continue;
                EXPECT_GT(std::abs(a.donde.x) + std::abs(a.donde.y), 10.0f) << "away from 0, 0";
                a.tomada = true;
                hallada = true;
                break;
            }
            EXPECT_TRUE(hallada) << nombre << " at " << aqui.x << ", " << aqui.y
                                 << " where no piece went";
        }
        for (Copia& k : copias)
            if (!k.objeto && k.hasta < 0) k.hasta = ahora;
    }
    int explosiones = 0, roturas = 0;
    for (const Copia& k : copias) {
        (k.nombre == "Explosion" ? explosiones : roturas) += 1;
        EXPECT_NEAR(k.hasta - k.desde, 4.0, kFrame / 2)
            << k.nombre << " from " << k.desde << (k.hasta < 0 ? ", never removed" : "");
    }
    EXPECT_EQ(explosiones, c.explosiones);
    EXPECT_EQ(roturas, c.roturas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Copias,
    ::testing::Values(
        CasoCopias{"TheBombsExplosion", {"", "", "", "", "", "1", "2"}, TipoFicha::Bomba, 5, 1, 0},
        // Two smashes and the hammer's own break.
        CasoCopias{
            "AHammerOnTwoPieces", {"", "", "", "", "", "12", ""}, TipoFicha::Martillo, 5, 0, 3},
        CasoCopias{"APulledOutPiece", {"", "", "", "", "", "21", ""}, TipoFicha::Sacar, 5, 0, 1}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- the scare sound

// The scare sting comes with the explosion; the faces calming down after an effect are silent.
TEST_F(Efectos, TheScareSoundComesWithTheExplosionNotWhenTheFacesCalmDown) {
    struct Caso {
        const char* nombre;
        TipoFicha tipo;
        int sustos;
    };
    for (const Caso& c :
         {Caso{"a bomb", TipoFicha::Bomba, 1}, Caso{"a hammer", TipoFicha::Martillo, 0}}) {
        SCOPED_TRACE(c.nombre);
        Empezar();
        Preparar(*p, {"", "", "1", "2", "1", "", ""});
        const double desde = p->tiempo();
        Soltar(*p, 1, 3, c.tipo);
        ASSERT_TRUE(traza.EsperarComprobacion(*p).has_value());
        // Past the check and the turn change that follows it.
        p->h.StepSeconds(2);
        int sustos = 0;
        for (const auto& s : p->h.Played()) sustos += s.clip == "scare" && s.time > desde;
        EXPECT_EQ(sustos, c.sustos);
        EsperarCaras(*p->caja, false);
    }
}

}  // namespace
}  // namespace vorlix
