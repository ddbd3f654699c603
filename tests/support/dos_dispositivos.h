#pragma once
// What the tests that play through a real server share: bounded polls of two devices, and the
// piece a device's next card allows.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "online/protocol.h"
#include "online/session.h"
#include "rules/reglas.h"

namespace vorlix::online::test {

inline constexpr int kPolls = 4000;  // of 2 ms and a step of game time each: 8 s or more at most
inline constexpr double kStep = 0.05;

// Steps both devices until `done`, or gives false after kPolls rounds.
template <typename Done>
bool Pump(Session& a, Session& b, Done done) {
    for (int i = 0; i < kPolls; ++i) {
        a.Step(kStep);
        b.Step(kStep);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Steps both devices until each was told of the move `mover` just played; that move, the same
// on both, must be one the rules model allows on `model`, which it then advances, and its board
// must be the model's. The move goes to `relayed`. Fatal failures end the caller's test only
// through ASSERT_NO_FATAL_FAILURE.
inline void OneMoveRelayed(Session& a, Session& b, const Session& mover, reglas::Estado& model,
                           Message& relayed, reglas::Resultado& applied) {
    std::vector<Message> seenA, seenB;
    ASSERT_TRUE(Pump(a, b,
                     [&] {
                         for (Message& m : a.TakeMoves()) seenA.push_back(m);
                         for (Message& m : b.TakeMoves()) seenB.push_back(m);
                         return !seenA.empty() && !seenB.empty();
                     }))
        << "no move relayed: " << mover.refusal() << " phases " << int(a.phase()) << int(b.phase())
        << " ended " << a.ended() << "|" << b.ended() << " moves " << seenA.size() << seenB.size()
        << " cards " << mover.cards() << " board " << BoardText(mover.board());
    ASSERT_EQ(seenA.size(), 1u);
    ASSERT_EQ(Write(seenA[0]), Write(seenB[0]));
    relayed = seenA[0];
    applied = reglas::Aplicar(model, {reglas::Jugada(relayed.action), relayed.col, relayed.by});
    ASSERT_TRUE(applied.valida);
    model = applied.estado;
    EXPECT_EQ(relayed.board, BoardText(model));
}

// The piece of the device's next card ('1' bomb, '2' hammer, anything else a normal piece; a
// pull-out card also allows a normal drop).
inline reglas::Jugada PiezaDeCarta(const Session& s) {
    const char card = s.cards().empty() ? '0' : s.cards()[0];
    return card == '1'   ? reglas::Jugada::Bomba
           : card == '2' ? reglas::Jugada::Martillo
                         : reglas::Jugada::Normal;
}

// The columns a piece can still drop into.
inline std::vector<int> ColumnasLibres(const reglas::Estado& b) {
    std::vector<int> columns;
    for (int x = 0; x < reglas::kColumnas; ++x)
        if (b.FilaLibre(x) >= 0) columns.push_back(x);
    return columns;
}

}  // namespace vorlix::online::test
