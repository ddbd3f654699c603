// The piece: fall and landing report, kind, faces, greying and the winner mark.
#include <gtest/gtest.h>

#include "board/ctrl_ficha.h"
#include "match/partida.h"
#include "platform/headless/headless.h"
#include "screens/juego_vorlix.h"

namespace vorlix {
namespace {

// A piece made from the match screen's piece template, alone under a parent object.
struct FichaSola {
    FichaSola() {
        padre = &h.engine().Create("Padre");
        ficha = h.engine().Copy(CrearPlantillaFicha, padre).Get<CtrlFicha>();
    }
    vx::Headless h;
    vx::Object* padre = nullptr;
    CtrlFicha* ficha = nullptr;
};

TEST(Ficha, KindShowsExactlyOneOfFaceAndIcons) {
    FichaSola s;
    CtrlFicha& f = *s.ficha;
    struct Caso {
        TipoFicha tipo;
        bool cara, bomba, martillo;
    };
    // Each row starts from the state the previous one left.
    for (const Caso c :
         {Caso{TipoFicha::Bomba, false, true, false}, Caso{TipoFicha::Martillo, false, false, true},
          Caso{TipoFicha::Normal, true, false, false},
          Caso{TipoFicha::Martillo, false, false, true},
          Caso{TipoFicha::Normal, true, false, false}}) {
        f.SetTipo(c.tipo);
        EXPECT_EQ(f.tipo, c.tipo);
        EXPECT_EQ(f.cara->activeSelf(), c.cara);
        EXPECT_EQ(f.sBomba->object().activeSelf(), c.bomba);
        EXPECT_EQ(f.sMartillo->object().activeSelf(), c.martillo);
        EXPECT_FALSE(f.sSacar->object().activeSelf());
    }
    f.SetJugador(2, TipoFicha::Bomba);
    EXPECT_EQ(f.iJugador, 2);
    EXPECT_EQ(f.imgFicha->sprite, f.sFichaP2);
    EXPECT_TRUE(f.sBomba->object().activeSelf());
    f.SetJugador(1);
    EXPECT_EQ(f.imgFicha->sprite, f.sFichaP1);
}

TEST(Ficha, EachFaceOperationShowsExactlyThatFace) {
    FichaSola s;
    CtrlFicha& f = *s.ficha;
    using Op = void (CtrlFicha::*)();
    struct Caso {
        Op op;
        vx::Ref<vx::Object> CtrlFicha::*cara;
    };
    for (const Caso c : {Caso{&CtrlFicha::SetCaraTriste, &CtrlFicha::caraTriste},
                         Caso{&CtrlFicha::SetCaraFeliz, &CtrlFicha::caraContenta},
                         Caso{&CtrlFicha::SetCaraAsustado, &CtrlFicha::caraAsustada},
                         Caso{&CtrlFicha::SetCaraNormal, &CtrlFicha::caraNormal}}) {
        (f.*c.op)();
        for (auto cara : {&CtrlFicha::caraNormal, &CtrlFicha::caraTriste, &CtrlFicha::caraContenta,
                          &CtrlFicha::caraAsustada})
            EXPECT_EQ((f.*cara)->activeSelf(), cara == c.cara);
    }
}

TEST(Ficha, UngreyingRestoresPureWhite) {
    FichaSola s;
    CtrlFicha& f = *s.ficha;
    f.imgFicha->color = {0.2f, 0.9f, 0.3f, 0.5f};
    f.Desactivar(true);
    EXPECT_EQ(f.imgFicha->color, f.colorDesactivado);
    f.Desactivar(false);
    EXPECT_EQ(f.imgFicha->color, vx::Color::White());
}

TEST(Ficha, WinnerMarksComeAQuarterSecondApart) {
    FichaSola s;
    CtrlFicha* otra = s.h.engine().Copy(CrearPlantillaFicha, s.padre).Get<CtrlFicha>();
    s.ficha->Desactivar(true);
    otra->Desactivar(true);
    s.ficha->StartSequence(s.ficha->EsperarYMarcarGanador(0));
    otra->StartSequence(otra->EsperarYMarcarGanador(3));
    EXPECT_FALSE(s.ficha->marcaGanador->activeSelf());
    s.h.Step();
    EXPECT_TRUE(s.ficha->marcaGanador->activeSelf());
    EXPECT_EQ(s.ficha->imgFicha->color, vx::Color::White());
    s.h.StepSeconds(0.75 - 2 * s.h.frameTime());
    EXPECT_FALSE(otra->marcaGanador->activeSelf());
    EXPECT_EQ(otra->imgFicha->color, otra->colorDesactivado);
    s.h.Step();
    EXPECT_TRUE(otra->marcaGanador->activeSelf());
    EXPECT_EQ(otra->imgFicha->color, vx::Color::White());
}

TEST(Ficha, FallsAtItsSpeedAndReportsOnceOnArrival) {
    prueba::Partida p(2, 50);
    p.h.StepSeconds(0.5);
    ASSERT_TRUE(p.caja->CrearFichaColumna(1, 1, TipoFicha::Normal));
    CtrlFicha& f = *p.UltimaFicha();
    const float inicio = f.object().localPosition.y;
    p.h.Step();  // its first frame
    EXPECT_NEAR(inicio - f.object().localPosition.y, 1200.0f * p.h.frameTime(), 1e-3);
    p.h.StepUntil([&] { return !f.moviendo; }, 300);
    EXPECT_EQ(f.object().localPosition.y, f.posYObj);
    EXPECT_TRUE(f.fichaUsada);
    EXPECT_EQ(p.Roots("PolvoFicha"), 1);
    // A piece whose target is where it stands reports on its first frame; a used piece's
    // report is ignored.
    f.moviendo = true;
    p.h.Step();
    EXPECT_FALSE(f.moviendo);
    EXPECT_EQ(p.Roots("PolvoFicha"), 1);
}

// A piece made where its target already is (as a special effect may leave one) reports its
// landing on its first frame, and only once: with its report handled and cleared again, as a
// hammer clears it before each further fall, no second report comes without a new arrival.
TEST(Ficha, APieceAlreadyOnItsTargetReportsItsLandingOnceOnItsFirstFrame) {
    prueba::Partida p(2, 50);
    p.h.StepSeconds(0.5);
    CtrlFicha& f = *p.h.engine().Copy(CrearPlantillaFicha, &p.caja->object()).Get<CtrlFicha>();
    f.object().localPosition = {-305, -71, 0};
    f.SetJugador(1);
    f.posYObj = -71;
    f.ctrlGame = p.game;
    f.moviendo = true;
    ASSERT_FALSE(f.fichaUsada);
    p.h.Step();
    EXPECT_FALSE(f.moviendo);
    EXPECT_TRUE(f.fichaUsada);
    EXPECT_EQ(p.Roots("PolvoFicha"), 1);
    EXPECT_EQ(f.object().localPosition.y, -71);
    f.fichaUsada = false;
    p.h.StepFrames(10);
    EXPECT_FALSE(f.fichaUsada);
    EXPECT_EQ(p.Roots("PolvoFicha"), 1);
}

// Each winning piece plays the match's marking sound as its mark appears, not before.
TEST(Ficha, TheWinnerMarkPlaysTheMarkingSoundWhenItShows) {
    prueba::Partida p(2, 50);
    p.h.StepSeconds(0.5);
    ASSERT_TRUE(p.caja->CrearFichaColumna(2, 1, TipoFicha::Normal));
    CtrlFicha& f = *p.UltimaFicha();
    p.EsperarAterrizaje(&f);
    const auto marcas = [&] {
        int n = 0;
        for (const auto& s : p.h.Played()) n += s.clip == "mark4";
        return n;
    };
    ASSERT_EQ(marcas(), 0);
    f.StartSequence(f.EsperarYMarcarGanador(2));
    const double t0 = p.tiempo();
    p.AvanzarHasta(t0 + 0.5 - p.h.frameTime());
    EXPECT_EQ(marcas(), 0);
    EXPECT_FALSE(f.marcaGanador->activeSelf());
    p.h.Step();
    EXPECT_EQ(marcas(), 1);
    EXPECT_TRUE(f.marcaGanador->activeSelf());
    EXPECT_EQ(p.h.Played().back().clip, "mark4");
    EXPECT_EQ(p.h.Played().back().volume, 1.0f);
    p.h.StepSeconds(1);
    EXPECT_EQ(marcas(), 1);
}

}  // namespace
}  // namespace vorlix
