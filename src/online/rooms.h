#pragma once
// The server's rooms without the network: what each message of a connection does, what goes
// back to which connection, and the clocks of a room (a seat away, an hour without a move).
// The server (server.h) feeds it the messages it has read and sends what it returns; tests
// feed it directly, with the time they choose.
//
// A room has two seats: the creator's is seat 1, the friend's seat 2. Each seat has a secret
// token, given only to the device that took it; that token alone takes the seat back after a
// dropped connection. The room's code only lets a friend take the free seat 2.
//
// Every action is checked with the rules model before anything changes: the seat's turn, a
// match still going, the column on the board and not full, the kind the queue's card allows
// (a bomb or a hammer card plays that piece; a pull-out card a normal piece or a pull-out of
// one's own bottom piece; any other card a normal piece).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/protocol.h"
#include "rules/reglas.h"

namespace vorlix::online {

using ConnectionId = uint64_t;
using Millis = int64_t;  // a steady clock, in milliseconds

// Random bytes for codes, tokens and seeds: the system's CSPRNG unless a test gives its own.
using RandomBytes = std::function<void(uint8_t* bytes, size_t count)>;
void SystemRandomBytes(uint8_t* bytes, size_t count);

inline constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr size_t kCodeLength = 6;
// Whether `text` could be a room's code: kCodeLength characters of kCodeAlphabet.
constexpr bool IsRoomCode(std::string_view text) {
    return text.size() == kCodeLength && text.find_first_not_of(kCodeAlphabet) == text.npos;
}

struct Limits {
    Millis roomLife = 60 * 60 * 1000;  // a room without a move for this long goes
    Millis awayGrace = 60 * 1000;      // the friend of a seat away this long may leave
    size_t maxRooms = 50'000;          // then a create is refused ("busy")
};

struct Outgoing {
    ConnectionId to;
    Message message;
    bool close = false;  // the connection closes after this message
};

// Tokens are compared in constant time: their length is fixed, and no byte ends the loop.
bool SameToken(std::string_view a, std::string_view b);

struct Room {
    std::string code;
    bool loco = false;
    uint64_t seed = 0;
    struct Seat {
        std::string token;
        ConnectionId connection = 0;  // 0: nobody there
        bool taken = false;
        bool wantsReplay = false;
        Millis awaySince = 0;
    };
    std::array<Seat, 2> seats;
    reglas::Estado board;
    std::optional<reglas::ColaTurnos> queue;
    int turn = 1;
    int result = reglas::kSigueJugando;
    int moves = 0;
    Millis lastMove = 0;
    bool started = false;
};

class Rooms {
  public:
    explicit Rooms(RandomBytes random = SystemRandomBytes, Limits limits = {});

    // A message read from `from`; what to send goes to `out`.
    void Receive(ConnectionId from, const Message& message, Millis now, std::vector<Outgoing>& out);
    // The connection is gone (closed, dropped, timed out).
    void Gone(ConnectionId connection, Millis now, std::vector<Outgoing>& out);
    // Rooms past their life end; their connections are told and closed.
    void Tick(Millis now, std::vector<Outgoing>& out);

    const Room* Find(std::string_view code) const;
    Room* Find(std::string_view code);
    size_t Count() const { return rooms_.size(); }

    // A room held elsewhere (a store that several servers share) taken in for one action, and
    // given back after it: none when the action ended it. Its seats' connections count as in it.
    void Adopt(std::unique_ptr<Room> room);
    std::unique_ptr<Room> Release(std::string_view code);

    // The first player and the queue of a match from the room's seed: both devices and the
    // server draw them alike (the first player as one device draws it: 49 of 100 let
    // player 2 begin).
    static void Deal(Room& room);

  private:
    Room* RoomOf(ConnectionId c, int* seat);
    void Create(ConnectionId from, bool loco, Millis now, std::vector<Outgoing>& out);
    void Join(ConnectionId from, const std::string& code, Millis now, std::vector<Outgoing>& out);
    void Resume(ConnectionId from, const Message& m, Millis now, std::vector<Outgoing>& out);
    void Play(ConnectionId from, const Message& m, Millis now, std::vector<Outgoing>& out);
    void Replay(ConnectionId from, Millis now, std::vector<Outgoing>& out);
    void Leave(ConnectionId from, std::vector<Outgoing>& out);
    void SendState(const Room& room, int seat, Millis now, std::vector<Outgoing>& out) const;
    void Remove(const std::string& code);
    std::string NewCode();
    std::string NewToken();
    uint64_t NewSeed();

    RandomBytes random_;
    Limits limits_;
    std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms_;
    std::map<ConnectionId, std::string> roomOf_;  // one room per connection
};

}  // namespace vorlix::online
