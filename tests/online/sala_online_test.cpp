// The room screen through a real server on 127.0.0.1: the game on the headless backend on one
// side, a scripted session on the other. Waits on the sockets are bounded: at most kPolls
// frames of game time, each that changed nothing shown followed by a 2 ms pause for the
// connection's thread.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <random>
#include <string_view>
#include <thread>

#include "app/game_manager.h"
#include "app/pref_keys.h"
#include "app/screen_names.h"
#include "board/ctrl_caja.h"
#include "board/ctrl_ficha_actual.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "match/ctrl_game.h"
#include "match/ctrl_turnos_locos.h"
#include "online/beast/beast_link.h"
#include "online/beast/server.h"
#include "online/session.h"
#include "platform/headless/headless.h"
#include "shell/ctrl_online.h"
#include "shell/juego_online.h"
#include "support/clean_globals.h"
#include "support/dos_dispositivos.h"

namespace vorlix {
namespace {

using online::Session;
constexpr int kPolls = 3000;
const std::filesystem::path kAssets = std::filesystem::path(VORLIX_SOURCE_DIR) / "assets";

struct SalaOnline : ::testing::Test {
    vx::test::CleanGlobals clean;
    std::unique_ptr<online::Server> server;
    std::thread thread;
    std::string address;
    vx::Headless h;

    void SetUp() override {
        vx::Resources::SetRoot(kAssets);
        online::ServerOptions o;
        o.port = 0;
        o.rate = o.burst = 1000;
        server = std::make_unique<online::Server>(o);
        std::string error;
        ASSERT_TRUE(server->Listen(error)) << error;
        address = "ws://127.0.0.1:" + std::to_string(server->Port());
        vx::Settings::Set("online_server", address);
        h.engine().LoadScreen(kPantallaOnline);
        h.Step();
        thread = std::thread([this] { server->Run(); });
    }
    void TearDown() override {
        JuegoOnline::Terminar();
        JuegoOnline::SetFabricaEnlace({});
        JuegoOnline::SetEnlaceSala({});
        server->Stop();
        thread.join();
    }

    vx::Object& Obj(std::string_view panel, std::string_view nombre) {
        vx::Object* p = h.engine().Find(panel);
        vx::Object* o = p ? p->Find(nombre) : nullptr;
        EXPECT_NE(o, nullptr) << panel << "/" << nombre;
        return o ? *o : *h.engine().Find("Online");
    }
    bool Shown(std::string_view nombre) {
        vx::Object* o = h.engine().Find(nombre);
        return o && o->activeInHierarchy();
    }
    // A tap on a button where it is drawn, through the engine's own hit test.
    void Tap(std::string_view panel, std::string_view nombre) {
        h.Tap(h.ScreenOf(Obj(panel, nombre).position()));
        h.Step();
    }
    Ctrl_Online& Ctrl() { return *h.engine().FindComponent<Ctrl_Online>(); }
    // Steps game time until `done`. The poll pauses for the connection's thread only where the
    // game may wait for the network: a match's turn open for the relayed action, or a frame
    // that changed nothing shown with nothing moving and no wait of the game's own ending
    // within a second. Pieces fall, cards glide and the timeline's pauses pass at the
    // machine's pace.
    template <typename Done>
    bool Pump(Session* friendSide, Done done) {
        uint64_t shown = vx::ShownDigest(h.engine());
        for (int i = 0; i < kPolls; ++i) {
            h.Step();
            if (friendSide) friendSide->Step(h.frameTime());
            if (done()) return true;
            const uint64_t now = vx::ShownDigest(h.engine());
            if (WaitsForTheNetwork(now == shown))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            shown = now;
        }
        return false;
    }
    bool WaitsForTheNetwork(bool unchanged) {
        const vx::Engine& e = h.engine();
        if (const Ctrl_Game* game = h.engine().FindComponent<Ctrl_Game>();
            game && game->EsperaRelevada())
            return true;
        return unchanged && !e.Busy() && e.NextDueTime() > e.time() + 1.0;
    }
    std::unique_ptr<Session> Friend() {
        return std::make_unique<Session>(std::make_unique<online::BeastLink>(), address);
    }
    // A friend on a device of their own whose classic room waits for this one (none when the
    // room did not come, after a failure).
    std::unique_ptr<Session> FriendsWaitingRoom() {
        auto other = Friend();
        other->Create(false);
        const bool waiting =
            Pump(other.get(), [&] { return other->phase() == Session::Phase::Waiting; });
        EXPECT_TRUE(waiting) << "the friend's room";
        return waiting ? std::move(other) : nullptr;
    }
    std::string CodeShown() { return Obj("CrearSala", "TxtCodigo").Get<vx::Label>()->text; }
};

TEST_F(SalaOnline, ACreatedRoomShowsItsCodeAndWaitsUntilTheFriendJoinsWithIt) {
    GameManager::Instance->modoLoco = true;
    Tap("EleccionOnline", "BotCrear");
    ASSERT_TRUE(Pump(nullptr, [&] { return Shown("TxtEsperando"); }));
    EXPECT_FALSE(Shown("TxtConectando"));
    const std::string code = CodeShown();
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_not_of(Ctrl_Online::kLetras), std::string::npos) << code;

