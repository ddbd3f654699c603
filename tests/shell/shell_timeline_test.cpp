// The shell on the timeline: each button press of the menu and the settings panel is an event
// ahead of everything the button does (its click, the panel it opens, the screen it loads), and
// the menu's own sounds are reported as the game holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pantalla_shell.h"
#include "support/timeline.h"

using vorlix::kPantallaMenu;
using vx::EventKind;

namespace {

class ShellTimeline : public prueba::PantallaShell {};

TEST_F(ShellTimeline, APressComesBeforeEverythingItsButtonDoes) {
    const std::string click = R"("ev":"sound","clip":"audioClick"})";
    struct Caso {
        std::vector<const char*> antes;  // taps that reach the button
        const char* boton;
        std::vector<std::string> eventos;
    };
    const Caso casos[] = {
        {{},
         "BotSettings",
         {R"("ev":"button","name":"settings"})", click, R"("ev":"show","object":"vSettings"})"}},
        {{}, "BotLoco", {R"("ev":"button","name":"crazy"})", click}},
        {{}, "BotClasico", {R"("ev":"button","name":"classic"})", click}},
        {{"BotLoco"}, "BotVolver", {R"("ev":"button","name":"back"})", click}},
        {{"BotLoco"},
         "BotVsCpu",
         {R"("ev":"button","name":"vs_cpu"})", click, R"("ev":"screen","name":"JuegoVorlix"})"}},
        {{"BotClasico"},
         "Bot2Jugadores",
         {R"("ev":"button","name":"two_players"})", click,
          R"("ev":"screen","name":"JuegoVorlix"})"}},
        {{"BotSettings"}, "BotIdioma1", {R"("ev":"button","name":"language","index":1})", click}},
        {{"BotSettings"}, "BotSonidoOff", {R"("ev":"button","name":"sound","index":0})", click}},
        {{"BotSettings"}, "BotCerrar", {R"("ev":"button","name":"close"})", click}},
        {{"BotSettings"}, "BotMasJuegos", {R"("ev":"button","name":"more_games"})", click}},
        {{"BotSettings"}, "BotValorar", {R"("ev":"button","name":"store_page"})", click}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        Abrir(kPantallaMenu);
        for (const char* b : c.antes) {
            Tocar(b);
            h->StepSeconds(0.35);  // the slide to the opponent choice
        }
        vx::test::TimelineRecorder linea;
        Tocar(c.boton);
        const auto vistos =
            linea.Of({EventKind::Button, EventKind::Sound, EventKind::Show, EventKind::Screen});
        ASSERT_GE(vistos.size(), c.eventos.size());
        EXPECT_EQ(std::vector<std::string>(vistos.begin(), vistos.begin() + c.eventos.size()),
                  c.eventos);
    }
}

TEST_F(ShellTimeline, TheMenuReportsItsMusicUnderItsOwnFieldAsItStarts) {
    vx::test::TimelineRecorder linea;
    Abrir(kPantallaMenu);
    EXPECT_EQ(linea.Of({EventKind::Sound}),
              std::vector<std::string>{R"("ev":"sound","clip":"audio_menu"})"});
}

}  // namespace
