// Whole online matches through a real server on 127.0.0.1, with the desktop's connection.
// Every wait is bounded: at most kPolls rounds of a few milliseconds, then the test fails.
#include "online/beast/server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "online/beast/beast.h"
#include "online/beast/beast_link.h"
#include "online/session.h"
#include "support/dos_dispositivos.h"
#include "support/scratch_folder.h"

namespace vorlix::online {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

using test::kPolls;
using test::Pump;

// Each test gets its own page folder, its own server on its own port, and a thread that runs it.
// The test body drives devices from the test thread while the server works on the other.
struct ServerRun : ::testing::Test {
    vx::test::ScratchFolder page{"online-page"};
    std::unique_ptr<Server> server;
    std::thread thread;
    std::string address;

    void SetUp() override {
        std::ofstream(page.path() / "index.html") << "<p>vorlix</p>";
        ServerOptions o;
        // Port 0 lets the system pick a free port, so the real number exists only once Listen has
        // succeeded; Port() is read after it.
        o.port = 0;
        o.page = page.path();
        // The devices here play far faster than people; one test keeps the real limit.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The options are chosen by the start of the test's name, so renaming a test whose name
        // begins with TooMany or AQuiet changes the server it runs against.
        if (!test.starts_with("TooMany")) o.rate = o.burst = 1000;
        // One second is well inside the five that Raw::UntilClosed waits for an answer.
        if (test.starts_with("AQuiet")) o.idleSeconds = 1;
        server = std::make_unique<Server>(o);
        std::string error;
        ASSERT_TRUE(server->Listen(error)) << error;
        address = "ws://127.0.0.1:" + std::to_string(server->Port());
        thread = std::thread([this] { server->Run(); });
    }
    void TearDown() override {
        // Stop comes before join, because the thread ends only when Run returns. Both come before
        // the members are destroyed: a std::thread destroyed while still joinable ends the
        // program, and Run uses the server.
        server->Stop();
        thread.join();
    }
    std::unique_ptr<Session> Device() {
        return std::make_unique<Session>(std::make_unique<BeastLink>(), address);
    }
};

// Plays the turn of whichever device moves, as a player would: the card's piece, in a column
// chosen at random (a pull-out of one's own bottom piece half the time it may).
void PlayATurn(Session& s, std::mt19937& rng) {
    const reglas::Estado& b = s.board();
    const char card = s.cards().empty() ? '0' : s.cards()[0];
    reglas::Jugada kind = test::PiezaDeCarta(s);
    std::vector<int> columns;
    // The random number is drawn only when the card is '3', so a seed gives the same match only
    // while the cards and this order of draws stay the same.
    if (card == '3' && rng() % 2) {
        for (int x = 0; x < reglas::kColumnas; ++x)
            if (b(x, 0) == s.seat()) columns.push_back(x);
        // With no piece of one's own in row 0, the kind stays the one from PiezaDeCarta and the
        // columns are filled below as for an ordinary move.
        if (!columns.empty()) kind = reglas::Jugada::Sacar;
    }
    if (columns.empty()) columns = test::ColumnasLibres(b);
    // The list must hold at least one column, since its size is the divisor.
    s.Play(kind, columns[rng() % columns.size()]);
}

// One match from the dealt state to its end. The moves both devices were told are the same,
// and each is what the rules model makes of the board before it.
void PlayMatch(Session& a, Session& b, std::mt19937& rng,
               const std::function<void(int)>& after = {}) {
    // The model starts from an empty board, so both sessions must be at the start of a match when
    // PlayMatch is called. It then advances by one move in each OneMoveRelayed.
    reglas::Estado model;
    int moves = 0;
    while (a.result() == reglas::kSigueJugando) {
        // The mover is chosen by what a believes; the next line checks that b believes the same
        // when the choice falls on b.
        Session& mover = a.turn() == a.seat() ? a : b;
        ASSERT_EQ(mover.turn(), mover.seat());
        PlayATurn(mover, rng);
        SCOPED_TRACE("after " + std::to_string(moves) + " moves");
        Message m;
        reglas::Resultado r;
        // A fatal failure inside the helper returns only from the helper. This wrapper ends the
        // match too, so the checks below never read a message or result that was not filled in.
        ASSERT_NO_FATAL_FAILURE(test::OneMoveRelayed(a, b, mover, model, m, r));
        EXPECT_EQ(m.events, EventsText(r.eventos));
        EXPECT_EQ(m.result, reglas::Comprobar4Raya(model));
        EXPECT_EQ(a.board(), b.board());
        EXPECT_EQ(a.cards(), b.cards());
        ++moves;
        // Pull-outs free cells again, so a full board does not bound the length of a match; this
        // limit does.
        ASSERT_LT(moves, 400);
        // The hook runs after the move has been checked and counted, so its first call gets 1. It
        // runs after the last move as well.
        if (after) after(moves);
    }
    EXPECT_EQ(a.result(), b.result());
    // Comparing with the model catches the case where both devices agree on a wrong board.
    EXPECT_EQ(a.board(), model);
}

// Brings two fresh sessions into one room: a creates it and takes seat 1, b joins by code and
// takes seat 2. The code can be read only once a is waiting, so the first Pump must finish before
// Join.
void Meet(ServerRun& run, Session& a, Session& b, bool loco) {
    a.Create(loco);
    ASSERT_TRUE(Pump(a, b, [&] { return a.phase() == Session::Phase::Waiting; }));
    ASSERT_EQ(a.code().size(), 6u);
    b.Join(a.code());
    ASSERT_TRUE(Pump(a, b, [&] {
        return a.phase() == Session::Phase::Playing && b.phase() == Session::Phase::Playing;
    }));
    EXPECT_EQ(a.seat(), 1);
    EXPECT_EQ(b.seat(), 2);
    // Join is given only the code, so b can know the rule set only from what it was told over the
    // connection.
    EXPECT_EQ(b.loco(), loco);
    (void)run;
}

TEST_F(ServerRun, TwoDevicesPlayWholeMatchesOfBothRuleSets) {
    std::mt19937 rng(7);
    for (bool loco : {false, true}) {
        SCOPED_TRACE(loco ? "crazy" : "classic");
        auto a = Device(), b = Device();
        Meet(*this, *a, *b, loco);
        for (int match = 0; match < 3; ++match) {
            PlayMatch(*a, *b, rng);
            a->Replay();
            // The first request alone does not start a match: b must see it and ask as well.
            // Waiting here makes sure that a's request arrived first.
            ASSERT_TRUE(Pump(*a, *b, [&] { return b->friendState() == "replay"; }));
            b->Replay();
            // PlayMatch ends only when the result is no longer kSigueJugando, so its return to
            // that value on both devices shows that the new match has begun.
            ASSERT_TRUE(Pump(*a, *b, [&] {
                return a->result() == reglas::kSigueJugando && b->result() == reglas::kSigueJugando;
            }));
            EXPECT_EQ(a->board(), reglas::Estado{});
        }
        b->Leave();
        ASSERT_TRUE(Pump(*a, *b, [&] { return a->friendState() == "left"; }));
    }
}

TEST_F(ServerRun, ADeviceDroppedMidMatchComesBackAndFinishes) {
    std::mt19937 rng(11);
    auto a = Device(), b = Device();
    Meet(*this, *a, *b, true);
    bool sawAway = false;
    PlayMatch(*a, *b, rng, [&](int moves) {
        // The drop happens once, after the sixth move; every other call returns at once.
        if (moves != 6) return;
        // The cast holds because Device() builds each session on a BeastLink.
        static_cast<BeastLink&>(a->link()).Drop();
        ASSERT_TRUE(Pump(*a, *b, [&] { return b->friendState() == "away"; }));
        sawAway = true;
        EXPECT_GT(b->friendSeconds(), 50);
        // Play may go on only when a is back in the match and b has been told so; otherwise the
        // next turn could start on a connection still being restored.
        ASSERT_TRUE(Pump(*a, *b, [&] {
            return a->phase() == Session::Phase::Playing && b->friendState() == "here";
        }));
        EXPECT_EQ(a->board(), b->board());
    });
    // Also fails if the match ended before its sixth move, when the drop would never have been
    // tried.
    EXPECT_TRUE(sawAway);
    EXPECT_GE(a->reconnects(), 1);
}

// A raw WebSocket to the server, for what a device of ours would never send.
struct Raw {
    // Declared before the stream, which is built on it and must be destroyed first.
    boost::asio::io_context io;
    websocket::stream<tcp::socket> ws{io};
    explicit Raw(uint16_t port, const std::string& origin = {}) {
        ws.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), port});
        // The decorator edits the upgrade request, so it has to be set before the handshake sends
        // it. With an empty origin no Origin header goes out at all. A refused handshake throws
        // from this constructor.
        ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& r) {
            if (!origin.empty()) r.set(beast::http::field::origin, origin);
        }));
        ws.handshake("127.0.0.1:" + std::to_string(port), "/");
    }
    // What the server says before it closes: its messages and the close frame's reason.
    // A server that never answers fails the test after 5 s instead of hanging it.
    std::vector<std::string> UntilClosed() {
        std::vector<std::string> said;
        // At most twenty messages are read; a server that keeps talking yields a list with no
        // close entry, which matches no expected list.
        for (int i = 0; i < 20; ++i) {
            beast::flat_buffer in;
            beast::error_code ec;
            bool done = false;
            ws.async_read(in, [&](beast::error_code e, size_t) {
                ec = e;
                done = true;
            });
            // A context that has run out of work stays stopped, and without restart the next run
            // would return at once without reading.
            io.restart();
            io.run_for(std::chrono::seconds(5));
            if (!done) {
                // Closing the socket makes the pending read finish with an error, and the run
                // below lets its handler execute now. The handler writes to ec and done, which are
                // gone once this function returns.
                ws.next_layer().close();
                io.restart();
                io.run();
                said.push_back("no answer");
                return said;
            }
            // A failed read is taken as the end; a close frame with code 1008 is recorded as
            // "close 1008".
            if (ec) {
                said.push_back("close " + std::to_string(ws.reason().code));
                return said;
            }
            said.push_back(beast::buffers_to_string(in.data()));
        }
        return said;
    }
};

