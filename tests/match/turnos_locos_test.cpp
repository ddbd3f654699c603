// The queue of turns of the crazy rules: its cards' owners and kinds, where they stand and
// slide, the leaving card, the row's visibility, and the draw of the kinds.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "match/locos.h"

namespace vorlix {
namespace {

using prueba::Partida;
using prueba::SinTutorial;

using prueba::kFrame;

// The x of queue slot i (1..9), and of the current, leaving and entering places.
float Hueco(int i) {
    return -60.0f + float(i - 4) * 120.0f;
}
constexpr float kActual = -660, kSaliente = -780, kEntrante = 660;

const std::vector<vx::Ref<Ctrl_TurnoLoco>>& Cartas(const Partida& p) {
    return p.game->lTurnos->lTurnos;
}
float Alfa(const Partida& p) {
    return p.game->lTurnos->object().Get<vx::CanvasGroup>()->alpha;
}
// Steps until the queue has been built; the game time of that frame.
double EsperarCola(Partida& p) {
    EXPECT_TRUE(p.h.StepUntil([&] { return !Cartas(p).empty(); }, 60));
    return p.tiempo();
}

// With player 2 beginning, card 0 is player 2's and the owners alternate from there, in both
// rule sets; the yellow piece marks player 2's cards, the red one player 1's.
TEST(TurnosLocos, WhenPlayer2BeginsTheEvenCardsAreHisAndShowTheYellowPiece) {
    for (bool loco : {true, false}) {
        SCOPED_TRACE(loco ? "crazy rules" : "classic rules");
        Partida p(2, 51, loco, SinTutorial());
        EsperarCola(p);
        EXPECT_EQ(p.game->turnoPlayerI, 2);
        ASSERT_EQ(Cartas(p).size(), 10u);
        for (size_t k = 0; k < 10; ++k) {
            const Ctrl_TurnoLoco& c = *Cartas(p)[k];
            EXPECT_EQ(c.iJugTurno, k % 2 == 0 ? 2 : 1) << k;
            EXPECT_EQ(c.imgFicha->sprite, k % 2 == 0 ? c.sFichaAmarilla : c.sFichaRoja) << k;
        }
        EXPECT_NE(Cartas(p)[0]->sFichaAmarilla, Cartas(p)[0]->sFichaRoja);
    }
}

// Before the first second the cards stand one slot right of their slots (card 0 in the first
// queued slot); then they slide to their slots, and under the crazy rules the row appears.
TEST(TurnosLocos, TheCardsStartOneSlotRightAndTheCrazyRowAppearsOneSecondAfterTheStart) {
    for (bool loco : {true, false}) {
        SCOPED_TRACE(loco ? "crazy rules" : "classic rules");
        Partida p(2, 50, loco, SinTutorial());
        const double inicio = EsperarCola(p);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(Cartas(p)[size_t(k)]->object().localPosition.x, Hueco(k + 1)) << k;
            EXPECT_EQ(Cartas(p)[size_t(k)]->posXObj, Hueco(k + 1)) << k;
        }
        EXPECT_EQ(Alfa(p), 0.0f);
        p.AvanzarHasta(inicio + 1.0 - kFrame);
        EXPECT_EQ(Cartas(p)[1]->posXObj, Hueco(2));
        EXPECT_EQ(Alfa(p), 0.0f);
        p.AvanzarHasta(inicio + 1.0);
        EXPECT_EQ(Cartas(p)[0]->posXObj, kActual);
        for (int i = 1; i < 10; ++i) EXPECT_EQ(Cartas(p)[size_t(i)]->posXObj, Hueco(i)) << i;
        EXPECT_EQ(Alfa(p), loco ? 1.0f : 0.0f);
        // One slot at 600 units a second: 0.2 s.
        p.AvanzarHasta(inicio + 1.2 - kFrame);
        EXPECT_GT(Cartas(p)[1]->object().localPosition.x, Hueco(1));
        p.AvanzarHasta(inicio + 1.2 + kFrame);
        for (int i = 1; i < 10; ++i)
            EXPECT_EQ(Cartas(p)[size_t(i)]->object().localPosition.x, Hueco(i)) << i;

        // A turn later: the classic queue has not moved and its row is still invisible.
        const Ctrl_TurnoLoco* primera = Cartas(p)[0].get();
        const double aterriza = p.Jugar(0);
        p.AvanzarHasta(aterriza + 2.0);
        EXPECT_EQ(Alfa(p), loco ? 1.0f : 0.0f);
        EXPECT_EQ(Cartas(p).size(), 10u);
        EXPECT_EQ(Cartas(p)[0].get() == primera, !loco);
        for (const auto& c : Cartas(p)) EXPECT_TRUE(loco || c->tipo == TipoTurno::normal);
    }
}

// Every change of turn: ten cards again, the new current card is the mover's, the leaving
// card goes off to the left hidden and is destroyed a second later, a new card is placed at
// 660 and the others take their slots. Times from the check that passed the turn (after a
// special piece it comes when the effect ends).
TEST(TurnosLocos, EveryAdvanceKeepsTenCardsAndDestroysTheLeavingCardASecondLater) {
    vx::Random::Seed(11);
    prueba::Traza traza;
    Partida p(2, 50, true, SinTutorial());
    EsperarCola(p);
    for (int turno = 0; turno < 10; ++turno) {
        SCOPED_TRACE("turn " + std::to_string(turno));
        vx::Ref<Ctrl_TurnoLoco> saliente = Cartas(p)[0];
        const Ctrl_TurnoLoco* siguiente = Cartas(p)[1].get();
        const int checks = traza.Cuenta({prueba::kCheck});
        p.Jugar(turno % 7);
        ASSERT_TRUE(p.h.StepUntil([&] { return traza.Cuenta({prueba::kCheck}) > checks; }, 200));
        ASSERT_EQ(p.game->ObtGanador(), -1);
        const double decide = p.tiempo();
        p.AvanzarHasta(decide + 1.0 - kFrame);
        ASSERT_EQ(Cartas(p)[0], saliente);
        p.AvanzarHasta(decide + 1.0);
        ASSERT_EQ(Cartas(p).size(), 10u);
        EXPECT_EQ(Cartas(p)[0].get(), siguiente);
        for (const auto& c : Cartas(p)) EXPECT_NE(c, saliente);
        ASSERT_TRUE(saliente);
        EXPECT_FALSE(saliente->object().activeSelf());
        EXPECT_EQ(saliente->posXObj, kSaliente);
        EXPECT_EQ(Cartas(p)[0]->iJugTurno, p.game->turnoPlayerI);
        for (size_t k = 1; k < 10; ++k)
            EXPECT_NE(Cartas(p)[k]->iJugTurno, Cartas(p)[k - 1]->iJugTurno) << k;
        EXPECT_EQ(Cartas(p)[0]->posXObj, kActual);
        for (int i = 1; i < 10; ++i) EXPECT_EQ(Cartas(p)[size_t(i)]->posXObj, Hueco(i)) << i;
        // The new card does not slide in: it stands at 660 and heads for the last slot.
        EXPECT_EQ(Cartas(p)[9]->object().localPosition.x, kEntrante);
        // The new current card is hidden at 0.3 s, before it reaches its place (0.4 s).
        p.AvanzarHasta(decide + 1.3 - kFrame);
        EXPECT_TRUE(Cartas(p)[0]->object().activeSelf());
        p.AvanzarHasta(decide + 1.3);
        EXPECT_FALSE(Cartas(p)[0]->object().activeSelf());
        EXPECT_GT(Cartas(p)[0]->object().localPosition.x, kActual);
        p.AvanzarHasta(decide + 2.0 - kFrame);
        ASSERT_TRUE(saliente);
        EXPECT_FALSE(saliente->object().activeSelf());
        for (int i = 1; i < 10; ++i)
            EXPECT_EQ(Cartas(p)[size_t(i)]->object().localPosition.x, Hueco(i)) << i;
        p.AvanzarHasta(decide + 2.0);
        EXPECT_FALSE(saliente);
    }
}

// The first five cards are normal without a draw; the next five take the drawn values.
TEST(TurnosLocos, TheFirstFiveCardsAreNormalAndTheRestAreDrawn) {
    Partida p(2, 50, true, SinTutorial());
    ASSERT_EQ(vx::Random::ScriptedLeft(), 1u);  // the opening draw, still to come
    vx::Random::Script({96, 81, 61, 0, 60});
    EsperarCola(p);
    EXPECT_EQ(vx::Random::ScriptedLeft(), 0u);
    const TipoTurno esperados[] = {TipoTurno::normal, TipoTurno::normal, TipoTurno::normal,
                                   TipoTurno::normal, TipoTurno::normal, TipoTurno::martillo,
                                   TipoTurno::bomba,  TipoTurno::sacar,  TipoTurno::normal,
                                   TipoTurno::normal};
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(Cartas(p)[k]->tipo, esperados[k]) << k;
}

// What each value of the draw gives, at the edges of its band; the classic rules draw nothing.
TEST(TurnosLocos, TheDrawMapsEachBandOfValuesToItsKind) {
    Partida p(2, 50, true, SinTutorial());
    EsperarCola(p);
    Ctrl_TurnosLocos& cola = *p.game->lTurnos;
    const std::pair<int, TipoTurno> casos[] = {
        {0, TipoTurno::normal},    {60, TipoTurno::normal},  {61, TipoTurno::sacar},
        {80, TipoTurno::sacar},    {81, TipoTurno::bomba},   {95, TipoTurno::bomba},
        {96, TipoTurno::martillo}, {99, TipoTurno::martillo}};
    for (auto [r, tipo] : casos) {
        vx::Random::Script({r});
        EXPECT_EQ(cola.ObtTipoTurno(), tipo) << r;
        EXPECT_EQ(vx::Random::ScriptedLeft(), 0u) << r;
    }
    GameManager::Instance->modoLoco = false;
    vx::Random::Script({99});
    EXPECT_EQ(cola.ObtTipoTurno(), TipoTurno::normal);
    EXPECT_EQ(vx::Random::ScriptedLeft(), 1u) << "the classic rules draw nothing";
}

// Over many draws from a fixed seed the kinds come in their shares; torcido never.
TEST(TurnosLocos, ManyDrawsComeInTheSharesOfTheTable) {
    Partida p(2, 50, true, SinTutorial());
    EsperarCola(p);
    vx::Random::Seed(20240611);
    constexpr int kDraws = 100000;
    std::map<TipoTurno, int> n;
    for (int i = 0; i < kDraws; ++i) ++n[p.game->lTurnos->ObtTipoTurno()];
    auto parte = [&](TipoTurno t) { return 100.0 * n[t] / kDraws; };
    EXPECT_NEAR(parte(TipoTurno::normal), 61, 0.5);
    EXPECT_NEAR(parte(TipoTurno::sacar), 20, 0.5);
    EXPECT_NEAR(parte(TipoTurno::bomba), 15, 0.5);
    EXPECT_NEAR(parte(TipoTurno::martillo), 4, 0.3);
    EXPECT_EQ(n[TipoTurno::torcido], 0);
}

// A normal card shows no icon; every other kind shows exactly its own.
TEST(TurnosLocos, ACardShowsItsPlayersPieceAndTheIconOfItsKind) {
    Partida p(2, 50, true, SinTutorial());
    EsperarCola(p);
    Ctrl_TurnoLoco& c = *Cartas(p)[3];
    const std::pair<TipoTurno, const std::string*> casos[] = {{TipoTurno::bomba, &c.sBomba},
                                                              {TipoTurno::martillo, &c.sMartillo},
                                                              {TipoTurno::sacar, &c.sSacar},
                                                              {TipoTurno::torcido, &c.sTorcido},
                                                              {TipoTurno::normal, nullptr}};
    for (int jugador : {1, 2})
        for (auto [tipo, icono] : casos) {
            c.SetTurno(jugador, tipo);
            EXPECT_EQ(c.tipo, tipo);
            EXPECT_EQ(c.iJugTurno, jugador);
            EXPECT_EQ(c.imgFicha->sprite, jugador == 1 ? c.sFichaRoja : c.sFichaAmarilla);
            EXPECT_EQ(c.imgIcono->object().activeSelf(), icono != nullptr) << int(tipo);
            if (icono) {
                EXPECT_EQ(c.imgIcono->sprite, *icono) << int(tipo);
            }
        }
    // The four icons are four different pictures.
    EXPECT_EQ((std::set<std::string>{c.sBomba, c.sMartillo, c.sSacar, c.sTorcido}).size(), 4u);
}

}  // namespace
}  // namespace vorlix
