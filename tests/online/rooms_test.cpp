/*
 * Drives the room logic directly, with no socket: each test hands messages, a connection number
 * and a time to a Rooms object and reads the replies it appends to a list. Random bytes come from
 * a counter and the clock is a plain number, so codes, deals and expiry can be repeated exactly.
 * Most tests start from a fixture whose room already has both seats taken, and some then write the
 * room's state directly to reach a position. The reply list is only appended to, so it has to be
 * cleared before the replies of one step can be counted.
 */
#include "online/rooms.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlix::online {
namespace {

using reglas::Jugada;
using reglas::Turno;

// Bytes counting up: a test's rooms get codes, tokens and seeds it can repeat.
RandomBytes Counting() {
    // The counter is shared, so copies of the returned function carry on one sequence instead of
    // each restarting at 0. Being one byte, it wraps from 255 to 0. Every call of Counting starts
    // a new sequence.
    auto n = std::make_shared<uint8_t>(0);
    return [n](uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) bytes[i] = (*n)++;
    };
}

Message Ask(Kind kind) {
    Message m;
    m.kind = kind;
    return m;
}

// The column is passed on unchecked, so a test can also send one that is off the board.
Message PlayOf(Jugada kind, int col) {
    Message m = Ask(Kind::Play);
    m.action = int(kind);
    m.col = col;
    return m;
}

// A room with its two seats taken: connection 1 is seat 1, connection 2 seat 2.
struct TwoSeats : ::testing::Test {
    Rooms rooms{Counting()};
    std::vector<Outgoing> out;
    Millis now = 1000;
    std::string code;
    Room* room = nullptr;

    void SetUp() override {
        // Starting from new Rooms and a new byte sequence lets a test call SetUp again midway. The
        // old room pointer is useless after this line, until Find sets it below.
        rooms = Rooms(Counting());
        out.clear();
        Message create = Ask(Kind::Create);
        create.loco = true;
        rooms.Receive(1, create, now, out);
        // The first reply to a Create carries the room's code; at() throws if there was no reply
        // at all.
        code = out.at(0).message.code;
        Message join = Ask(Kind::Join);
        join.code = code;
        rooms.Receive(2, join, now, out);
        room = rooms.Find(code);
        out.clear();
    }
    int Other(int seat) const { return seat == 1 ? 2 : 1; }
    // Deals the match again from the first seed whose card `index` is `kind`, and plays the
    // cards before it as normal pieces in columns 0, 1, ... (no line of four).
    void UpTo(int index, Turno kind) {
        // Tries seeds 1, 2, 3 and so on, dealing into the fixture's own room each time, so the
        // seed that fits stays in place with its turn and cards. The limit stops an endless
        // search, but a failed ASSERT only leaves this helper, not the test that called it.
        for (uint64_t seed = 1;; ++seed) {
            room->seed = seed;
            Rooms::Deal(*room);
            if (room->queue->Cartas()[size_t(index)].tipo == kind) break;
            ASSERT_LT(seed, 10000u);
        }
        // The sender is read from the room before each move, because an accepted move can pass the
        // turn.
        for (int i = 0; i < index; ++i)
            rooms.Receive(ConnectionId(room->turn), PlayOf(Jugada::Normal, i), now, out);
        out.clear();
    }
    // Gives the reason only when the sender's refusal is the single reply. A message to the friend
    // as well, or an accepted action, returns a text that matches no expected reason, so the
    // comparison fails readably.
    std::string RefusalOf(ConnectionId from, const Message& m) {
        out.clear();
        rooms.Receive(from, m, now, out);
        if (out.size() != 1 || out[0].to != from || out[0].message.kind != Kind::Refused)
            return "not refused alone";
        return out[0].message.reason;
    }
};

TEST_F(TwoSeats, CodesAreSixLettersWithoutLookAlikesAndTokensDifferPerSeat) {
    ASSERT_EQ(code.size(), kCodeLength);
    for (char c : code) EXPECT_NE(kCodeAlphabet.find(c), std::string::npos) << c;
    EXPECT_EQ(room->seats[0].token.size(), 32u);
    EXPECT_NE(room->seats[0].token, room->seats[1].token);
    EXPECT_EQ(room->seats[0].token.find(code), std::string::npos);
}

TEST_F(TwoSeats, BothSeatsGetTheSameDealtMatch) {
    Rooms fresh{Counting()};
    std::vector<Outgoing> sent;
    Message create = Ask(Kind::Create);
    fresh.Receive(7, create, now, sent);
    Message join = Ask(Kind::Join);
    join.code = sent[0].message.code;
    fresh.Receive(8, join, now, sent);
    std::vector<Message> states;
    // The replies to Create and Join hold other kinds too, so the two states are picked out by
    // kind.
    for (const Outgoing& o : sent)
        if (o.message.kind == Kind::State) states.push_back(o.message);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].seat, 1);
    EXPECT_EQ(states[1].seat, 2);
    EXPECT_EQ(states[0].cards, states[1].cards);
    EXPECT_EQ(states[0].turn, states[1].turn);
    // Dealing on a copy leaves the room under test as the server dealt it.
    Room copy = *fresh.Find(join.code);
    Rooms::Deal(copy);  // the seed alone gives the first player and the cards
    EXPECT_EQ(copy.turn, states[0].turn);
    EXPECT_EQ(CardsText(copy.queue->Cartas()), states[0].cards);
}

