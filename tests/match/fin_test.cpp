// The end of a match: what is shown, heard, stored and reported, on the timeline from the
// landing that decided it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ai/ctrl_ia4raya.h"
#include "app/pref_keys.h"
#include "cli/simulate.h"
#include "core/trace.h"
#include "engine/services.h"
#include "engine/ui.h"
#include "match/partida.h"
#include "match/traza.h"

namespace vorlix {
namespace {

// An analytics client that is ready at once and keeps what it is given.
struct AnaliticaDePrueba : vx::AnalyticsService {
    std::vector<std::string> eventos;  // "name parameter value"
    // Calls done before returning, so the code that asked learns of the ready state within its own
    // call and no frame has to pass before events can be logged.
    void CheckAndFixDependencies(std::function<void(vx::AnalyticsStatus)> done) override {
        done(vx::AnalyticsStatus::Available);
    }
    void LogEvent(const std::string& name) override { eventos.push_back(name); }
    void LogEvent(const std::string& name, const std::string& p, const std::string& v) override {
        eventos.push_back(name + " " + p + " " + v);
    }
    // Keeps the name alone. A parameter sent through this overload cannot be found in eventos,
    // unlike one sent through the three-string form.
    void LogEvent(const std::string& name, const std::vector<vx::AnalyticsParameter>&) override {
        eventos.push_back(name);
    }
    std::string SelectContentEvent() const override { return "select_content"; }
};

// A match whose board is filled directly, for the ending to be watched.
struct Final : ::testing::Test {
    // The services receive ownership of the client, and analitica is a plain pointer kept for
    // reading what was logged. The client is installed here because the match is built later, in
    // Empezar.
    Final() {
        auto a = std::make_unique<AnaliticaDePrueba>();
        analitica = a.get();
        vx::Services::SetAnalytics(std::move(a));
    }
    // A destructor body runs before the members are destroyed, so the services are reset while p
    // still holds its match. After this, analitica must not be read.
    ~Final() override { vx::Services::Reset(); }

    // The stored level is the default, kNivel, when the match starts.
    void Empezar(int jugadores) {
        // The match is built here and not in the constructor because the number of players differs
        // from test to test.
        p.emplace(jugadores, 50);
        p->h.StepSeconds(0.5);
    }
    static constexpr int kNivel = PrefKeys::IaNivelDefault;
    // Drops pieces straight into columns (player, column), then steps until the match ends.
    // Only the last piece's landing is acted on, as if the others had been played before.
    void Jugar(const std::vector<std::pair<int, int>>& jugadas) {
        // Marking the previous piece as used before adding the next leaves one unused piece at the
        // end. In {1,0} {1,1} {1,2} {1,3} {2,0}, the four of player 1 is already on the board, but
        // the match is decided when the last piece, player 2's, lands. UltimaFicha may give null,
        // as on a board with no piece yet.
        for (auto [jugador, columna] : jugadas) {
            if (CtrlFicha* f = p->UltimaFicha()) f->fichaUsada = true;
            ASSERT_TRUE(p->caja->CrearFichaColumna(columna, jugador, TipoFicha::Normal));
        }
        // ObtGanador gives -1 while the match is open, 1 or 2 for a winning player and 3 for a
        // draw, so this condition covers each kind of end. ASSERT macros return from the function
        // they stand in, which is why this helper returns void.
        ASSERT_TRUE(p->h.StepUntil([&] { return p->game->ObtGanador() >= 1; }, 300));
        // Read after the step in which the result appeared. The tests measure the sounds and
        // windows of the ending from this moment.
        fin = p->tiempo();
    }
    bool Visible(const vx::Ref<vx::Object>& o) const { return o->activeInHierarchy(); }
    // The time of a trace line from the decisive landing on.
    double Desde(const std::string& fragmento) {
        // Trace times count from the loading of the screen, while fin is on the engine's clock, so
        // fin is converted first. With a screen loaded at 2.0 and fin at 5.0, a line traced at 4.0
        // gives 4.0 - 3.0 = 1.0. A missing line fails here and gives a value far below what the
        // callers expect. The first matching line of the whole trace is used, so the fragment must
        // not also occur earlier.
        const auto t = traza.Primero({fragmento});
        EXPECT_TRUE(t.has_value()) << fragmento;
        return t.value_or(-100) - (fin - p->engine().screenLoadedAt());
    }

