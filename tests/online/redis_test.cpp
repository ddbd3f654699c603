// The server's rooms in Redis: the address it takes, a room as it is stored, and whole matches
// through two `vorlix serve --redis` processes sharing one redis-server on 127.0.0.1, which
// this test starts on a free port without persistence and stops at the end. Every wait is
// bounded.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <latch>
#include <random>
#include <set>
#include <thread>

#include "online/beast/beast.h"
#include "online/beast/beast_link.h"
#include "online/beast/redis_rooms.h"
#include "online/redis_store.h"
#include "online/session.h"
#include "support/dos_dispositivos.h"
#include "support/process.h"
#include "support/scratch_folder.h"

namespace vorlix::online {
namespace {

TEST(RedisUrl, TakesTheStrictFormOnly) {
    const struct {
        std::string url;
        bool ok;
        std::string host = "", user = "", password = "";
        int port = 0, db = 0;
    } cases[] = {
        {"redis://127.0.0.1:6379", true, "127.0.0.1", "", "", 6379, 0},
        {"redis://cache.example:7000/3", true, "cache.example", "", "", 7000, 3},
        {"redis://:s3cr%40t@localhost:1", true, "localhost", "", "s3cr@t", 1, 0},
        {"redis://game:pw@localhost:65535/0", true, "localhost", "game", "pw", 65535, 0},
        {"redis://localhost", false},  // no port
        {"redis://localhost:", false},
        {"redis://:6379", false},  // no host
        {"redis://localhost:0", false},
        {"redis://localhost:65536", false},
        {"redis://localhost:+80", false},
        {"redis://localhost:080", false},
        {"redis://localhost:6379/", false},  // a slash without a database
        {"redis://localhost:6379/x", false},
        {"redis://localhost:6379/10000", false},
        {"redis://localhost:6379/1/2", false},
        {"redis://pw@localhost:6379", false},    // a password without its ':'
        {"redis://:@localhost:6379", false},     // an empty one
        {"redis://:p%4@localhost:6379", false},  // a broken escape
        {"redis://:p%-1@localhost:6379", false},
        {"redis://:p%2@localhost:6379", false},
        {"redis://:%41%2f@localhost:6379", true, "localhost", "", "A/", 6379, 0},
        {"redis://:p w@localhost:6379", false},
        {"redis://local_host:6379", false},
        {"redis://[::1]:6379", false},
        {"rediss://localhost:6379", false},
        {"http://localhost:6379", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto got = ParseRedisUrl(c.url);
        ASSERT_EQ(std::holds_alternative<RedisAddress>(got), c.ok);
        if (const auto* a = std::get_if<RedisAddress>(&got)) {
            EXPECT_EQ(a->host, c.host);
            EXPECT_EQ(a->port, c.port);
            EXPECT_EQ(a->db, c.db);
            EXPECT_EQ(a->user, c.user);
            EXPECT_EQ(a->password, c.password);
        } else {
            EXPECT_EQ(std::get<std::string>(got).find("pw"), std::string::npos);
        }
    }
}

RandomBytes Seeded(uint32_t seed) {
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng](uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t((*rng)());
    };
}

// What each seat of a room would be told of it: the stored room must say the same.
std::string Seen(const Room& room) {
    return RoomText(room) + " " + CardsText(room.queue->Cartas());
}

TEST(RedisRoomText, AStoredRoomIsTheRoomAtEveryMoveOfCrazyMatches) {
    std::mt19937 pick(5);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Rooms rooms(Seeded(seed));
        std::vector<Outgoing> out;
        Message create;
        create.kind = Kind::Create;
        create.loco = true;
        rooms.Receive(1, create, 1000, out);
        Message join;
        join.kind = Kind::Join;
        join.code = out.at(0).message.code;
        rooms.Receive(2, join, 1000, out);
        const Room& room = *rooms.Find(join.code);
        for (int move = 0; move < 200 && room.result == reglas::kSigueJugando; ++move) {
            const auto back = RoomFromText(RoomText(room));
            ASSERT_TRUE(back) << RoomText(room);
            ASSERT_EQ(Seen(*back), Seen(room));
            // Any action the card allows in any column; refusals change nothing.
            Message play;
            play.kind = Kind::Play;
            play.col = int(pick() % reglas::kColumnas);
            const auto card = room.queue->Actual().tipo;
            play.action =
                int(card == reglas::Turno::bomba                 ? reglas::Jugada::Bomba
                    : card == reglas::Turno::martillo            ? reglas::Jugada::Martillo
                    : card == reglas::Turno::sacar && pick() % 2 ? reglas::Jugada::Sacar
                                                                 : reglas::Jugada::Normal);
            rooms.Receive(ConnectionId(room.turn), play, 2000 + move, out);
        }
        ASSERT_NE(room.result, reglas::kSigueJugando);
        const auto back = RoomFromText(RoomText(room));
        ASSERT_TRUE(back);
        EXPECT_EQ(Seen(*back), Seen(room));
    }
}

TEST(RedisRoomText, RefusesLinesItDoesNotWrite) {
    Rooms rooms(Seeded(9));
    std::vector<Outgoing> out;
    Message create;
    create.kind = Kind::Create;
    rooms.Receive(1, create, 1000, out);
    const std::string good = RoomText(*rooms.Find(out.at(0).message.code));
    ASSERT_TRUE(RoomFromText(good));
    const auto with = [&](size_t field, std::string value) {
        std::vector<std::string> f;
        std::string cur;
        for (char c : good + " ") {
            if (c == ' ') {
                f.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        f.at(field) = std::move(value);
        std::string line;
        for (const auto& s : f) line += (line.empty() ? "" : " ") + s;
        return line;
    };
    const std::string bad[] = {
        "",
        good + " ",
        with(0, "r2"),
        with(1, "ABCDE1"),  // not of the alphabet
        with(2, "2"),
        with(5, "3"),   // turn
        with(6, "-2"),  // result
        with(9, std::string(41, '0')),
        with(9, std::string(41, '0') + "7"),
        with(11, "xyz"),                               // the creator's token
        with(11, "-"),                                 // a taken seat without one
        with(15, "0123456789abcdef0123456789abcdef"),  // a token on a seat not taken
        with(12, "-1"),                                // a connection
    };
    for (const auto& line : bad) EXPECT_FALSE(RoomFromText(line)) << line;
}

// A program started in the background, its output in a file, killed at the end (or when the
// test program ends in any way).
struct Child {
    pid_t pid = -1;
    std::filesystem::path out;
    Child(const std::vector<std::string>& argv, std::filesystem::path output)
        : out(std::move(output)) {
        pid = ::fork();
        if (pid == 0) {
            // A test that crashes takes its servers with it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
    }
    void Kill(int signal = SIGKILL) {
        if (pid <= 0) return;
        ::kill(pid, signal);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~Child() { Kill(); }
    std::string Output() const { return vx::test::detail::ReadAll(out); }
};

uint16_t FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

bool HaveRedisServer() {
    return std::system("command -v redis-server >/dev/null 2>&1") == 0;
}

using test::kPolls;
using test::kStep;
using test::Pump;

// A connection that always opens the address the test points it at: the load balancer or
// the name in front of several servers, which sends a device elsewhere when one dies.
struct Steered : Link {
    BeastLink inner;
    const std::string* where;
    explicit Steered(const std::string* w) : where(w) {}
    void Open(const std::string&) override { inner.Open(*where); }
    void Send(std::string text) override { inner.Send(std::move(text)); }
    void Close() override { inner.Close(); }
    std::vector<LinkEvent> Take() override { return inner.Take(); }
};

struct TwoServers : ::testing::Test {
    vx::test::ScratchFolder folder{"online-redis"};
    std::unique_ptr<Child> redis, a, b;
    uint16_t redisPort = 0;
    std::string addressA, addressB;
    redisContext* store = nullptr;
    std::array<int, 2> sent{};  // plays of each seat

    // The test's own redis-server, as a server process's rooms reach it.
    RedisAddress TestRedis() const {
        RedisAddress address;
        address.host = "127.0.0.1";
        address.port = redisPort;
        return address;
    }

    void SetUp() override {
        if (!HaveRedisServer()) GTEST_SKIP() << "redis-server is not installed (tools/setup.sh)";
        redisPort = FreePort();
        redis = std::make_unique<Child>(
            std::vector<std::string>{"redis-server", "--port", std::to_string(redisPort), "--bind",
                                     "127.0.0.1", "--save", "", "--appendonly", "no"},
            folder.path() / "redis.log");
        for (int i = 0; i < 200 && !store; ++i) {
            store = redisConnect("127.0.0.1", redisPort);
            if (store && store->err) {
                redisFree(store);
                store = nullptr;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        }
        ASSERT_TRUE(store) << redis->Output();
        a = Serve("a", addressA);
        b = Serve("b", addressB);
    }
    void TearDown() override {
        if (store) redisFree(store);
    }
    std::unique_ptr<Child> Serve(const std::string& name, std::string& address) {
        const auto log = folder.path() / (name + ".log");
        auto child = std::make_unique<Child>(
            std::vector<std::string>{VORLIX_BINARY_DIR "/vorlix", "serve", "--port", "0", "--redis",
                                     "redis://127.0.0.1:" + std::to_string(redisPort)},
            log);
        const std::string said = "listening on port ";
        for (int i = 0; i < 400 && address.empty(); ++i) {
            const std::string out = child->Output();
            if (const size_t at = out.find(said);
                at != std::string::npos && out.find('\n', at) != std::string::npos)
                address =
                    "ws://127.0.0.1:" + std::to_string(std::stoi(out.substr(at + said.size())));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        EXPECT_FALSE(address.empty()) << child->Output();
        return child;
    }
    std::optional<Room> Stored(const std::string& code) {
        redisReply* r = static_cast<redisReply*>(
            redisCommand(store, "GET %s", RedisRooms::RoomKey(code).c_str()));
        std::optional<Room> room;
        if (r && r->type == REDIS_REPLY_STRING) room = RoomFromText(std::string(r->str, r->len));
        if (r) freeReplyObject(r);
        return room;
    }
};

// Plays one move of whichever device's turn it is: the card's piece in a free column.
// The move both were told is checked against the rules model and the stored room.
void PlayOne(TwoServers& run, Session& a, Session& b, std::mt19937& rng, reglas::Estado& model) {
    Session& mover = a.turn() == a.seat() ? a : b;
    const auto kind = test::PiezaDeCarta(mover);
    const std::vector<int> columns = test::ColumnasLibres(mover.board());
    // The servers keep their real limit of 10 messages a second after 20 at once: past its
    // first moves a device plays no faster than that (wall time, as the server counts it).
    if (++run.sent[mover.seat() - 1] > 15)
        std::this_thread::sleep_for(std::chrono::milliseconds(110));
    mover.Play(kind, columns[rng() % columns.size()]);
    Message m;
    reglas::Resultado r;
    ASSERT_NO_FATAL_FAILURE(test::OneMoveRelayed(a, b, mover, model, m, r));
    const auto stored = run.Stored(a.code());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->board, model);
    EXPECT_EQ(stored->result, reglas::Comprobar4Raya(model));
    EXPECT_EQ(CardsText(stored->queue->Cartas()), a.cards());
    EXPECT_EQ(stored->turn, a.turn());
}

TEST_F(TwoServers, ARoomMadeOnOneServerIsJoinedAndPlayedOnTheOther) {
    std::mt19937 rng(3);
    auto alice = std::make_unique<Session>(std::make_unique<BeastLink>(), addressA);
    auto bob = std::make_unique<Session>(std::make_unique<BeastLink>(), addressB);
    alice->Create(true);
    ASSERT_TRUE(Pump(*alice, *bob, [&] { return alice->phase() == Session::Phase::Waiting; }));
    bob->Join(alice->code());
    ASSERT_TRUE(Pump(*alice, *bob, [&] {
        return alice->phase() == Session::Phase::Playing && bob->phase() == Session::Phase::Playing;
    }));
    EXPECT_EQ(bob->seat(), 2);
    EXPECT_TRUE(bob->loco());
    reglas::Estado model;
    for (int i = 0; i < 400 && alice->result() == reglas::kSigueJugando; ++i)
        ASSERT_NO_FATAL_FAILURE(PlayOne(*this, *alice, *bob, rng, model));
    EXPECT_NE(alice->result(), reglas::kSigueJugando);
    EXPECT_EQ(alice->result(), bob->result());
    // The friend's leaving reaches the other server, and the room is gone from Redis.
    bob->Leave();
    ASSERT_TRUE(Pump(*alice, *bob, [&] { return alice->friendState() == "left"; }));
    EXPECT_FALSE(Stored(alice->code()));
}

TEST_F(TwoServers, AMatchGoesOnWhenItsServerIsKilled) {
    std::mt19937 rng(8);
    std::string where = addressA;
    Session alice(std::make_unique<Steered>(&where), "ws://steered");
    Session bob(std::make_unique<Steered>(&where), "ws://steered");
    alice.Create(false);
    ASSERT_TRUE(Pump(alice, bob, [&] { return alice.phase() == Session::Phase::Waiting; }));
    bob.Join(alice.code());
    ASSERT_TRUE(Pump(alice, bob, [&] {
        return alice.phase() == Session::Phase::Playing && bob.phase() == Session::Phase::Playing;
    }));
    reglas::Estado model;
    for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(PlayOne(*this, alice, bob, rng, model));
    a->Kill();  // no goodbye: its machine is gone
    where = addressB;
    ASSERT_TRUE(Pump(alice, bob,
                     [&] {
                         return alice.reconnects() >= 1 && bob.reconnects() >= 1 &&
                                alice.phase() == Session::Phase::Playing &&
                                bob.phase() == Session::Phase::Playing;
                     }))
        << "phases " << int(alice.phase()) << int(bob.phase()) << " " << alice.ended() << "|"
        << bob.ended();
    EXPECT_EQ(alice.board(), model);
    EXPECT_EQ(bob.board(), model);
    for (int i = 0; i < 400 && alice.result() == reglas::kSigueJugando; ++i)
        ASSERT_NO_FATAL_FAILURE(PlayOne(*this, alice, bob, rng, model));
    EXPECT_EQ(alice.result(), reglas::Comprobar4Raya(model));
    EXPECT_EQ(bob.result(), alice.result());
}

// Friends given the same code at once, half through each server: one takes the seat. Without
// the check-and-apply of one room at a time, two would both see it free and both be told
// they hold it.
TEST_F(TwoServers, OneOfManyJoiningAtOnceThroughBothServersGetsTheSeat) {
    namespace websocket = boost::beast::websocket;
    using tcp = boost::asio::ip::tcp;
    const auto port = [](const std::string& address) {
        return uint16_t(std::stoi(address.substr(address.rfind(':') + 1)));
    };
    constexpr int kRounds = 20, kFriends = 8;
    for (int round = 0; round < kRounds; ++round) {
        auto creator = std::make_unique<Session>(std::make_unique<BeastLink>(), addressA);
        auto idle = std::make_unique<Session>(std::make_unique<BeastLink>(), addressA);
        creator->Create(false);
        ASSERT_TRUE(
            Pump(*creator, *idle, [&] { return creator->phase() == Session::Phase::Waiting; }));
        const std::string join = R"({"v":1,"t":"join","code":")" + creator->code() + R"("})";
        std::latch ready(kFriends);
        std::vector<std::string> replies(kFriends);
        std::vector<std::thread> friends;
        for (int f = 0; f < kFriends; ++f)
            friends.emplace_back([&, f] {
                boost::asio::io_context io;
                websocket::stream<tcp::socket> ws(io);
                const uint16_t to = port(f % 2 ? addressB : addressA);
                try {
                    ws.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), to});
                    const timeval limit{5, 0};  // a server that never answers fails, not hangs
                    ::setsockopt(ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit,
                                 sizeof limit);
                    ws.handshake("127.0.0.1:" + std::to_string(to), "/");
                    ready.arrive_and_wait();
                    ws.write(boost::asio::buffer(join));
                    boost::beast::flat_buffer in;
                    ws.read(in);
                    replies[size_t(f)] = boost::beast::buffers_to_string(in.data());
                } catch (const std::exception& e) {
                    replies[size_t(f)] = e.what();
                }
            });
        for (auto& t : friends) t.join();
        int seated = 0;
        for (const std::string& r : replies) {
            if (r.find(R"("t":"room")") != std::string::npos) {
                ++seated;
            } else {
                EXPECT_EQ(r, R"({"v":1,"t":"refused","reason":"room_full"})");
            }
        }
        ASSERT_EQ(seated, 1) << "round " << round;
        const auto stored = Stored(creator->code());
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->started);
        EXPECT_TRUE(stored->seats[1].taken);
    }
}

// A room an hour without a move ends for its players, and its key goes from Redis a little
// later even when no server is left to say so.
TEST_F(TwoServers, ARoomWithoutAMoveForItsLifeEnds) {
    const RedisAddress address = TestRedis();
    constexpr Millis kLife = 60'000, kStart = 1'000'000;
    RedisRooms rooms(address, Limits{kLife, 1000});
    std::string error;
    ASSERT_TRUE(rooms.Start([](Outgoing) {}, error)) << error;
    const ConnectionId creator = (uint64_t(rooms.ServerId()) << 32) + 1;
    std::vector<Outgoing> out;
    Message create;
    create.kind = Kind::Create;
    rooms.Receive(creator, create, kStart, out);
    ASSERT_EQ(out.size(), 1u);
    const std::string code = out[0].message.code, key = RedisRooms::RoomKey(code);
    redisReply* ttl = static_cast<redisReply*>(redisCommand(store, "PTTL %s", key.c_str()));
    ASSERT_EQ(ttl->type, REDIS_REPLY_INTEGER);
    EXPECT_GT(ttl->integer, kLife);
    EXPECT_LE(ttl->integer, kLife + 10'000);
    freeReplyObject(ttl);
    out.clear();
    rooms.Tick(kStart + kLife - 1000, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(Stored(code));
    rooms.Tick(kStart + kLife + 1000, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, creator);
    EXPECT_EQ(Write(out[0].message), R"({"v":1,"t":"closed","reason":"expired"})");
    EXPECT_TRUE(out[0].close);
    EXPECT_FALSE(Stored(code));
    rooms.Stop();
}

// A seat whose server died without a word (its alive key expired) is away: its friend, on
// another server, is told and may leave.
TEST_F(TwoServers, AFriendWhoseServerDiedIsAway) {
    const RedisAddress address = TestRedis();
    const Limits limits{60'000, 30'000};
    RedisRooms mine(address, limits), theirs(address, limits);
    std::string error;
    ASSERT_TRUE(mine.Start([](Outgoing) {}, error)) << error;
    ASSERT_TRUE(theirs.Start([](Outgoing) {}, error)) << error;
    const ConnectionId me = (uint64_t(mine.ServerId()) << 32) + 1;
    const ConnectionId friendId = (uint64_t(theirs.ServerId()) << 32) + 1;
    constexpr Millis kStart = 5'000'000;
    std::vector<Outgoing> out;
    Message ask;
    ask.kind = Kind::Create;
    mine.Receive(me, ask, kStart, out);
    ask.kind = Kind::Join;
    ask.code = out.at(0).message.code;
    theirs.Receive(friendId, ask, kStart, out);
    out.clear();
    mine.Tick(kStart + 3000, out);
    EXPECT_TRUE(out.empty());  // both servers alive
    theirs.Stop();
    const std::string alive = RedisRooms::AliveKey(theirs.ServerId());
    freeReplyObject(redisCommand(store, "DEL %s", alive.c_str()));  // as its expiry would
    mine.Tick(kStart + 6000, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, me);
    EXPECT_EQ(Write(out[0].message), R"({"v":1,"t":"friend","state":"away","seconds":30})");
    const auto stored = Stored(ask.code);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->seats[1].connection, 0u);
    EXPECT_EQ(stored->seats[1].awaySince, kStart + 6000);
    out.clear();
    mine.Tick(kStart + 9000, out);
    EXPECT_TRUE(out.empty());  // told once
    mine.Stop();
}

// A process's look at its rooms reaches every one of them however many there are, and learns
// once that another process is gone for all the rooms it had seats in.
TEST_F(TwoServers, TheLookAtTheRoomsReachesThousandsOfThem) {
    constexpr int kRooms = 1100;  // more than one batch of the look
    constexpr Millis kLife = 60'000, kStart = 7'000'000;
    const Limits limits{kLife, 30'000};
    RedisRooms mine(TestRedis(), limits), theirs(TestRedis(), limits);
    std::string error;
    ASSERT_TRUE(mine.Start([](Outgoing) {}, error)) << error;
    ASSERT_TRUE(theirs.Start([](Outgoing) {}, error)) << error;
    std::set<ConnectionId> joined;
    for (int i = 1; i <= kRooms; ++i) {
        const ConnectionId me = (uint64_t(mine.ServerId()) << 32) + uint64_t(i);
        std::vector<Outgoing> out;
        Message ask;
        ask.kind = Kind::Create;
        mine.Receive(me, ask, kStart, out);
        ASSERT_EQ(out.size(), 1u);
        if (i % 2) continue;
        ask.kind = Kind::Join;
        ask.code = out[0].message.code;
        theirs.Receive((uint64_t(theirs.ServerId()) << 32) + uint64_t(i), ask, kStart, out);
        joined.insert(me);
    }
    theirs.Stop();
    const std::string alive = RedisRooms::AliveKey(theirs.ServerId());
    freeReplyObject(redisCommand(store, "DEL %s", alive.c_str()));
    std::vector<Outgoing> out;
    mine.Tick(kStart + 3000, out);
    std::set<ConnectionId> told;
    for (const Outgoing& o : out) {
        EXPECT_EQ(Write(o.message), R"({"v":1,"t":"friend","state":"away","seconds":30})");
        told.insert(o.to);
    }
    EXPECT_EQ(out.size(), joined.size());
    EXPECT_EQ(told, joined);
    out.clear();
    mine.Tick(kStart + kLife + 1000, out);
    EXPECT_EQ(out.size(), size_t(kRooms));
    for (const Outgoing& o : out)
        EXPECT_EQ(Write(o.message), R"({"v":1,"t":"closed","reason":"expired"})");
    redisReply* keys = static_cast<redisReply*>(redisCommand(store, "KEYS vorlix:room:*"));
    ASSERT_EQ(keys->type, REDIS_REPLY_ARRAY);
    EXPECT_EQ(keys->elements, 0u);
    freeReplyObject(keys);
    mine.Stop();
}

// One room per connection, as in memory: a second create is refused while the first room has
// the connection, and taken once that room has ended.
TEST_F(TwoServers, AConnectionHoldsOneRoomAtATime) {
    RedisRooms rooms(TestRedis(), Limits{});
    std::string error;
    ASSERT_TRUE(rooms.Start([](Outgoing) {}, error)) << error;
    const ConnectionId me = (uint64_t(rooms.ServerId()) << 32) + 1;
    const auto say = [&](Kind kind) {
        std::vector<Outgoing> out;
        Message m;
        m.kind = kind;
        rooms.Receive(me, m, 1000, out);
        return out.empty() ? std::string() : Write(out[0].message);
    };
    EXPECT_NE(say(Kind::Create).find(R"("t":"room")"), std::string::npos);
    EXPECT_EQ(say(Kind::Create), R"({"v":1,"t":"refused","reason":"in_room"})");
    EXPECT_EQ(say(Kind::Leave), "");  // nobody else to tell
    EXPECT_NE(say(Kind::Create).find(R"("t":"room")"), std::string::npos);
    rooms.Stop();
}

// A stored line this build cannot read (another version's, or damaged) is neither played on
// nor deleted.
TEST_F(TwoServers, ARoomLineItCannotReadIsLeftAsItIs) {
    RedisRooms rooms(TestRedis(), Limits{});
    std::string error;
    ASSERT_TRUE(rooms.Start([](Outgoing) {}, error)) << error;
    const std::string key = RedisRooms::RoomKey("ABCDEF");
    freeReplyObject(redisCommand(store, "SET %s %s", key.c_str(), "r9-future-room"));
    std::vector<Outgoing> out;
    Message join;
    join.kind = Kind::Join;
    join.code = "ABCDEF";
    rooms.Receive((uint64_t(rooms.ServerId()) << 32) + 1, join, 1000, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Write(out[0].message), R"({"v":1,"t":"refused","reason":"busy"})");
    redisReply* r = static_cast<redisReply*>(redisCommand(store, "GET %s", key.c_str()));
    ASSERT_EQ(r->type, REDIS_REPLY_STRING);
    EXPECT_EQ(std::string(r->str, r->len), "r9-future-room");
    freeReplyObject(r);
    rooms.Stop();
}

// The bound on rooms holds over every process on one Redis, as one process holds its own: a
// room that ended, or whose time is over without a process to end it, leaves the count, and a
// room counts from its last move.
TEST_F(TwoServers, TheRoomsOfAllServersTogetherAreBounded) {
    constexpr Millis kLife = 60'000, kStart = 2'000'000, kKeyLife = kLife + 10'000;
    const Limits limits{kLife, 1000, 2};
    RedisRooms one(TestRedis(), limits), two(TestRedis(), limits);
    std::string error;
    ASSERT_TRUE(one.Start([](Outgoing) {}, error)) << error;
    ASSERT_TRUE(two.Start([](Outgoing) {}, error)) << error;
    uint64_t next = 1;
    const auto ask = [&](RedisRooms& rooms, Kind kind, Millis now, ConnectionId from = 0,
                         std::string code = "") {
        Message m;
        m.kind = kind;
        m.code = std::move(code);
        if (!from) from = (uint64_t(rooms.ServerId()) << 32) + next++;
        std::vector<Outgoing> out;
        rooms.Receive(from, m, now, out);
        return out.empty() ? Message{} : out[0].message;
    };
    const auto count = [&] {
        redisReply* r = static_cast<redisReply*>(
            redisCommand(store, "ZCARD %s", RedisRooms::LiveKey().c_str()));
        const long long n = r && r->type == REDIS_REPLY_INTEGER ? r->integer : -1;
        if (r) freeReplyObject(r);
        return n;
    };
    const ConnectionId aCreator = (uint64_t(one.ServerId()) << 32) + 1000;
    const Message a = ask(one, Kind::Create, kStart, aCreator);
    ASSERT_EQ(a.kind, Kind::Room);
    ASSERT_EQ(ask(two, Kind::Create, kStart).kind, Kind::Room);
    for (RedisRooms* rooms : {&one, &two}) {
        const Message full = ask(*rooms, Kind::Create, kStart + 1);
        EXPECT_EQ(full.kind, Kind::Refused);
        EXPECT_EQ(full.reason, "busy");
    }
    EXPECT_EQ(count(), 2);
    // The friend joins room a half a minute later: it lives from then on.
    ASSERT_EQ(ask(two, Kind::Join, kStart + 30'000, 0, a.code).kind, Kind::Room);
    // The other room's time is over; no process ended it, and its place is free.
    const Millis later = kStart + kKeyLife + 1;
    ASSERT_EQ(ask(two, Kind::Create, later).kind, Kind::Room);
    EXPECT_EQ(ask(one, Kind::Create, later).reason, "busy") << "room a counts from its join";
    EXPECT_EQ(count(), 2);
    // Room a ends when its creator leaves, and its place is free at once.
    ask(one, Kind::Leave, later, aCreator);
    EXPECT_FALSE(Stored(a.code));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(ask(one, Kind::Create, later).kind, Kind::Room);
    EXPECT_EQ(ask(two, Kind::Create, later).reason, "busy");
    one.Stop();
    two.Stop();
}

// Processes creating at the same moment never pass the bound together.
TEST_F(TwoServers, ServersCreatingAtOnceStopAtTheBound) {
    constexpr int kServers = 4, kEach = 6;
    constexpr size_t kBound = 10;
    std::vector<std::unique_ptr<RedisRooms>> servers;
    std::string error;
    for (int i = 0; i < kServers; ++i) {
        servers.push_back(std::make_unique<RedisRooms>(TestRedis(), Limits{60'000, 1000, kBound}));
        ASSERT_TRUE(servers.back()->Start([](Outgoing) {}, error)) << error;
    }
    std::latch ready(kServers);
    std::atomic<int> made{0}, busy{0};
    std::vector<std::thread> threads;
    for (auto& rooms : servers)
        threads.emplace_back([&, r = rooms.get()] {
            ready.arrive_and_wait();
            for (int i = 1; i <= kEach; ++i) {
                Message create;
                create.kind = Kind::Create;
                std::vector<Outgoing> out;
                r->Receive((uint64_t(r->ServerId()) << 32) + uint64_t(i), create, 1000, out);
                if (!out.empty() && out[0].message.kind == Kind::Room) ++made;
                if (!out.empty() && out[0].message.reason == "busy") ++busy;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(made.load(), int(kBound));
    EXPECT_EQ(busy.load(), kServers * kEach - int(kBound));
    redisReply* keys = static_cast<redisReply*>(redisCommand(store, "KEYS vorlix:room:*"));
    ASSERT_EQ(keys->type, REDIS_REPLY_ARRAY);
    EXPECT_EQ(keys->elements, kBound);
    freeReplyObject(keys);
    for (auto& rooms : servers) rooms->Stop();
}

// The address may hold a password: no message of the server repeats it.
TEST_F(TwoServers, TheRedisPasswordIsNeverShown) {
    const std::string secret = "hunter2secret";
    const std::string port = std::to_string(FreePort());  // nothing listens there
    const struct {
        std::string url;
        int status;
        std::string says;
    } cases[] = {
        {"redis://:" + secret + "@127.0.0.1:" + port, 1, "cannot reach Redis"},
        {"redis://me:" + secret + "@127.0.0.1:" + std::to_string(redisPort), 1,
         "Redis refused the login"},
        {"redis://:" + secret + "@127.0.0.1", 2, "needs a host and a port"},
        {"redis://:" + secret + " @127.0.0.1:1", 2, "not well formed"},
    };
    for (const auto& c : cases) {
        const vx::test::ProcessResult r =
            vx::test::RunProgram(VORLIX_BINARY_DIR "/vorlix",
                                 {"serve", "--port", "0", "--redis", c.url}, {}, folder.path());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ((r.out + r.err).find(secret), std::string::npos) << r.out << r.err;
    }
}

}  // namespace
}  // namespace vorlix::online
