// The pointer, the landing highlight and the winning-line marker.
#include <gtest/gtest.h>

#include "board/ctrl_casilla_select.h"
#include "board/ctrl_ficha_actual.h"
#include "board/ctrl_marcador_4raya.h"
#include "match/partida.h"
#include "platform/headless/headless.h"

namespace vorlix {
namespace {

// A lone pointer, already started, at x = 0. Its y and z are not zero, so a glide that touched
// them would show.
struct Puntero {
    Puntero() {
        o = &h.engine().Create("Puntero");
        o->localPosition = {0, 500, 3};
        p = &o->Add<Ctrl_FichaActual>();
        h.Step();
    }
    // The distance covered in one frame, so that the tests count in steps and hold for any speed
    // or frame time.
    float paso() const { return p->VelocidadMundo() * h.frameTime(); }
    vx::Headless h;
    vx::Object* o = nullptr;
    Ctrl_FichaActual* p = nullptr;
};

TEST(Puntero, GlidesAtItsSpeedAndLandsExactlyOnTheTarget) {
    Puntero s;
    ASSERT_FALSE(s.p->ready);  // it glides whether or not a release may drop
    // Two and a half steps away: the pointer stands at 1, then 2, then exactly 2.5 and not 3,
    // which would make it swing around the target.
    s.p->posXObj = 2.5f * s.paso();
    s.h.Step();
    EXPECT_FLOAT_EQ(s.o->position().x, s.paso());
    s.h.Step();
    EXPECT_FLOAT_EQ(s.o->position().x, 2 * s.paso());
    s.h.Step();  // less than one step away
    EXPECT_EQ(s.o->position().x, s.p->posXObj);
    s.h.StepFrames(3);  // no oscillation
    EXPECT_EQ(s.o->position().x, s.p->posXObj);
    EXPECT_EQ(s.o->position().y, 500);
    EXPECT_EQ(s.o->position().z, 3);
}

TEST(Puntero, ANewTargetTurnsItAroundFromWhereItStands) {
    Puntero s;
    s.p->posXObj = 1000;
    s.h.StepFrames(2);
    const float x = s.o->position().x;
    s.p->posXObj = -1000;
    // Two steps out and one back leave it at one step, with no jump and no run on to the old
    // target.
    s.h.Step();
    EXPECT_FLOAT_EQ(s.o->position().x, x - s.paso());
}

TEST(Puntero, ZeroFrameTimeLeavesPointerAndMarkerWhereTheyAre) {
    Puntero s;
    vx::Object& m = s.h.engine().Create("Marca");
    m.Add<Ctrl_Marcador4Raya>();
    s.h.Step();
    // The marker has already turned during the step above, so its angle is noted instead of taken
    // as 0.
    const float giro = m.localRotation.z;
    s.p->posXObj = 300;
    s.h.Step(0);
    EXPECT_EQ(s.o->position().x, 0);
    EXPECT_EQ(m.localRotation.z, giro);
}

TEST(Puntero, AfterPlacingAtOnceItStaysUntilTheTargetChanges) {
    Puntero s;
    // The target comes first, since placing at once reads it. Position and target then agree, and
    // later frames have nothing to glide.
    s.p->posXObj = -427;
    s.p->ColocarInsta();
    EXPECT_EQ(s.o->position().x, -427);
    EXPECT_EQ(s.o->position().y, 500);
    s.h.StepFrames(5);
    EXPECT_EQ(s.o->position().x, -427);
}

TEST(Puntero, AHiddenPointerDoesNotGlide) {
    Puntero s;
    s.p->posXObj = 1000;
    s.o->SetActive(false);
    s.h.StepFrames(3);
    EXPECT_EQ(s.o->position().x, 0);
    s.o->SetActive(true);
    // The three hidden frames are not made up for: it moves a single step from where it stood.
    s.h.Step();
    EXPECT_FLOAT_EQ(s.o->position().x, s.paso());
}

TEST(Casillas, AtMostOneHighlightIsShown) {
    vx::Headless h;
    vx::Object& o = h.engine().Create("Casillas");
    Ctrl_CasillaSelect& s = o.Add<Ctrl_CasillaSelect>();
    for (int i = 0; i < 6; ++i)
        s.lCasillas.emplace_back(&h.engine().Create("C", &o).Add<vx::Image>());
    struct Caso {
        int fila;
        int visible;
    };
    // Each case starts from what the previous one left, so -1, 6 and 100 must each hide a
    // highlight that was showing.
    for (const Caso c : {Caso{2, 2}, Caso{-1, -1}, Caso{0, 0}, Caso{6, -1}, Caso{5, 5},
                         Caso{100, -1}, Caso{3, 3}}) {
        s.SetCasillaPosY(c.fila);
        EXPECT_EQ(prueba::CasillaVisible(s), c.visible) << c.fila;
    }
}

TEST(Marcador, SpinsAFullTurnInTwoSecondsWhileShown) {
    vx::Headless h;
    vx::Object& m = h.engine().Create("Marca");
    m.localRotation = {10, 20, 0};
    m.Add<Ctrl_Marcador4Raya>();
    h.StepSeconds(2);
    // Half a turn a second gives 360 after two, and the angle is not wrapped back to 0.
    EXPECT_NEAR(m.localRotation.z, 360, 1e-2);
    EXPECT_EQ(m.localRotation.x, 10);
    EXPECT_EQ(m.localRotation.y, 20);
    m.SetActive(false);
    // If it still turned while hidden, this second would bring it to 540.
    h.StepSeconds(1);
    EXPECT_NEAR(m.localRotation.z, 360, 1e-2);
}

}  // namespace
}  // namespace vorlix
