#pragma once
// What the tests that play through a real server share: bounded polls of two devices, and the
// piece a device's next card allows.
#include <chrono>
#include <thread>
#include <vector>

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