    // Declared before p, so it is destroyed after the match and outlives anything the match does
    // while it is torn down.
    prueba::Traza traza;
    AnaliticaDePrueba* analitica = nullptr;
    std::optional<prueba::Partida> p;
    double fin = 0;
};

// A board filled column by column with no four in any line: 1122112 / 2211221 alternating.
std::vector<std::pair<int, int>> TableroLlenoSinLinea() {
    std::vector<std::pair<int, int>> jugadas;
    // The players alternate up each column, and pairs of columns swap who starts. For x = 6 the
    // sum is 3 + y + 1, so that column starts with player 1 and row 0 reads 1 1 2 2 1 1 1, a
    // longest run of three. Along a diagonal the pattern is 1 2 2 1 1 2 1, or its opposite, so no
    // four forms there either. The top of column 6 comes last and is the landing that decides the
    // draw.
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 6; ++y) jugadas.push_back({1 + ((x / 2 + y + (x == 6)) % 2), x});
    return jugadas;
}

// The checks before AvanzarHasta cover what is in place as soon as the result is known; those
// after it cover what the ending does over the next two seconds.
TEST_F(Final, AWinAgainstTheComputerCelebratesRaisesTheLevelAndReportsIt) {
    Empezar(1);
    Jugar({{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}});
    const Ctrl_Game& g = *p->game;
    EXPECT_FALSE(g.iniciado);
    EXPECT_TRUE(Visible(g.goCorona));
    EXPECT_TRUE(Visible(g.goParticulasWin));
    EXPECT_TRUE(Visible(g.goWin1));
    EXPECT_FALSE(Visible(g.goWin2));
    EXPECT_FALSE(Visible(g.goLose1));
    EXPECT_FALSE(Visible(g.goDraw));
    EXPECT_EQ(g.txtGanador->text, GameManager::Instance->GetTraduccion("has_ganado"));
    EXPECT_FALSE(g.as_cancion->isPlaying());
    EXPECT_EQ(vx::Prefs::GetInt(PrefKeys::IaNivel, 0), kNivel + 1) << "stored for the next match";
    EXPECT_EQ(analitica->eventos.back(), "vorlix resultado_vs_cpu ganar");
    EXPECT_EQ(p->game->object().Get<vx::Animator>()->fired.back(), "quitar");

    // Goes just past the two-second mark, so that the final window and the four marks have all
    // been traced before they are counted.
    p->AvanzarHasta(fin + 2.1);
    EXPECT_NEAR(Desde("\"clip\":\"audio_win\""), 1.0, 0.02);
    EXPECT_EQ(traza.Cuenta({"audio_lose"}), 0);
    EXPECT_EQ(traza.Cuenta({"audio_llorar"}), 0);
    EXPECT_NEAR(Desde("\"object\":\"vFin\""), 2.0, 0.02);
    EXPECT_TRUE(Visible(g.vFin));
    // The winning pieces are marked a quarter second apart, each with its sound.
    EXPECT_EQ(traza.Cuenta({"audio_marcar4"}), 4);
    for (const auto& f : p->caja->ObtFichas4Raya()) EXPECT_TRUE(f->marcaGanador->activeSelf());
}

TEST_F(Final, ALossToTheComputerMournsLowersTheLevelAndCriesFromTwoSeconds) {
    Empezar(1);
    // Player 2 is the computer here. The last piece, player 1's, lands on top of column 0, which
    // gives the board a losing piece at (0, 1) to compare with the winning one at (0, 0).
    Jugar({{2, 0}, {2, 1}, {2, 2}, {2, 3}, {1, 0}});
    const Ctrl_Game& g = *p->game;
    EXPECT_TRUE(Visible(g.goLose1));
    EXPECT_FALSE(Visible(g.goCorona));
    EXPECT_FALSE(Visible(g.goParticulasWin));
    EXPECT_FALSE(Visible(g.goWin1));
    EXPECT_EQ(g.txtGanador->text, GameManager::Instance->GetTraduccion("has_perdido"));
    EXPECT_EQ(vx::Prefs::GetInt(PrefKeys::IaNivel, 0), kNivel - 1);
    EXPECT_EQ(analitica->eventos.back(), "vorlix resultado_vs_cpu perder");
    // The winner's pieces smile, the loser's cry.
    EXPECT_TRUE(p->caja->mFichas(0, 0)->caraContenta->activeSelf());
    EXPECT_TRUE(p->caja->mFichas(0, 1)->caraTriste->activeSelf());

    p->AvanzarHasta(fin + 2.1);
    EXPECT_NEAR(Desde("\"clip\":\"audio_lose\""), 1.0, 0.02);
    EXPECT_NEAR(Desde("\"clip\":\"audio_llorar\""), 2.0, 0.02);
    EXPECT_EQ(traza.Cuenta({"audio_win"}), 0);
    EXPECT_TRUE(Visible(g.vFin));
}

TEST_F(Final, ADrawByAFullBoardGreysEveryPieceMarksNoneAndLeavesTheLevel) {
    Empezar(1);
    Jugar(TableroLlenoSinLinea());
    // Confirms with the simulator's own finder that the prepared board really is a draw: 3 is the
    // answer for a full board without a line. If the pattern were edited and formed a four, the
    // test would stop here.
    ASSERT_EQ(vx::cli::BuscarCuatro(p->caja->mPosicionesEstado), 3);
    p->AvanzarHasta(fin + 2.1);
    const Ctrl_Game& g = *p->game;
    EXPECT_EQ(g.ObtGanador(), 3);
    EXPECT_TRUE(Visible(g.goDraw));
    EXPECT_FALSE(Visible(g.goCorona));
    EXPECT_EQ(g.txtGanador->text, GameManager::Instance->GetTraduccion("ttt_draw"));
    // The fallback is kNivel itself, so this holds both when nothing was stored and when the
    // stored level did not change. The win and loss tests fall back to 0 instead, because they
    // need to see a value written.
    EXPECT_EQ(vx::Prefs::GetInt(PrefKeys::IaNivel, kNivel), kNivel);
    EXPECT_EQ(analitica->eventos.back(), "vorlix resultado_vs_cpu empate");
    EXPECT_EQ(traza.Cuenta({"audio_win"}) + traza.Cuenta({"audio_lose"}), 0);
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 6; ++y) {
            const CtrlFicha& f = *p->caja->mFichas(x, y);
            EXPECT_NE(f.imgFicha->color, vx::Color::White()) << x << "," << y;
            EXPECT_FALSE(f.marcaGanador->activeSelf()) << x << "," << y;
            EXPECT_TRUE(f.caraNormal->activeSelf()) << "faces unchanged";
        }
}