TEST_F(ServerRun, MalformedAndOversizedMessagesCloseThatConnectionAlone) {
    std::mt19937 rng(3);
    auto a = Device(), b = Device();
    Meet(*this, *a, *b, false);
    // Each case gives the text, whether it goes as a binary frame, and all that the server should
    // say. The "moved" message is of a known kind but not one a device may send, unlike "fly"; the
    // ping is refused for being binary. The last text is one byte over kMaxBytes and gets the
    // close code alone, with no message before it.
    const struct {
        std::string text;
        bool binary;
        std::vector<std::string> said;
    } cases[] = {
        {"{bad", false, {R"({"v":1,"t":"closed","reason":"bad key"})", "close 1008"}},
        {R"({"v":1,"t":"fly"})",
         false,
         {R"({"v":1,"t":"closed","reason":"unknown kind"})", "close 1008"}},
        {R"({"v":1,"t":"moved","by":1,"kind":0,"col":0,"events":"","board":"","cards":"","turn":1,"result":-1})",
         false,
         {R"({"v":1,"t":"closed","reason":"unexpected kind"})", "close 1008"}},
        {R"({"v":1,"t":"ping"})",
         true,
         {R"({"v":1,"t":"closed","reason":"binary message"})", "close 1008"}},
        {std::string(kMaxBytes + 1, ' '), false, {"close 1009"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // Each case needs a new connection, since the server closes the one before.
        Raw raw(server->Port());
        raw.ws.binary(c.binary);
        raw.ws.write(boost::asio::buffer(c.text));
        EXPECT_EQ(raw.UntilClosed(), c.said);
    }
    PlayMatch(*a, *b, rng);  // the room beside them plays on
    EXPECT_NE(a->result(), reglas::kSigueJugando);
}

TEST_F(ServerRun, TooManyMessagesAtOnceCloseTheConnection) {
    Raw raw(server->Port());
    // The count comes from the default options, which SetUp leaves in place for this test: five
    // messages more than the burst. The pings that are accepted add nothing to the expected list.
    for (int i = 0; i < int(ServerOptions{}.burst) + 5; ++i)
        raw.ws.write(boost::asio::buffer(std::string(R"({"v":1,"t":"ping"})")));
    EXPECT_EQ(raw.UntilClosed(),
              (std::vector<std::string>{R"({"v":1,"t":"closed","reason":"too many messages"})",
                                        "close 1008"}));
}

TEST_F(ServerRun, AQuietConnectionIsClosed) {
    // After the handshake nothing is sent, so the idle limit of one second set in SetUp is what
    // ends it.
    Raw raw(server->Port());
    EXPECT_EQ(raw.UntilClosed(),
              (std::vector<std::string>{R"({"v":1,"t":"closed","reason":"idle"})", "close 1008"}));
}

TEST_F(ServerRun, AnotherSitesPageCannotOpenAConnection) {
    EXPECT_THROW(Raw(server->Port(), "http://elsewhere.example"), beast::system_error);
    // The server's own origin includes the port, just as the Host value that Raw sends does.
    const std::string self = "http://127.0.0.1:" + std::to_string(server->Port());
    EXPECT_NO_THROW(Raw(server->Port(), self));
}

TEST_F(ServerRun, PageFilesStayInsideTheirFolder) {
    // The file outside really exists, so refusing the link to it cannot be explained by a missing
    // target.
    vx::test::ScratchFolder outside{"online-outside"};
    std::ofstream(outside.path() / "secret.txt") << "secret";
    std::filesystem::create_directory(page.path() / "sub");
    std::ofstream(page.path() / "sub" / "app.js") << "js";
    std::filesystem::create_symlink(outside.path() / "secret.txt", page.path() / "link.txt");
    std::ofstream(page.path() / ".hidden") << "h";
    // A query is ignored when the file is looked up. A path with ".." is refused even when it
    // would lead back inside, as "/sub/../index.html" does, and so is a target without its leading
    // slash.
    const struct {
        std::string target;
        bool served;
    } cases[] = {
        {"/", true},
        {"/index.html", true},
        {"/index.html?room=AB23CD", true},
        {"/sub/app.js", true},
        {"/sub/", false},  // no index there
        {"/../" + outside.path().filename().string() + "/secret.txt", false},
        {"/sub/../index.html", false},
        {"/%2e%2e/secret.txt", false},
        {"/link.txt", false},
        {"/.hidden", false},
        {"//etc/passwd", false},
        {"index.html", false},
        {"/nothing.html", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageFile(page.path(), c.target).has_value(), c.served) << c.target;
    // With no page folder set, even a good target gives no file.
    EXPECT_FALSE(PageFile({}, "/index.html"));

    // The cases above call PageFile directly; this request checks that the running server serves a
    // page over plain HTTP on the port used for WebSockets.
    boost::asio::io_context io;
    beast::tcp_stream http(io);
    http.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server->Port()));
    beast::http::request<beast::http::empty_body> req(beast::http::verb::get, "/", 11);
    req.set(beast::http::field::host, "127.0.0.1");
    beast::http::write(http, req);
    beast::flat_buffer in;
    beast::http::response<beast::http::string_body> res;
    beast::http::read(http, in, res);
    EXPECT_EQ(res.result_int(), 200u);
    EXPECT_EQ(res.body(), "<p>vorlix</p>");
    EXPECT_EQ(res[beast::http::field::content_type], "text/html; charset=utf-8");
}

TEST(PageEncodings, AnAcceptEncodingHeaderTakesWhatItNamesUnlessWithQZero) {
    // Names are compared whole and without regard to case, so "brotli" does not stand for "br". A
    // star covers encodings not named, but an entry of its own wins: "*, br;q=0" refuses br. Any
    // weight above zero accepts, even 0.01.
    const struct {
        std::string_view header, encoding;
        bool taken;
    } cases[] = {
        {"gzip, deflate, br", "br", true},
        {"gzip, deflate, br", "gzip", true},
        {"gzip", "br", false},
        {"", "gzip", false},
        {"BR", "br", true},
        {" br ;q=0.5", "br", true},
        {"br;q=0, gzip", "br", false},
        {"br;q=0.000", "br", false},
        {"br;q=0.01", "br", true},
        {"*", "br", true},
        {"*;q=0, gzip", "br", false},
        {"*, br;q=0", "br", false},
        {"brotli", "br", false},
        {"gzip-ish", "gzip", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TakesEncoding(c.header, c.encoding), c.taken) << c.header << " / " << c.encoding;
}

TEST_F(ServerRun, APageFileGoesAsTheCompressedCopyTheBrowserTakes) {
    vx::test::ScratchFolder outside{"online-outside"};
    std::ofstream(page.path() / "index.wasm") << "wasm";
    std::ofstream(page.path() / "index.wasm.br") << "wasm in brotli";
    std::ofstream(page.path() / "index.wasm.gz") << "wasm in gzip";
    std::ofstream(page.path() / "index.js") << "js";
    std::ofstream(page.path() / "index.js.gz") << "js in gzip";
    std::ofstream(outside.path() / "x.br") << "not the page's";
    std::filesystem::create_symlink(outside.path() / "x.br", page.path() / "index.js.br");
    // When both copies are accepted, brotli wins although gzip is listed first. The type is that
    // of the file asked for, not of the copy. The index page has no copies, so it goes plain even
    // to a browser that takes br.
    const struct {
        std::string target, accepted, body, encoding, type;
    } cases[] = {
        {"/index.wasm", "gzip, deflate, br", "wasm in brotli", "br", "application/wasm"},
        {"/index.wasm", "gzip", "wasm in gzip", "gzip", "application/wasm"},
        {"/index.wasm", "", "wasm", "", "application/wasm"},
        {"/index.wasm", "br;q=0, gzip;q=0", "wasm", "", "application/wasm"},
        // A copy that lies outside the folder is no copy.
        {"/index.js", "br, gzip", "js in gzip", "gzip", "text/javascript"},
        {"/index.js", "br", "js", "", "text/javascript"},
        {"/?room=ABC234", "br", "<p>vorlix</p>", "", "text/html; charset=utf-8"},
    };
    // Makes one request on a new connection. Empty accepted or tag values leave their headers out,
    // so "" tests a browser that names no encodings.
    auto get = [this](const std::string& target, const std::string& accepted,
                      const std::string& tag = "") {
        boost::asio::io_context io;
        beast::tcp_stream http(io);
        http.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server->Port()));
        beast::http::request<beast::http::empty_body> req(beast::http::verb::get, target, 11);
        req.set(beast::http::field::host, "127.0.0.1");
        if (!accepted.empty()) req.set(beast::http::field::accept_encoding, accepted);
        if (!tag.empty()) req.set(beast::http::field::if_none_match, tag);
        beast::http::write(http, req);
        beast::flat_buffer in;
        beast::http::response<beast::http::string_body> res;
        beast::http::read(http, in, res);
        return res;
    };
    std::set<std::string> tags, bodies;
    for (const auto& c : cases) {
        bodies.insert(c.body);
        SCOPED_TRACE(c.target + " / " + c.accepted);
        const auto res = get(c.target, c.accepted);
        EXPECT_EQ(res.result_int(), 200u);
        EXPECT_EQ(res.body(), c.body);
        // A missing header reads as an empty string, so an empty expected encoding checks that the
        // plain file carries no Content-Encoding.
        EXPECT_EQ(res[beast::http::field::content_encoding], c.encoding);
        EXPECT_EQ(res[beast::http::field::content_type], c.type);
        // Expected on plain answers too: a cache must know that the same address can give another
        // body to another browser.
        EXPECT_EQ(res[beast::http::field::vary], "Accept-Encoding");
        EXPECT_EQ(res[beast::http::field::cache_control], "no-cache");
        const std::string tag(res[beast::http::field::etag]);
        // The length counts the two quotation marks, leaving sixteen characters between them.
        ASSERT_EQ(tag.size(), 18u) << tag;
        tags.insert(tag);
        // Asked again with its tag: unchanged, no body.
        const auto again = get(c.target, c.accepted, tag);
        EXPECT_EQ(again.result_int(), 304u);
        EXPECT_EQ(again.body(), "");
        // A tag that does not match brings the whole file, so the 304 above depends on the tag's
        // value and not merely on its presence.
        EXPECT_EQ(get(c.target, c.accepted, "\"0000000000000000\"").result_int(), 200u);
    }
    // Sets drop repeats: the plain wasm file is served in two cases, so seven cases give six
    // bodies and must give six tags. Fewer tags would let a browser keep the wrong copy; more
    // would mean that a tag changes while the body does not.
    EXPECT_EQ(tags.size(), bodies.size()) << "each copy has its own tag";
}

}  // namespace
}  // namespace vorlix::online