TEST_F(TwoSeats, ForgedActionsAreRefusedAndChangeNothing) {
    // A null setUp means the freshly dealt room will do. Some cases break two rules and so fix the
    // order of the checks: a pull-out from the still empty column 0 on a normal card must answer
    // wrong_kind, not not_your_piece.
    const struct {
        const char* name;
        std::function<void(TwoSeats&)> setUp;
        bool moverPlays;  // false: the seat whose turn it is not
        Message action;
        const char* reason;
    } cases[] = {
        {"wrong turn", nullptr, false, PlayOf(Jugada::Normal, 3), "not_your_turn"},
        {"column left of the board", nullptr, true, PlayOf(Jugada::Normal, -1), "bad_column"},
        {"column right of the board", nullptr, true, PlayOf(Jugada::Normal, 7), "bad_column"},
        {"full column",
         [](TwoSeats& t) {
             // Fills column 3 from the bottom with 1, 2, 1, 2 and so on, so it is full without
             // four in a line.
             for (int y = 0; y < reglas::kFilas; ++y) t.room->board(3, y) = 1 + y % 2;
         },
         true, PlayOf(Jugada::Normal, 3), "column_full"},
        {"a bomb on a normal card", nullptr, true, PlayOf(Jugada::Bomba, 3), "wrong_kind"},
        {"a pull-out on a normal card", nullptr, true, PlayOf(Jugada::Sacar, 0), "wrong_kind"},
        {"a normal piece on a bomb card", [](TwoSeats& t) { t.UpTo(5, Turno::bomba); }, true,
         PlayOf(Jugada::Normal, 3), "wrong_kind"},
        {"a hammer on a bomb card", [](TwoSeats& t) { t.UpTo(5, Turno::bomba); }, true,
         PlayOf(Jugada::Martillo, 3), "wrong_kind"},
        // After five moves in columns 0-4 the mover of card 5 owns the bottoms of 1 and 3 or
        // of 0, 2 and 4: the column beside an own one is the friend's.
        {"another's pull-out", [](TwoSeats& t) { t.UpTo(5, Turno::sacar); }, true,
         PlayOf(Jugada::Sacar, -2), "not_your_piece"},
        {"a pull-out of an empty column", [](TwoSeats& t) { t.UpTo(5, Turno::sacar); }, true,
         PlayOf(Jugada::Sacar, 6), "not_your_piece"},
        {"a match that is over", [](TwoSeats& t) { t.room->result = 1; }, true,
         PlayOf(Jugada::Normal, 3), "match_over"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new room, so what one case did to the board or result cannot reach the
        // next. It must come before the case's own preparation, which writes to that room.
        SetUp();
        if (c.setUp) c.setUp(*this);
        Message action = c.action;
        // -2 is a placeholder, since the friend's column is known only after the deal; -1 stays as
        // it is, as a real off-board column.
        if (action.col == -2)  // the friend's bottom piece
            for (int x = 0; x < reglas::kColumnas; ++x)
                if (room->board(x, 0) == Other(room->turn)) action.col = x;
        // Connections 1 and 2 hold seats 1 and 2, so a seat number serves as the connection
        // number.
        const ConnectionId who = ConnectionId(c.moverPlays ? room->turn : Other(room->turn));
        const Room before = *room;
        EXPECT_EQ(RefusalOf(who, action), c.reason);
        EXPECT_EQ(room->board, before.board);
        EXPECT_EQ(room->turn, before.turn);
        EXPECT_EQ(room->moves, before.moves);
        EXPECT_EQ(room->queue->Cartas(), before.queue->Cartas());
    }
}

TEST_F(TwoSeats, AValidActionIsRelayedToBothWithItsEvents) {
    UpTo(5, Turno::bomba);
    // Kept now, because the accepted move changes the room's turn.
    const int mover = room->turn;
    rooms.Receive(ConnectionId(mover), PlayOf(Jugada::Bomba, 1), now, out);
    ASSERT_EQ(out.size(), 2u);
    for (const Outgoing& o : out) {
        EXPECT_EQ(o.message.kind, Kind::Moved);
        EXPECT_EQ(o.message.by, mover);
        EXPECT_EQ(o.message.turn, Other(mover));
        EXPECT_EQ(o.message.board, BoardText(room->board));
    }
    // The bomb lands on [1, 1] and takes [1, 0] with its neighbours [0, 0] and [2, 0].
    EXPECT_EQ(out[0].message.events.substr(0, 3), "c11");
    EXPECT_NE(out[0].message.events.find("d10"), std::string::npos);
    EXPECT_EQ(room->board(1, 0), 0);
}

TEST_F(TwoSeats, RequestsOutOfPlaceAreRefused) {
    Message join = Ask(Kind::Join);
    join.code = code;
    // The room is full as well, so this also shows that the sender's own seat is checked before
    // the free places.
    EXPECT_EQ(RefusalOf(1, join), "in_room");    // one room at a time
    EXPECT_EQ(RefusalOf(3, join), "room_full");  // the second seat is taken
    join.code = "ZZZZZZ";
    EXPECT_EQ(RefusalOf(3, join), "no_room");
    Message resume = Ask(Kind::Resume);
    resume.code = code;
    // The right length with the wrong content; the next one is a true token short of its first
    // character.
    resume.token = std::string(32, '0');
    EXPECT_EQ(RefusalOf(3, resume), "bad_token");
    resume.token = room->seats[0].token.substr(1);
    EXPECT_EQ(RefusalOf(3, resume), "bad_token");
    EXPECT_EQ(RefusalOf(3, PlayOf(Jugada::Normal, 3)), "no_room");
    EXPECT_EQ(RefusalOf(1, Ask(Kind::Replay)), "match_going");
}

TEST_F(TwoSeats, ASeatAwayIsToldToTheFriendAndItsTokenAloneTakesItBack) {
    rooms.Gone(2, now, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, 1u);
    EXPECT_EQ(out[0].message.state, "away");
    EXPECT_EQ(out[0].message.seconds, 60);
    out.clear();
    // Ten seconds is well inside the 60 the friend was told.
    now += 10'000;
    Message resume = Ask(Kind::Resume);
    resume.code = code;
    resume.token = room->seats[1].token;
    // Connection 5 was never in this room: the token, not the connection number, decides which
    // seat it gets.
    rooms.Receive(5, resume, now, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].to, 5u);
    EXPECT_EQ(out[0].message.kind, Kind::State);
    EXPECT_EQ(out[0].message.seat, 2);
    EXPECT_EQ(out[1].to, 1u);
    EXPECT_EQ(out[1].message.state, "here");
    EXPECT_EQ(room->seats[1].connection, 5u);
}