// Two players: either win celebrates, a draw too; nothing is reported and no level moves.
struct DosJugadores {
    const char* nombre;
    int ganador;
    const char* texto;
    bool win1, win2, corona;
};
// GoogleTest finds this function by its argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const DosJugadores& c, std::ostream* os) {
    *os << c.nombre;
}
// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the one from Final.
class FinalDosJugadores : public Final, public ::testing::WithParamInterface<DosJugadores> {};

TEST_P(FinalDosJugadores, ShowsTheWinnerOrTheDrawAndPlaysTheVictorySound) {
    const DosJugadores caso = GetParam();
    Empezar(2);
    if (caso.ganador == 3) {
        Jugar(TableroLlenoSinLinea());
    } else {
        const int j = caso.ganador;
        // Four pieces of one player in a row are enough, since Jugar puts them on the board
        // directly and no turns are taken in between.
        Jugar({{j, 0}, {j, 1}, {j, 2}, {j, 3}});
    }
    p->AvanzarHasta(fin + 2.1);
    const Ctrl_Game& g = *p->game;
    EXPECT_EQ(g.ObtGanador(), caso.ganador);
    EXPECT_EQ(g.txtGanador->text, GameManager::Instance->GetTraduccion(caso.texto));
    EXPECT_EQ(Visible(g.goWin1), caso.win1);
    EXPECT_EQ(Visible(g.goWin2), caso.win2);
    EXPECT_EQ(Visible(g.goCorona), caso.corona);
    EXPECT_EQ(Visible(g.goDraw), caso.ganador == 3);
    EXPECT_FALSE(Visible(g.goLose1));
    // The victory sound is expected for the draw case too, although the crown stays hidden there.
    EXPECT_NEAR(Desde("\"clip\":\"audio_win\""), 1.0, 0.02);
    EXPECT_EQ(traza.Cuenta({"audio_llorar"}), 0);
    EXPECT_EQ(traza.Cuenta({"\"ev\":\"level\""}), 0);
    EXPECT_EQ(vx::Prefs::GetInt(PrefKeys::IaNivel, kNivel), kNivel);
    // The whole list is searched, not just its last entry, so a result logged at any moment of the
    // match would be found.
    for (const auto& e : analitica->eventos)
        EXPECT_EQ(e.find("resultado_vs_cpu"), std::string::npos);
}

