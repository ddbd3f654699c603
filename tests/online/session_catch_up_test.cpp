// A session that comes back after its connection dropped finds the actions it missed from the
// board it had and the board the server sends back, so the screen can still play them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "online/session.h"

namespace vorlix::online {
namespace {

struct ScriptLink : Link {
    std::vector<LinkEvent> pending;
    void Open(const std::string&) override { pending.push_back({LinkEvent::Type::Opened, ""}); }
    void Send(std::string) override {}
    void Close() override {}
    std::vector<LinkEvent> Take() override { return std::exchange(pending, {}); }
};

Message State(const reglas::Estado& board, const std::string& cards, int turn, int moves) {
    Message m;
    m.kind = Kind::State;
    m.seat = 1;
    m.board = BoardText(board);
    m.cards = cards;
    m.turn = turn;
    m.moves = moves;
    return m;
}

reglas::Estado Play(reglas::Estado b, reglas::Jugada kind, int col, int by) {
    const reglas::Resultado r = reglas::Aplicar(b, {kind, col, by});
    EXPECT_TRUE(r.valida);
    return r.estado;
}

TEST(SessionCatchUp, ActionsMissedWhileAwayAreFoundAgainInOrder) {
    using J = reglas::Jugada;
    reglas::Estado start;
    start = Play(start, J::Normal, 0, 1);
    start = Play(start, J::Normal, 5, 2);
    struct Missed {
        J kind;
        int col, by;
    };
    struct Case {
        const char* name;
        std::string cards;  // before the drop; player 1 to move
        std::vector<Missed> missed;
    };
    const Case cases[] = {
        {"the friend's drop", "0000000000", {{J::Normal, 3, 1}}},
        {"a pull-out", "3000000000", {{J::Sacar, 0, 1}}},
        {"a bomb, then the friend's drop", "1000000000", {{J::Bomba, 5, 1}, {J::Normal, 6, 2}}},
        {"nothing", "0000000000", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<ScriptLink>();
        ScriptLink& link = *owned;
        Session s(std::move(owned), "ws://127.0.0.1:1");
        s.Create(false);
        Message room;
        room.kind = Kind::Room;
        room.code = "AB23CD";
        room.token = std::string(32, 'a');
        room.seat = 1;
        link.pending.push_back({LinkEvent::Type::Text, Write(room)});
        link.pending.push_back({LinkEvent::Type::Text, Write(State(start, c.cards, 1, 2))});
        s.Step(0.1);
        ASSERT_EQ(s.phase(), Session::Phase::Playing);
        link.pending = {{LinkEvent::Type::Closed, "connection lost"}};
        s.Step(0.1);
        ASSERT_EQ(s.phase(), Session::Phase::Dropped);
        reglas::Estado after = start;
        for (const Missed& m : c.missed) after = Play(after, m.kind, m.col, m.by);
        const int turn = c.missed.size() % 2 ? 2 : 1;
        s.Step(1.0);  // the connection opens again and the seat is resumed
        link.pending.push_back({LinkEvent::Type::Text,
                                Write(State(after, "0000000000", turn, 2 + int(c.missed.size())))});
        s.Step(0.1);
        const std::vector<Message> moves = s.TakeMoves();
        ASSERT_EQ(moves.size(), c.missed.size());
        // A bomb beside a lone piece leaves the board a bomb on it would: either is the action
        // then, as long as playing them gives the board the server holds.
        reglas::Estado replayed = start;
        for (size_t i = 0; i < moves.size(); ++i) {
            EXPECT_EQ(moves[i].by, c.missed[i].by) << i;
            EXPECT_EQ(moves[i].action, int(c.missed[i].kind)) << i;
            if (c.missed[i].kind != J::Bomba) {
                EXPECT_EQ(moves[i].col, c.missed[i].col) << i;
            }
            replayed = Play(replayed, J(moves[i].action), moves[i].col, moves[i].by);
        }
        EXPECT_EQ(replayed, after);
        if (!moves.empty()) {
            EXPECT_EQ(moves.back().board, BoardText(after));
        }
        EXPECT_EQ(s.board(), after);
    }
}

}  // namespace
}  // namespace vorlix
