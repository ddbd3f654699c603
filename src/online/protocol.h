#pragma once
// The messages between a player's device and the server: one small JSON object per WebSocket
// text message, never nested, at most kMaxBytes long, with the protocol's version and the
// message's kind first:
//
//   {"v":1,"t":"play","kind":0,"col":3}
//
// Every kind has a fixed set of fields (kFields); a message with a field more or a field less,
// another version, a value of the wrong type or out of its range is refused whole by Read with
// one short reason, and the server closes that connection with it. docs/online.md lists them.
//
// The board travels as 42 digits, column by column from the bottom (cell [x, y] is character
// x * 6 + y, as in rules/reglas.h); the queue as ten digits, the kinds of its cards in order
// (card 0 is the current turn; the cards alternate between the players from `turn`); the
// events of a move as groups of three characters, a letter for what happened (c lands,
// d destroyed, r smashed, s pulled out, b falls) and the cell's x and y.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/reglas.h"

namespace vorlix::online {

inline constexpr int kVersion = 1;
inline constexpr size_t kMaxBytes = 1024;

enum class Kind {
    // From a device.
    Create,  // a new room: loco
    Join,    // the second seat of a room: code
    Resume,  // a seat back after a dropped connection: code, token
    Play,    // an action: kind (a rules::Jugada), col
    Replay,  // ask for (or agree to) another match in the room
    Leave,   // leave the room: it ends for both
    Ping,    // keeps a quiet connection open
    // From the server.
    Room,     // your room and seat: code, token, seat
    State,    // the whole match: seat, loco, board, cards, turn, result, moves
    Moved,    // an action played: by, kind, col, events, board, cards, turn, result
    Refused,  // an action or a request refused; nothing changed: reason
    Friend,   // the other seat: state ("here", "away", "left", "replay"), seconds
    Closed,   // the server closes this connection: reason
};

struct Message {
    Kind kind = Kind::Ping;
    bool loco = false;
    std::string code, token, board, cards, events, reason, state;
    int action = 0;  // "kind" of a play: the rules::Jugada's value
    int col = 0, seat = 0, turn = 0, result = reglas::kSigueJugando, moves = 0, by = 0;
    int seconds = 0;
};

// The message, or the reason it is refused (a short text of the protocol, such as
// "unknown kind").
std::variant<Message, std::string> Read(std::string_view text);
std::string Write(const Message& message);

std::string_view KindName(Kind kind);

// A `Refused` message with its reason.
Message Refusal(std::string reason);

// The board and the queue as the messages carry them.
std::string BoardText(const reglas::Estado& estado);
std::optional<reglas::Estado> BoardFromText(std::string_view text);
std::string CardsText(const std::vector<reglas::ColaTurnos::Carta>& cartas);
std::string EventsText(const std::vector<reglas::Evento>& eventos);

}  // namespace vorlix::online