// The last argument turns nombre into the test name, so names must be unique and made of
// characters valid in an identifier.
INSTANTIATE_TEST_SUITE_P(
    Casos, FinalDosJugadores,
    ::testing::Values(DosJugadores{"PlayerTwoWins", 2, "gana_player2", false, true, true},
                      DosJugadores{"PlayerOneWins", 1, "gana_player1", true, false, true},
                      DosJugadores{"Draw", 3, "ttt_draw", false, false, false}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Three matches run in one session. The prompt is hidden without an answer after the first, so it
// returns after the second; there it is answered, and the third ends without it.
TEST_F(Final, TheRatingPromptComesWithEveryEndUntilItIsAnswered) {
    Empezar(1);
    for (int partida = 0; partida < 3; ++partida) {
        if (partida > 0) {
            p->game->ClickReplay();
            // The new match exists after this step. The helper's pointers still refer to the old
            // one, so game and caja are fetched again before Jugar uses them.
            p->h.Step();
            p->game = p->engine().FindComponent<Ctrl_Game>();
            p->caja = p->game->ctrlCaja.get();
            p->h.StepSeconds(0.5);
        }
        Jugar({{1, 0}, {1, 1}, {1, 2}, {1, 3}});
        // The two times, 1.9 and 2.05, enclose the two-second mark: the prompt must be absent just
        // before it and, in the first two matches, present just after.
        p->AvanzarHasta(fin + 1.9);
        EXPECT_FALSE(GameManager::Instance->vRate->activeSelf()) << partida;
        p->AvanzarHasta(fin + 2.05);
        EXPECT_EQ(GameManager::Instance->vRate->activeSelf(), partida < 2) << partida;
        // Unanswered after the first match (as the next run of the game finds it); answered
        // after the second.
        if (partida == 0) GameManager::Instance->vRate->SetActive(false);
        if (partida == 1) GameManager::Instance->RateNo();
    }
}

TEST_F(Final, ReplayLoadsAFreshMatchThatPlaysAtTheStoredLevel) {
    Empezar(1);
    Jugar({{1, 0}, {1, 1}, {1, 2}, {1, 3}});
    p->AvanzarHasta(fin + 2.1);
    // A second reference taken before the replay. It turns false once the old match is destroyed,
    // which the check below relies on.
    vx::Ref<Ctrl_Game> viejo = p->game;
    p->game->ClickReplay();
    p->h.StepFrames(2);
    EXPECT_FALSE(viejo) << "the old match is gone";
    Ctrl_Game* nuevo = p->engine().FindComponent<Ctrl_Game>();
    ASSERT_NE(nuevo, nullptr);
    EXPECT_EQ(nuevo->ObtGanador(), -1);
    EXPECT_FALSE(nuevo->vFin->activeSelf());
    // Player 1 won the first match, which stored kNivel + 1. The new match must have read that
    // value and not the default.
    EXPECT_EQ(nuevo->object().Get<Ctrl_IA4Raya>()->nivelIA, kNivel + 1);
    EXPECT_EQ(traza.Cuenta({"\"ev\":\"screen\",\"name\":\"JuegoVorlix\""}), 2);
}

TEST_F(Final, RestartLoadsTheMatchScreenAndTheTutorialButtonOpensTheTutorial) {
    Empezar(2);
    p->game->ClickRestart();
    // Counted before any step, so the screen line is traced during the click itself: one line for
    // the first load and one for the restart. The new match can be looked up after the step that
    // follows.
    EXPECT_EQ(traza.Cuenta({"\"ev\":\"screen\",\"name\":\"JuegoVorlix\""}), 2);
    p->h.Step();
    Ctrl_Game* g = p->engine().FindComponent<Ctrl_Game>();
    g->ClickMostrarTutorial();
    EXPECT_TRUE(g->vTutorial->activeSelf());
    // One click sound from the restart button and one from the tutorial button.
    EXPECT_EQ(traza.Cuenta({"\"clip\":\"audioClick\""}), 2);
}

TEST(Simulador, TheInvariantCheckFindsAPlantedInconsistency) {
    vx::Prefs::UseMemory();
    prueba::Partida p(2, 50);
    p.h.StepSeconds(0.5);
    ASSERT_TRUE(p.caja->CrearFichaColumna(2, 1, TipoFicha::Normal));
    ASSERT_TRUE(p.caja->CrearFichaColumna(2, 2, TipoFicha::Normal));
    EXPECT_TRUE(vx::cli::ComprobarTablero(*p.caja).empty());
    // A piece's cell said taken by the other player, then a cell floating over a gap.
    p.caja->mPosicionesEstado(2, 1) = 1;
    EXPECT_EQ(vx::cli::ComprobarTablero(*p.caja).size(), 1u);
    // Restores the upper cell to its real owner, so the faults found next come from the bottom
    // cell alone.
    p.caja->mPosicionesEstado(2, 1) = 2;
    // One wrong value breaks two rules. Cell (2, 0) is empty in the board matrix while the piece
    // matrix still holds a piece there, and the taken cell (2, 1) now lies over a gap. The two
    // faults are expected in that order.
    p.caja->mPosicionesEstado(2, 0) = 0;
    const auto fallos = vx::cli::ComprobarTablero(*p.caja);
    ASSERT_EQ(fallos.size(), 2u);
    EXPECT_NE(fallos[0].find("board matrix 0, piece matrix a piece"), std::string::npos);
    EXPECT_NE(fallos[1].find("above an empty cell"), std::string::npos);
}

// The simulator's checker against the timeline: a board with two pieces in column 2 and no
// line, and what each run of events claims about it.
TEST(Simulador, TheMatchCheckerCatchesWhatTheTimelineClaimsAndTheBoardDenies) {
    vx::Prefs::UseMemory();
    prueba::Partida p(2, 50);
    p.h.StepSeconds(0.5);
    ASSERT_TRUE(p.caja->CrearFichaColumna(2, 1, TipoFicha::Normal));
    ASSERT_TRUE(p.caja->CrearFichaColumna(2, 2, TipoFicha::Normal));
    namespace ev = vx::ev;
    // A Drop carries the player, the column and the kind of piece. Check{-1} is a line check that
    // found no winner, and it is also the moment at which the checker judges the hammer or bomb
    // before it.
    const vx::EventData bomba = ev::Drop{1, 3, "bomba"}, quitada = ev::Remove{3, 0, "bomb"},
                        sigue = ev::Check{-1};
    struct Caso {
        const char* que;
        std::vector<vx::EventData> eventos;
        std::vector<std::string> fallos;
    };
    // The expected boards are written from the top row down, with rows parted by slashes. The real
    // board has player 1 at the bottom of column 2 and player 2 above. After Pullout{1, 2} the
    // model drops the lower piece and the upper one falls, leaving ..2.... as the bottom row.
    const Caso casos[] = {
        {"a hammer on a full column",
         {ev::Drop{1, 2, "martillo"}, sigue},
         {"the hammer left a piece in column 2"}},
        {"a hammer on an empty column", {ev::Drop{1, 4, "martillo"}, sigue}, {}},
        {"the hammer is judged at the next check only",
         {ev::Drop{1, 2, "martillo"}, sigue, sigue},
         {"the hammer left a piece in column 2"}},
        {"a bomb that took four",
         {bomba, quitada, quitada, quitada, quitada, sigue},
         {"a bomb took 4 pieces"}},
        {"a bomb that took three", {bomba, quitada, quitada, quitada, sigue}, {}},
        {"removals without a bomb", {quitada, quitada, quitada, quitada, sigue}, {}},
        {"a check that sees a winner",
         {ev::Check{1}},
         {"the line check says 1, the four-finder -1",
          "the line check says 1, the rules model -1"}},
        {"a check that agrees", {sigue, ev::Land{2, 1, "normal"}}, {}},
        // The rules model plays what the timeline says was played; the board never saw it.
        {"a drop the board never saw",
         {ev::Drop{1, 5, "normal"}, sigue},
         {"the board differs from the rules model, which has\n  "
          "......./......./......./......./..2..../..1..1."}},
        {"a pull-out the board never saw",
         {ev::Pullout{1, 2}, sigue},
         {"the board differs from the rules model, which has\n  "
          "......./......./......./......./......./..2...."}},
    };
    const std::string kModelo = "the board differs from the rules model";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // rfind with position 0 tests for a prefix. A case with no expected faults gives false as
        // well, so the model's line is left out there too.
        const bool delModelo = !c.fallos.empty() && c.fallos[0].rfind(kModelo, 0) == 0;
        std::vector<std::string> fallos;
        // A new checker for each case, so a pending hammer or a bomb's count of removals cannot
        // carry over. The board is shared by all the cases.
        vx::cli::ComprobadorPartida comprobador([&](const std::string& f) {
            // The cases of the effects' checks claim actions the board did not play, so the
            // model disagrees there too: only the model's own cases count its line.
            if (delModelo || f.rfind(kModelo, 0) != 0) fallos.push_back(f);
        });
        comprobador.Partida(p.caja);
        for (const vx::EventData& e : c.eventos) comprobador.Evento({0, 0.0, e});
        // Compares the full list, so a missing, repeated or reordered fault fails the case.
        EXPECT_EQ(fallos, c.fallos);
    }
}

// The board's invariants are checked once for each change, not on every frame.
TEST(Simulador, TheMatchCheckerReadsTheBoardAfterAFrameThatChangedIt) {
    vx::Prefs::UseMemory();
    prueba::Partida p(2, 50);
    p.h.StepSeconds(0.5);
    int fallos = 0;
    vx::cli::ComprobadorPartida comprobador([&](const std::string&) { ++fallos; });
    comprobador.Partida(p.caja);
    ASSERT_TRUE(p.caja->CrearFichaColumna(2, 1, TipoFicha::Normal));
    comprobador.Frame();
    EXPECT_EQ(fallos, 0);
    p.caja->mPosicionesEstado(2, 0) = 2;  // the piece says player 1
    comprobador.Frame();
    EXPECT_EQ(fallos, 1);
    // The wrong cell is still there, but neither matrix has changed since the last frame, so the
    // count must stay at 1.
    comprobador.Frame();  // nothing changed since
    EXPECT_EQ(fallos, 1);
    // The board matrix keeps its 2 while the piece disappears. Noticing this takes a comparison of
    // both matrices with the previous frame, not just of the board matrix.
    p.caja->mFichas(2, 0) = nullptr;  // the piece matrix alone changes
    comprobador.Frame();
    EXPECT_EQ(fallos, 2);
}

TEST(Simulador, TheFourFinderReadsEveryDirectionAndBothLinesAsADraw) {
    // Builds a board from (column, row, player) triples. The finder reads cell values alone, so
    // the pieces may float, as the four in column 6 from row 2 up does.
    auto tablero = [](std::initializer_list<std::tuple<int, int, int>> celdas) {
        MatrizInt m(7, 6);
        for (auto [x, y, j] : celdas) m(x, y) = j;
        return m;
    };
    EXPECT_EQ(vx::cli::BuscarCuatro(tablero({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}})), -1);
    // The lines in this and the next three checks touch an edge or corner of the 7 by 6 board,
    // where a scan with a wrong bound would miss them: the right end of row 0, the top of column
    // 6, the corner (0, 0), and (3, 5) down to (6, 2).
    EXPECT_EQ(vx::cli::BuscarCuatro(tablero({{3, 0, 2}, {4, 0, 2}, {5, 0, 2}, {6, 0, 2}})), 2);
    EXPECT_EQ(vx::cli::BuscarCuatro(tablero({{6, 2, 1}, {6, 3, 1}, {6, 4, 1}, {6, 5, 1}})), 1);
    EXPECT_EQ(vx::cli::BuscarCuatro(tablero({{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}})), 1);
    EXPECT_EQ(vx::cli::BuscarCuatro(tablero({{3, 5, 2}, {4, 4, 2}, {5, 3, 2}, {6, 2, 2}})), 2);
    // Each player has a vertical four, in columns 0 and 1. The finder must go on after the first
    // line, or it would answer 1 or 2 instead of 3.
    EXPECT_EQ(vx::cli::BuscarCuatro(tablero({{0, 0, 1},
                                             {0, 1, 1},
                                             {0, 2, 1},
                                             {0, 3, 1},
                                             {1, 0, 2},
                                             {1, 1, 2},
                                             {1, 2, 2},
                                             {1, 3, 2}})),
              3);
}

}  // namespace
}  // namespace vorlix