TEST_F(TwoSeats, ARoomLivesAnHourWithoutAMove) {
    rooms.Receive(ConnectionId(room->turn), PlayOf(Jugada::Normal, 3), now, out);
    out.clear();
    // The move was made at 1000, so the room must still stand at 3600999 and be gone at 3601000.
    rooms.Tick(now + 60 * 60 * 1000 - 1, out);
    EXPECT_EQ(rooms.Count(), 1u);
    EXPECT_TRUE(out.empty());
    rooms.Tick(now + 60 * 60 * 1000, out);
    EXPECT_EQ(rooms.Count(), 0u);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].message.reason, "expired");
    EXPECT_TRUE(out[0].close);
}

TEST_F(TwoSeats, ReplayNeedsBothAndDealsANewMatch) {
    // The match is ended by hand and a piece left on the board, so the empty board at the end
    // proves a new deal.
    room->result = 2;
    room->board(0, 0) = 2;
    rooms.Receive(1, Ask(Kind::Replay), now, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, 2u);
    EXPECT_EQ(out[0].message.state, "replay");
    out.clear();
    rooms.Receive(2, Ask(Kind::Replay), now, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].message.kind, Kind::State);
    EXPECT_EQ(out[0].message.result, reglas::kSigueJugando);
    EXPECT_EQ(out[0].message.board, std::string(42, '0'));
}

TEST_F(TwoSeats, LeavingEndsTheRoomForBoth) {
    rooms.Receive(2, Ask(Kind::Leave), now, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, 1u);
    EXPECT_EQ(out[0].message.state, "left");
    EXPECT_EQ(rooms.Count(), 0u);
    Message create = Ask(Kind::Create);
    out.clear();
    // Connection 1 never left by itself; were it still tied to the ended room, this would be
    // refused with in_room.
    rooms.Receive(1, create, now, out);  // free for another room
    EXPECT_EQ(out.at(0).message.kind, Kind::Room);
}

TEST(RoomCount, ACreateBeyondTheLastRoomIsRefused) {
    Limits limits;
    limits.maxRooms = 2;
    Rooms rooms(Counting(), limits);
    std::vector<Outgoing> out;
    // Three different connections, since one may hold only one room. Each Create gets one reply,
    // so connection 3's is out[2].
    for (ConnectionId c = 1; c <= 3; ++c) rooms.Receive(c, Ask(Kind::Create), 0, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].message.kind, Kind::Room);
    EXPECT_EQ(out[2].message.kind, Kind::Refused);
    EXPECT_EQ(out[2].message.reason, "busy");
    EXPECT_EQ(rooms.Count(), 2u);
}

// The pairs differ in the last character, in the first, and in length only, so a comparison that
// looked at just part of the text or stopped at the shorter one would fail here.
TEST(Tokens, SameTokenComparesWholeTexts) {
    EXPECT_TRUE(SameToken("abcd", "abcd"));
    EXPECT_FALSE(SameToken("abcd", "abce"));
    EXPECT_FALSE(SameToken("abcd", "bbcd"));
    EXPECT_FALSE(SameToken("abcd", "abc"));
    EXPECT_FALSE(SameToken("", "a"));
}

}  // namespace
}  // namespace vorlix::online
