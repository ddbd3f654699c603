// The match controller checks the board against the rules after every effect: silent when
// they agree, one error line when something else changed the board under the effect.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/log.h"
#include "match/locos.h"

namespace vorlix {
namespace {

using prueba::Partida;
using prueba::SinTutorial;

constexpr const char* kDesacuerdo = "differs from what the rules decided";

struct CasoEfecto {
    const char* que;
    TipoFicha tipo;  // Sacar: the pull-out of column 3
    bool estorbar;   // a piece dropped into column 0 while the effect runs
    bool error;
    const char* columna3;  // column 3 once the effect is through
};

TEST(ControladorYReglas, TheBoardAfterEveryEffectIsTheRulesOrAnErrorLineSaysSo) {
    const CasoEfecto casos[] = {
        {"a bomb", TipoFicha::Bomba, false, false, "21"},
        {"a hammer", TipoFicha::Martillo, false, false, ""},
        {"a pull-out", TipoFicha::Sacar, false, false, "12"},
        {"a hammer whose board changes under it", TipoFicha::Martillo, true, true, ""},
    };
    for (const CasoEfecto& c : casos) {
        SCOPED_TRACE(c.que);
        std::optional<Partida> p;
        p.emplace(2, 50, true, SinTutorial());
        p->h.StepSeconds(0.5);
        prueba::Preparar(*p, {"", "", "12", "212", "21", "", ""});
        vx::Log::Capture registro;
        if (c.tipo == TipoFicha::Sacar)
            p->game->StartSequence(p->game->EfectoSacarFicha(3));
        else
            prueba::Soltar(*p, 1, 3, c.tipo);
        p->h.StepSeconds(0.45);
        if (c.estorbar) {
            ASSERT_TRUE(p->caja->CrearFichaColumna(0, 2, TipoFicha::Normal));
            p->UltimaFicha()->fichaUsada = true;
        }
        p->h.StepSeconds(3.0);
        EXPECT_EQ(prueba::Leer(*p->caja)[3], c.columna3);
        EXPECT_EQ(registro.Count(kDesacuerdo), c.error ? 1u : 0u);
    }
}

}  // namespace
}  // namespace vorlix