    auto other = Friend();
    other->Join(code);
    ASSERT_TRUE(Pump(other.get(), [&] {
        return other->phase() == Session::Phase::Playing &&
               h.engine().activeScreen() == kPantallaJuego;
    }));
    EXPECT_EQ(JuegoOnline::Sesion()->seat(), 1);
    EXPECT_EQ(other->seat(), 2);
    EXPECT_TRUE(other->loco()) << "the room takes the rules chosen in the menu";
}

TEST_F(SalaOnline, CancelEndsTheWaitingRoomSoItsCodeNoLongerJoins) {
    Tap("EleccionOnline", "BotCrear");
    ASSERT_TRUE(Pump(nullptr, [&] { return Shown("TxtEsperando"); }));
    const std::string code = CodeShown();
    Tap("CrearSala", "BotCancelar");
    EXPECT_EQ(JuegoOnline::Sesion(), nullptr);
    EXPECT_TRUE(Shown("EleccionOnline"));
    EXPECT_FALSE(Shown("TxtEsperando"));
    auto other = Friend();
    other->Join(code);
    ASSERT_TRUE(Pump(other.get(), [&] { return other->phase() == Session::Phase::Ended; }));
    EXPECT_EQ(other->refusal(), "no_room");
}

// The friend's room is joined by its code, typed with the letter buttons and the number keys.
TEST_F(SalaOnline, TheFriendsCodeTypedOnTheLettersAndKeysJoinsTheirRoom) {
    auto other = FriendsWaitingRoom();
    ASSERT_TRUE(other);
    const std::string code = other->code();
    // Letters typed and left with Cancel are gone when the join screen opens again.
    Tap("EleccionOnline", "BotUnirse");
    Tap("UnirseSala", "BotLetraZ");
    Tap("UnirseSala", "BotCancelar");
    Tap("EleccionOnline", "BotUnirse");
    EXPECT_EQ(Ctrl().escrito(), "");
    // A slip first, erased again.
    Tap("UnirseSala", "BotLetraZ");
    Tap("UnirseSala", "BotBorrar");
    EXPECT_EQ(Ctrl().escrito(), "");
    for (char c : code) {
        if (c >= '2' && c <= '9') {
            h.Press(vx::Key(int(vx::Key::Digit0) + (c - '0')));
            h.Step();
        } else {
            Tap("UnirseSala", std::string("BotLetra") + c);
        }
    }
    // Typed on the keys, the code waits for Enter; after a letter button it has gone already.
    h.Press(vx::Key::Enter);
    ASSERT_TRUE(Pump(other.get(), [&] {
        Session* mine = JuegoOnline::Sesion();
        return mine && mine->phase() == Session::Phase::Playing &&
               other->phase() == Session::Phase::Playing;
    }));
    EXPECT_EQ(JuegoOnline::Sesion()->seat(), 2);
    EXPECT_FALSE(Shown("TxtCodigoMal"));
}

// On a keyboard: either case, the look-alikes the codes leave out type nothing, Backspace
// erases, and the whole code waits for Enter, which joins even after Tab had the buttons.
TEST_F(SalaOnline, TheFriendsCodeTypedOnAKeyboardJoinsWithEnter) {
    auto other = FriendsWaitingRoom();
    ASSERT_TRUE(other);
    const std::string code = other->code();
    Tap("EleccionOnline", "BotUnirse");
    const struct {
        const char* keys;
        const char* typed;
    } steps[] = {
        {"ab", "AB"}, {"0o1iIlL", "AB"}, {"\b", "A"},  {"\b\b", ""},
        {"\n", ""},   {"zz9\b", "ZZ"},   {"\b\b", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        h.Type(step.keys);
        h.Step();
        EXPECT_EQ(Ctrl().escrito(), step.typed);
    }
    std::string lower;
    for (char c : code) lower += char(std::tolower(static_cast<unsigned char>(c)));
    h.Type(lower.substr(0, 5) + "\n");
    h.Step();
    EXPECT_EQ(JuegoOnline::Sesion(), nullptr) << "five are not a code";
    h.Type(lower.substr(5) + "W");  // a seventh is not taken
    for (int i = 0; i < 5; ++i) h.Step();
    EXPECT_EQ(Ctrl().escrito(), code);
    EXPECT_EQ(JuegoOnline::Sesion(), nullptr) << "a typed code waits for Enter";
    h.Type("\b");
    h.Press(vx::Key::Tab, true);  // the buttons' focus; the last letter takes the keys back
    h.Type(lower.substr(5) + "\n");
    ASSERT_TRUE(Pump(other.get(), [&] {
        Session* mine = JuegoOnline::Sesion();
        return mine && mine->phase() == Session::Phase::Playing &&
               other->phase() == Session::Phase::Playing;
    }));
    EXPECT_EQ(JuegoOnline::Sesion()->seat(), 2);
}

// What went wrong is one line, and the code can be typed again at once.
TEST_F(SalaOnline, AWrongCodeOrAnUnreachableServerSaysSoInOneLine) {
    struct Caso {
        const char* servidor;  // empty: the test's own
        const char* linea;
        const char* otra;
    };
    for (const Caso& c : {Caso{"", "TxtCodigoMal", "TxtSinServidor"},
                          Caso{"ws://127.0.0.1:1", "TxtSinServidor", "TxtCodigoMal"}}) {
        SCOPED_TRACE(c.linea);
        if (*c.servidor) vx::Settings::Set("online_server", c.servidor);
        Tap("EleccionOnline", "BotUnirse");
        for (int i = 0; i < 6; ++i) Tap("UnirseSala", "BotLetra2");  // no code is handed out twice
        ASSERT_TRUE(Pump(nullptr, [&] { return Shown(c.linea); }));
        EXPECT_FALSE(Shown(c.otra));
        EXPECT_EQ(Ctrl().escrito(), "");
        EXPECT_EQ(JuegoOnline::Sesion(), nullptr);
        Tap("UnirseSala", "BotLetra3");
        EXPECT_FALSE(Shown(c.linea)) << "typing again clears the line";
        Tap("UnirseSala", "BotCancelar");
    }
}

// A build without a connection of its own (the browser's is not made yet) says so too.
TEST_F(SalaOnline, WithoutAConnectionBothWaysInSayTheServerCannotBeReached) {
    JuegoOnline::SetFabricaEnlace([] { return std::unique_ptr<online::Link>(); });
    Tap("EleccionOnline", "BotCrear");
    EXPECT_TRUE(Shown("TxtSinServidor"));
    Tap("CrearSala", "BotCancelar");
    Tap("EleccionOnline", "BotUnirse");
    for (int i = 0; i < 6; ++i) Tap("UnirseSala", "BotLetraA");
    EXPECT_TRUE(Shown("TxtSinServidor"));
    EXPECT_EQ(Ctrl().escrito(), "");
}

TEST_F(SalaOnline, TheMenusOnlineButtonOpensTheRoomScreenAndBackReturns) {
    h.engine().LoadScreen(kPantallaMenu);
    h.Step();
    h.engine().Find("BotOnline")->Get<vx::Button>()->onClick();
    h.Step();
    EXPECT_EQ(h.engine().activeScreen(), kPantallaOnline);
    h.Press(vx::Key::Escape);
    h.Step();
    h.Step();
    EXPECT_EQ(h.engine().activeScreen(), kPantallaMenu);
}

// The created room's link, where the build makes one (the browser's page), and none where it
// does not (the desktop) or once the room is cancelled.
TEST_F(SalaOnline, TheCreatedRoomShowsTheLinkThatJoinsItWhereTheBuildHasOne) {
    for (const bool conEnlace : {true, false}) {
        SCOPED_TRACE(conEnlace ? "with a link" : "without");
        JuegoOnline::SetEnlaceSala(conEnlace ? JuegoOnline::EnlaceSala([](const std::string& c) {
            return "https://play.example/?room=" + c;
        })
                                             : JuegoOnline::EnlaceSala());
        Tap("EleccionOnline", "BotCrear");
        ASSERT_TRUE(Pump(nullptr, [&] { return Shown("TxtEsperando"); }));
        const std::string shown = Obj("CrearSala", "TxtEnlace").Get<vx::Label>()->text;
        EXPECT_EQ(shown, conEnlace ? "https://play.example/?room=" + CodeShown() : "");
        Tap("CrearSala", "BotCancelar");
        EXPECT_EQ(Obj("CrearSala", "TxtEnlace").Get<vx::Label>()->text, "");
    }
    EXPECT_EQ(JuegoOnline::ObtEnlaceSala("../x"), "") << "only a room's code makes a link";
}

// A run started with a room's code (a shared link opened) goes from the menu to that room,
// once the consent window, where it is shown, has been answered; the code is used once.
TEST_F(SalaOnline, ARunStartedWithARoomsCodeJoinsItFromTheMenuOnce) {
    for (const bool consentimiento : {false, true}) {
        SCOPED_TRACE(consentimiento ? "asked for consent first" : "no consent window");
        auto other = FriendsWaitingRoom();
        ASSERT_TRUE(other);
        vx::Settings::Set("room", other->code());
        vx::Settings::Set("country", consentimiento ? "ES" : "US");
        vx::Prefs::SetInt(PrefKeys::GdprShown, 0);
        h.engine().LoadScreen(kPantallaMenu);
        for (int i = 0; i < 5; ++i) h.Step();
        if (consentimiento) {
            EXPECT_EQ(h.engine().activeScreen(), kPantallaMenu) << "the consent comes first";
            h.engine().Find("BotAceptar")->Get<vx::Button>()->onClick();
            h.Step();
            h.Step();
        }
        EXPECT_EQ(h.engine().activeScreen(), kPantallaOnline);
        ASSERT_TRUE(Pump(other.get(), [&] {
            Session* mine = JuegoOnline::Sesion();
            return mine && mine->phase() == Session::Phase::Playing &&
                   other->phase() == Session::Phase::Playing;
        }));
        EXPECT_EQ(JuegoOnline::Sesion()->seat(), 2);
        EXPECT_EQ(JuegoOnline::ObtSalaInicial(), "");
        JuegoOnline::Terminar();
        h.engine().LoadScreen(kPantallaMenu);
        h.Step();
        h.Step();
        EXPECT_EQ(h.engine().activeScreen(), kPantallaMenu) << "the room is not joined again";
        h.engine().LoadScreen(kPantallaOnline);
        h.Step();
    }
}

TEST_F(SalaOnline, AStartingRoomThatIsNoRoomsCodeIsLeftOutWithOneWarning) {
    for (const char* mal : {"ABC23", "ABC2345", "abc234", "ABC10O", "../../x"}) {
        SCOPED_TRACE(mal);
        vx::Settings::Set("room", mal);
        vx::Log::Capture log;
        EXPECT_EQ(JuegoOnline::ObtSalaInicial(), "");
        EXPECT_EQ(JuegoOnline::ObtSalaInicial(), "");
        EXPECT_EQ(log.Count("no room's code"), 1u);
    }
    vx::Settings::Set("room", "ABC234");
    EXPECT_EQ(JuegoOnline::TomarSalaInicial(), "ABC234");
    EXPECT_EQ(JuegoOnline::TomarSalaInicial(), "");
}

// A whole match: the game's screens on one side, the friend's session on the other.
struct PartidaOnline : SalaOnline {
    std::unique_ptr<Session> other;
    std::mt19937 rng{7};

    Ctrl_Game& Game() { return *h.engine().FindComponent<Ctrl_Game>(); }
    bool Decidido() { return Game().ObtGanador() >= Ctrl_Game::kGanaJugador1; }

    // The turn is open here and the friend's side has heard the last action too (the relay
    // to the friend may come after this screen has played it).
    bool TurnOpenOnBoth() {
        return Game().EsperaRelevada() && other->turn() == Game().turnoPlayerI;
    }
    // This device creates the room (with the rules chosen in the menu), the friend joins.
    void Reunir(bool loco) {
        GameManager::Instance->modoLoco = loco;
        Tap("EleccionOnline", "BotCrear");
        ASSERT_TRUE(Pump(nullptr, [&] { return Shown("TxtEsperando"); }));
        other = Friend();
        other->Join(CodeShown());
        ASSERT_TRUE(Pump(other.get(), [&] {
            return other->phase() == Session::Phase::Playing &&
                   h.engine().activeScreen() == kPantallaJuego;
        }));
        ASSERT_TRUE(Game().EsRemota());
        ASSERT_TRUE(Pump(other.get(), [&] { return Game().EsperaRelevada(); }));
    }
    // The friend plays the card's piece in a random free column.
    void FriendPlays() {
        const std::vector<int> free = online::test::ColumnasLibres(other->board());
        other->Play(online::test::PiezaDeCarta(*other), free[rng() % free.size()]);
    }
    // This device's player, through the board's keys: the column's number, then Enter.
    void IPlay(int column) {
        h.Press(vx::Key(int(vx::Key::Digit1) + column));
        h.Press(vx::Key::Enter);
        h.Step();
    }
    int FreeColumn() {
        const std::vector<int> free = online::test::ColumnasLibres(Game().ctrlCaja->ObtEstado());
        return free[rng() % free.size()];
    }
    // Plays to the end: `mine` chooses this device's columns. Each turn waits for the screen
    // to open it, so both sides are compared between every two actions.
    void PlayToTheEnd(const std::function<int()>& mine, const std::function<void()>& friendTurn,
                      const std::function<void(int)>& after = {}) {
        const int local = JuegoOnline::Sesion()->seat();
        for (int turn = 0; turn < 200 && !Decidido(); ++turn) {
            ASSERT_TRUE(Pump(other.get(), [&] { return Decidido() || TurnOpenOnBoth(); }))
                << "turn " << turn << " never opened";
            if (Decidido()) break;
            EXPECT_EQ(Game().ctrlCaja->ObtEstado(), other->board()) << "turn " << turn;
            EXPECT_EQ(Game().turnoPlayerI, other->turn());
            const std::string said = Game().txtTurno->text;
            if (Game().turnoPlayerI == local) {
                EXPECT_EQ(said, GameManager::Instance->GetTraduccion("tu_turno"));
                ASSERT_TRUE(
                    Pump(other.get(), [&] { return Game().iniciado && Game().fichaAct->ready; }));
                IPlay(mine());
            } else {
                EXPECT_EQ(said, GameManager::Instance->GetTraduccion("ONLINE_FRIENDS_TURN"));
                EXPECT_FALSE(Game().iniciado) << "the friend's turn takes no input here";
                friendTurn();
            }
            // The action relayed back and played on the screen.
            ASSERT_TRUE(Pump(other.get(), [&] { return !Game().EsperaRelevada(); }))
                << "turn " << turn << " of player " << Game().turnoPlayerI << " here " << local
                << " refused " << other->refusal() << "|" << JuegoOnline::Sesion()->refusal()
                << " cards " << other->cards();
            if (after) after(turn);
        }
        ASSERT_TRUE(Pump(other.get(),
                         [&] { return Decidido() && other->result() != reglas::kSigueJugando; }));
        EXPECT_EQ(Game().ObtGanador(), other->result());
        EXPECT_EQ(Game().ctrlCaja->ObtEstado(), other->board());
    }
};

// Whoever begins (the server's draw) wins with four in column 0 or column 6.
TEST_F(PartidaOnline, AClassicMatchIsPlayedToAWinAndEachDeviceSpeaksToItsOwnPlayer) {
    Reunir(false);
    const int first = other->turn();
    EXPECT_EQ(Game().turnoPlayerI, first) << "who begins is the server's draw";
    EXPECT_FALSE(Game().botRestart->activeSelf()) << "one device alone cannot start again";
    PlayToTheEnd([] { return 0; }, [&] { other->Play(reglas::Jugada::Normal, 6); });
    EXPECT_EQ(Game().ObtGanador(), first);
    ASSERT_TRUE(Pump(other.get(), [&] { return Game().vFin->activeSelf(); }));
    const bool won = first == JuegoOnline::Sesion()->seat();
    EXPECT_EQ(Game().txtGanador->text,
              GameManager::Instance->GetTraduccion(won ? "has_ganado" : "has_perdido"));
}

TEST_F(PartidaOnline, ACrazyMatchShowsTheServersCardsAndBothBoardsAgreeToTheEnd) {
    vx::Prefs::SetInt(PrefKeys::TutorialVisto, 1);  // no tutorial over the board
    Reunir(true);
    auto cardsShown = [&] {
        std::string s;
        for (const auto& c : Game().lTurnos->lTurnos) s += char('0' + int(c->tipo));
        return s;
    };
    EXPECT_EQ(cardsShown(), other->cards());
    PlayToTheEnd(
        [&] { return FreeColumn(); }, [&] { FriendPlays(); },
        [&](int) {
            if (!Decidido()) {
                ASSERT_TRUE(Pump(other.get(), [&] { return Decidido() || TurnOpenOnBoth(); }));
                if (!Decidido()) {
                    EXPECT_EQ(cardsShown(), other->cards());
                }
            }
        });
}

// The friend's connection drops mid-match: the countdown shows, the friend's session comes
// back by itself, and the match goes on to its end.
TEST_F(PartidaOnline, TheFriendsDropShowsTheWaitingLineUntilTheyAreBack) {
    Reunir(false);
    bool seen = false;
    PlayToTheEnd([] { return 0; }, [&] { other->Play(reglas::Jugada::Normal, 6); },
                 [&](int turn) {
                     if (turn != 2) return;
                     dynamic_cast<online::BeastLink&>(other->link()).Drop();
                     // The game's side alone, until the server tells it.
                     ASSERT_TRUE(Pump(nullptr, [&] { return Shown("EsperaAmigo"); }));
                     const std::string secs =
                         h.engine().Find("TxtSegundos")->Get<vx::Label>()->text;
                     EXPECT_TRUE(secs == "60 s" || secs == "59 s") << secs;
                     seen = true;
                     ASSERT_TRUE(Pump(other.get(), [&] {
                         return other->phase() == Session::Phase::Playing && !Shown("EsperaAmigo");
                     }));
                     EXPECT_GE(other->reconnects(), 1);
                 });
    EXPECT_TRUE(seen);
}

// Nobody comes back: after the minute the waiting side may leave; the room ends for both.
TEST_F(PartidaOnline, AfterAMinuteWithoutTheFriendTheWaitingSideMayLeave) {
    Reunir(false);
    dynamic_cast<online::BeastLink&>(other->link()).Drop();
    ASSERT_TRUE(Pump(nullptr, [&] { return Shown("EsperaAmigo"); }));
    EXPECT_FALSE(Shown("BotSalirOnline"));
    h.StepSeconds(59);
    EXPECT_TRUE(Shown("EsperaAmigo"));
    EXPECT_FALSE(Shown("BotSalirOnline")) << "not before the minute is up";
    h.StepSeconds(1.5);
    EXPECT_FALSE(Shown("EsperaAmigo"));
    ASSERT_TRUE(Shown("BotSalirOnline"));
    Tap("PartidaOnline", "BotSalirOnline");
    h.Step();
    EXPECT_EQ(h.engine().activeScreen(), kPantallaMenu);
    EXPECT_EQ(JuegoOnline::Sesion(), nullptr);
}

TEST_F(PartidaOnline, ReplayAsksTheFriendAndANewMatchIsDealtWhenBothAsked) {
    vx::Prefs::SetInt(PrefKeys::RateMostrado, 1);  // no rating question over the next match
    Reunir(false);
    PlayToTheEnd([] { return 0; }, [&] { other->Play(reglas::Jugada::Normal, 6); });
    ASSERT_TRUE(Pump(other.get(), [&] { return Game().vFin->activeSelf(); }));
    h.engine().Find("BotReplay")->Get<vx::Button>()->onClick();
    ASSERT_TRUE(Pump(other.get(), [&] { return other->friendState() == "replay"; }));
    EXPECT_TRUE(Decidido()) << "no new match before the friend asks too";
    other->Replay();
    ASSERT_TRUE(Pump(other.get(), [&] {
        return !Decidido() && Game().EsperaRelevada() && other->result() == reglas::kSigueJugando;
    }));
    EXPECT_EQ(Game().ctrlCaja->ObtEstado(), reglas::Estado{});
    EXPECT_EQ(Game().turnoPlayerI, other->turn());
    PlayToTheEnd([] { return 0; }, [&] { other->Play(reglas::Jugada::Normal, 6); });
}

TEST_F(PartidaOnline, HomeLeavesTheRoomAndTheFriendIsTold) {
    Reunir(false);
    h.Press(vx::Key::Escape);  // home, as the end window's button
    h.Step();
    h.Step();
    EXPECT_EQ(h.engine().activeScreen(), kPantallaMenu);
    EXPECT_EQ(JuegoOnline::Sesion(), nullptr);
    ASSERT_TRUE(Pump(other.get(), [&] { return other->friendState() == "left"; }));
}

// The friend plays the moment the server gives them the turn, while this screen still runs its
// turn change: the action waits for the turn to open and is played then, once.
TEST_F(PartidaOnline, AFriendsMoveThatComesDuringTheTurnChangeWaitsForTheTurnToOpen) {
    Reunir(false);
    const int first = other->turn();
    int friendMoves = 0;
    bool early = false;
    ASSERT_TRUE(Pump(other.get(), [&] {
        if (Decidido()) return other->result() != reglas::kSigueJugando;
        // Once each of the friend's moves is back from the server, column 6 holds them all.
        if (other->turn() == other->seat() && other->board().FilaLibre(6) == friendMoves) {
            early = early || !Game().EsperaRelevada();
            other->Play(reglas::Jugada::Normal, 6);
            ++friendMoves;
        } else if (Game().turnoPlayerI == JuegoOnline::Sesion()->seat() && Game().iniciado &&
                   Game().fichaAct->ready) {
            IPlay(0);
        }
        return false;
    }));
    EXPECT_TRUE(early) << "the friend's action came before this screen opened the turn";
    EXPECT_EQ(Game().ObtGanador(), first);
    EXPECT_EQ(Game().ctrlCaja->ObtEstado(), other->board());
}

// This device's own connection drops as the friend's turn opens, and the friend plays while it
// is away: once back, the screen plays the action it missed and the match goes on to its end.
TEST_F(PartidaOnline, AnActionRelayedWhileThisDeviceWasAwayIsPlayedWhenItIsBack) {
    Reunir(false);
    const int local = JuegoOnline::Sesion()->seat();
    bool dropped = false;
    PlayToTheEnd([] { return 0; },
                 [&] {
                     if (dropped) return other->Play(reglas::Jugada::Normal, 6);
                     dropped = true;
                     dynamic_cast<online::BeastLink&>(JuegoOnline::Sesion()->link()).Drop();
                     ASSERT_TRUE(Pump(nullptr, [&] {
                         return JuegoOnline::Sesion()->phase() == Session::Phase::Dropped;
                     }));
                     const int before = other->turn();
                     other->Play(reglas::Jugada::Normal, 6);
                     // The friend's side alone, until the server took the action.
                     for (int i = 0; i < kPolls && other->turn() == before; ++i) {
                         other->Step(0.01);
                         std::this_thread::sleep_for(std::chrono::milliseconds(2));
                     }
                     ASSERT_NE(other->turn(), before);
                     ASSERT_TRUE(Pump(other.get(), [&] {
                         return JuegoOnline::Sesion()->phase() == Session::Phase::Playing;
                     }));
                     EXPECT_EQ(Game().turnoPlayerI, 3 - local) << "nothing played while away";
                 });
    EXPECT_TRUE(dropped);
    EXPECT_GE(JuegoOnline::Sesion()->reconnects(), 1);
}

}  // namespace
}  // namespace vorlix
