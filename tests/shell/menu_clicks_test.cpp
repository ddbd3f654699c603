// Every button of the main menu clicks in the frame it is pressed, before what it does; the
// rate button alone is silent.
#include <gtest/gtest.h>

#include <string>

#include "app/pantalla_shell.h"

using vorlix::kPantallaMenu;

namespace {

class MenuClicks : public prueba::PantallaShell {};

TEST_F(MenuClicks, EveryButtonButRateClicksOnceAtFullVolumeAsItIsPressed) {
    struct Caso {
        const char* boton;
        bool eleccionRival;  // on the opponent choice, reached through the crazy rules
        int clicks;
    };
    const Caso casos[] = {
        {"BotSettings", false, 1}, {"BotLoco", false, 1}, {"BotClasico", false, 1},
        {"BotVolver", true, 1},    {"BotVsCpu", true, 1}, {"Bot2Jugadores", true, 1},
        {"BotRate", false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        Abrir(kPantallaMenu);
        if (c.eleccionRival) {
            Tocar("BotLoco");
            h->StepSeconds(0.35);  // the slide to the opponent choice
        }
        const size_t antes = h->Played().size();
        Tocar(c.boton);
        const double pulsado = h->engine().time();
        int clicks = 0;
        for (size_t i = antes; i < h->Played().size(); ++i) {
            const vx::PlayedSound& s = h->Played()[i];
            if (s.clip != "click") continue;
            ++clicks;
            EXPECT_EQ(s.time, pulsado);
            EXPECT_EQ(s.volume, 1.0f);
        }
        EXPECT_EQ(clicks, c.clicks);
    }
}

}  // namespace
