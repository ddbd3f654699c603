// The room screen through a real server on 127.0.0.1: the game on the headless backend on one
// side, a scripted session on the other. Waits on the sockets are bounded: at most kPolls
// frames of game time, each followed by a 2 ms pause for the connection's thread.
#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "app/game_manager.h"
#include "app/screen_names.h"
#include "online/beast/beast_link.h"
#include "online/beast/server.h"
#include "online/session.h"
#include "platform/headless/headless.h"
#include "shell/ctrl_online.h"
#include "shell/juego_online.h"
#include "support/clean_globals.h"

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
    template <typename Done>
    bool Pump(Session* friendSide, Done done) {
        for (int i = 0; i < kPolls; ++i) {
            h.Step();
            if (friendSide) friendSide->Step(h.frameTime());
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::unique_ptr<Session> Friend() {
        return std::make_unique<Session>(std::make_unique<online::BeastLink>(), address);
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
               JuegoOnline::Sesion()->phase() == Session::Phase::Playing;
    }));
    EXPECT_EQ(JuegoOnline::Sesion()->seat(), 1);
    EXPECT_EQ(other->seat(), 2);
    EXPECT_TRUE(other->loco()) << "the room takes the rules chosen in the menu";
}

TEST_F(SalaOnline, CancelLeavesTheRoomAndTheFriendIsToldSo) {
    Tap("EleccionOnline", "BotCrear");
    ASSERT_TRUE(Pump(nullptr, [&] { return Shown("TxtEsperando"); }));
    auto other = Friend();
    other->Join(CodeShown());
    ASSERT_TRUE(Pump(other.get(), [&] { return other->phase() == Session::Phase::Playing; }));
    Tap("CrearSala", "BotCancelar");
    EXPECT_EQ(JuegoOnline::Sesion(), nullptr);
    EXPECT_TRUE(Shown("EleccionOnline"));
    ASSERT_TRUE(Pump(other.get(), [&] {
        return other->friendState() == "left" || other->phase() == Session::Phase::Ended;
    }));
}

// The friend's room is joined by its code, typed with the letter buttons and the number keys.
TEST_F(SalaOnline, TheFriendsCodeTypedOnTheLettersAndKeysJoinsTheirRoom) {
    auto other = Friend();
    other->Create(false);
    ASSERT_TRUE(Pump(other.get(), [&] { return other->phase() == Session::Phase::Waiting; }));
    const std::string code = other->code();
    Tap("EleccionOnline", "BotUnirse");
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
    ASSERT_TRUE(Pump(other.get(), [&] {
        Session* mine = JuegoOnline::Sesion();
        return mine && mine->phase() == Session::Phase::Playing &&
               other->phase() == Session::Phase::Playing;
    }));
    EXPECT_EQ(JuegoOnline::Sesion()->seat(), 2);
    EXPECT_FALSE(Shown("TxtCodigoMal"));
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

}  // namespace
}  // namespace vorlix
