/*
 * Runs the two-seat rooms of online play. Receive hands a message to the method for its kind,
 * which checks it, changes the room and appends the answers to `out`; nothing is sent from here.
 * Two maps hold the state, the rooms by code and the room code of each seated connection, and they
 * must change together with the connection kept in the seat. Dropped connections are reported
 * through Gone, and old rooms are ended by Tick. The time is passed in by the caller, and nothing
 * here locks.
 */
#include "online/rooms.h"

#include <sys/random.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "core/random.h"

namespace vorlix::online {

namespace {

Message FriendSays(std::string state, int seconds = 0) {
    Message m;
    m.kind = Kind::Friend;
    m.state = std::move(state);
    m.seconds = seconds;
    return m;
}

// The pieces a card lets its player play.
bool Allowed(reglas::Turno card, reglas::Jugada action) {
    switch (card) {
        case reglas::Turno::bomba:
            return action == reglas::Jugada::Bomba;
        case reglas::Turno::martillo:
            return action == reglas::Jugada::Martillo;
        case reglas::Turno::sacar:
            return action == reglas::Jugada::Normal || action == reglas::Jugada::Sacar;
        default:
            return action == reglas::Jugada::Normal;
    }
}

}  // namespace

// getrandom may give fewer bytes than asked or be broken off by a signal, so the loop goes on from
// where it stopped. Other errors throw: codes and tokens must not be made from bytes that were
// never filled.
void SystemRandomBytes(uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t got = ::getrandom(bytes, count, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes from the system");
        }
        bytes += got;
        count -= size_t(got);
    }
}

// Goes through the whole length whatever differs, so the time taken does not tell how many leading
// characters matched. Only a different length returns early.
bool SameToken(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

Rooms::Rooms(RandomBytes random, Limits limits) : random_(std::move(random)), limits_(limits) {}

std::string Rooms::NewCode() {
    // Rejection sampling keeps every letter equally likely.
    const size_t n = kCodeAlphabet.size();
    // The largest multiple of n up to 256; bytes from there on are thrown away. An alphabet of 30
    // letters, for example, would give 240: without the cut, 240 to 255 would make the first 16
    // letters likelier than the rest.
    const unsigned limit = 256 - 256 % unsigned(n);
    for (;;) {
        std::string code;
        while (code.size() < kCodeLength) {
            uint8_t b = 0;
            random_(&b, 1);
            if (b < limit) code += kCodeAlphabet[b % n];
        }
        if (!rooms_.contains(code)) return code;
    }
}

std::string Rooms::NewToken() {
    static constexpr char kHex[] = "0123456789abcdef";
    uint8_t bytes[16];
    random_(bytes, sizeof bytes);
    std::string token;
    for (uint8_t b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

uint64_t Rooms::NewSeed() {
    uint8_t bytes[8];
    random_(bytes, sizeof bytes);
    uint64_t seed = 0;
    for (uint8_t b : bytes) seed = seed << 8 | b;
    return seed;
}

// Starts a match from the room's seed and `loco` alone, which RoomFromText relies on to rebuild
// the queue. The draw for the first player must stay ahead of the queue's own draws, or stored
// rooms would come back with other cards. Seats and lastMove are not touched.
void Rooms::Deal(Room& room) {
    auto rng = std::make_shared<vx::Rng>(room.seed);
    room.turn = rng->Range(0, 100) > 50 ? 2 : 1;
    // The lambda holds its own share of the generator, so it can still be called after Deal has
    // returned.
    room.queue.emplace(room.turn, room.loco,
                       [rng](int min, int max) { return rng->Range(min, max); });
    room.board = {};
    room.result = reglas::kSigueJugando;
    room.moves = 0;
    room.started = true;
}

// `seat` is written, as 1 or 2, only when a seat of the room holds this connection; callers start
// it at 0. Null when the connection is in no room.
Room* Rooms::RoomOf(ConnectionId c, int* seat) {
    const auto it = roomOf_.find(c);
    if (it == roomOf_.end()) return nullptr;
    const auto r = rooms_.find(it->second);
    if (r == rooms_.end()) return nullptr;
    for (int s = 0; s < 2; ++s)
        if (r->second->seats[size_t(s)].connection == c) *seat = s + 1;
    return r->second.get();
}

const Room* Rooms::Find(std::string_view code) const {
    const auto it = rooms_.find(code);
    return it == rooms_.end() ? nullptr : it->second.get();
}

Room* Rooms::Find(std::string_view code) {
    const auto it = rooms_.find(code);
    return it == rooms_.end() ? nullptr : it->second.get();
}

void Rooms::Receive(ConnectionId from, const Message& m, Millis now, std::vector<Outgoing>& out) {
    const bool entering = m.kind == Kind::Create || m.kind == Kind::Join || m.kind == Kind::Resume;
    // A connection sits in one room at most, since roomOf_ holds one code for it: entering another
    // would leave a seat of the old room pointing at a connection that had moved on.
    if (entering && roomOf_.contains(from)) {
        out.push_back({from, Refusal("in_room")});
        return;
    }
    switch (m.kind) {
        case Kind::Create:
            return Create(from, m.loco, now, out);
        case Kind::Join:
            return Join(from, m.code, now, out);
        case Kind::Resume:
            return Resume(from, m, now, out);
        case Kind::Play:
            return Play(from, m, now, out);
        case Kind::Replay:
            return Replay(from, now, out);
        case Kind::Leave:
            return Leave(from, out);
        case Kind::Ping:
            return;
        // Kinds meant to come from the server, such as "state", are well formed to Read, so they
        // are turned away here.
        default: {
            Message bye;
            bye.kind = Kind::Closed;
            bye.reason = "unexpected kind";
            out.push_back({from, bye, true});
        }
    }
}

void Rooms::Create(ConnectionId from, bool loco, Millis now, std::vector<Outgoing>& out) {
    // Rooms left by their creator live on until their hour is up: the count is what bounds
    // the memory that connections opened and closed in a loop could take.
    if (rooms_.size() >= limits_.maxRooms) return out.push_back({from, Refusal("busy")});
    auto room = std::make_unique<Room>();
    room->code = NewCode();
    room->loco = loco;
    room->lastMove = now;
    Room::Seat& seat = room->seats[0];
    seat.token = NewToken();
    seat.connection = from;
    seat.taken = true;
    Message m;
    m.kind = Kind::Room;
    m.code = room->code;
    m.token = seat.token;
    m.seat = 1;
    roomOf_[from] = room->code;
    rooms_.emplace(room->code, std::move(room));
    out.push_back({from, m});
}

void Rooms::Join(ConnectionId from, const std::string& code, Millis now,
                 std::vector<Outgoing>& out) {
    const auto it = rooms_.find(code);
    if (it == rooms_.end()) return out.push_back({from, Refusal("no_room")});
    Room& room = *it->second;
    Room::Seat& seat = room.seats[1];
    if (seat.taken) return out.push_back({from, Refusal("room_full")});
    seat.token = NewToken();
    seat.connection = from;
    seat.taken = true;
    roomOf_[from] = code;
    Message m;
    m.kind = Kind::Room;
    m.code = code;
    m.token = seat.token;
    m.seat = 2;
    out.push_back({from, m});
    // The seed is drawn once both seats are taken, and Deal must come before SendState, which
    // reads the queue. If the creator is away, SendState sends them nothing and tells the joiner
    // so after the state.
    room.seed = NewSeed();
    Deal(room);
    room.lastMove = now;
    for (int s = 1; s <= 2; ++s) SendState(room, s, now, out);
}

void Rooms::Resume(ConnectionId from, const Message& m, Millis now, std::vector<Outgoing>& out) {
    const auto it = rooms_.find(m.code);
    if (it == rooms_.end()) return out.push_back({from, Refusal("no_room")});
    Room& room = *it->second;
    int seat = 0;
    for (int s = 0; s < 2; ++s)  // both compared, whichever matches
        if (room.seats[size_t(s)].taken && SameToken(room.seats[size_t(s)].token, m.token))
            seat = s + 1;
    if (seat == 0) return out.push_back({from, Refusal("bad_token")});
    Room::Seat& mine = room.seats[size_t(seat - 1)];
    if (mine.connection != 0) {
        // The seat's old connection has not noticed it is gone; the newer one wins.
        Message bye;
        bye.kind = Kind::Closed;
        bye.reason = "replaced";
        out.push_back({mine.connection, bye, true});
        // With the old connection out of roomOf_, a later Gone for it finds no room and cannot
        // mark the seat, now held by the new one, as away.
        roomOf_.erase(mine.connection);
    }
    mine.connection = from;
    mine.awaySince = 0;
    roomOf_[from] = room.code;
    // There is no queue before the second player joins, so no state can be sent; the room message
    // is repeated instead.
    if (!room.started) {
        Message again;
        again.kind = Kind::Room;
        again.code = room.code;
        again.token = mine.token;
        again.seat = seat;
        return out.push_back({from, again});
    }
    SendState(room, seat, now, out);
    // Seats count from 1 and the array from 0, so 2 - seat is the other seat's index: 1 for seat
    // 1, 0 for seat 2.
    const Room::Seat& other = room.seats[size_t(2 - seat)];
    if (other.connection != 0) out.push_back({other.connection, FriendSays("here")});
}

void Rooms::SendState(const Room& room, int seat, Millis now, std::vector<Outgoing>& out) const {
    const Room::Seat& mine = room.seats[size_t(seat - 1)];
    if (mine.connection == 0) return;
    Message m;
    m.kind = Kind::State;
    m.seat = seat;
    m.loco = room.loco;
    m.board = BoardText(room.board);
    m.cards = CardsText(room.queue->Cartas());
    m.turn = room.turn;
    m.result = room.result;
    m.moves = room.moves;
    out.push_back({mine.connection, m});
    const Room::Seat& other = room.seats[size_t(2 - seat)];
    if (other.taken && other.connection == 0) {
        // Never below 0, and rounded up to whole seconds when sent: with a grace of 60000 ms and
        // 12500 gone, 47500 are left and the message says 48.
        const Millis left = std::max<Millis>(0, limits_.awayGrace - (now - other.awaySince));
        out.push_back({mine.connection, FriendSays("away", int((left + 999) / 1000))});
    }
}

// The checks refuse before anything in the room changes, so a refused play can be tried again. The
// match must be known to have started before the queue is used, and the column is checked before
// it reaches the rules.
void Rooms::Play(ConnectionId from, const Message& m, Millis now, std::vector<Outgoing>& out) {
    int seat = 0;
    Room* room = RoomOf(from, &seat);
    if (!room) return out.push_back({from, Refusal("no_room")});
    if (!room->started) return out.push_back({from, Refusal("not_started")});
    if (room->result != reglas::kSigueJugando) return out.push_back({from, Refusal("match_over")});
    if (seat != room->turn) return out.push_back({from, Refusal("not_your_turn")});
    if (m.col < 0 || m.col >= reglas::kColumnas)
        return out.push_back({from, Refusal("bad_column")});
    const auto action = reglas::Jugada(m.action);
    if (!Allowed(room->queue->Actual().tipo, action))
        return out.push_back({from, Refusal("wrong_kind")});
    const reglas::Resultado r = reglas::Aplicar(room->board, {action, m.col, seat});
    if (!r.valida)
        return out.push_back(
            {from, Refusal(action == reglas::Jugada::Sacar ? "not_your_piece" : "column_full")});
    room->board = r.estado;
    room->result = reglas::Comprobar4Raya(room->board);
    ++room->moves;
    room->lastMove = now;
    // A move that ends the match leaves the turn and the queue as they were, which RoomFromText
    // counts on when it advances a fresh queue one step less.
    if (room->result == reglas::kSigueJugando) {
        room->turn = room->turn == 1 ? 2 : 1;
        room->queue->Avanzar();
    }
    Message moved;
    moved.kind = Kind::Moved;
    moved.by = seat;
    moved.action = m.action;
    moved.col = m.col;
    moved.events = EventsText(r.eventos);
    moved.board = BoardText(room->board);
    moved.cards = CardsText(room->queue->Cartas());
    moved.turn = room->turn;
    moved.result = room->result;
    for (const Room::Seat& s : room->seats)
        if (s.connection != 0) out.push_back({s.connection, moved});
}

void Rooms::Replay(ConnectionId from, Millis now, std::vector<Outgoing>& out) {
    int seat = 0;
    Room* room = RoomOf(from, &seat);
    if (!room) return out.push_back({from, Refusal("no_room")});
    if (!room->started || room->result == reglas::kSigueJugando)
        return out.push_back({from, Refusal("match_going")});
    // The first request only records the wish and tells the other seat; when the other seat asks
    // too, both wishes are cleared and a new match is dealt. Asking twice from one seat just
    // repeats the notice.
    room->seats[size_t(seat - 1)].wantsReplay = true;
    Room::Seat& other = room->seats[size_t(2 - seat)];
    if (!other.wantsReplay) {
        if (other.connection != 0) out.push_back({other.connection, FriendSays("replay")});
        return;
    }
    for (Room::Seat& s : room->seats) s.wantsReplay = false;
    room->seed = NewSeed();
    Deal(*room);
    room->lastMove = now;
    for (int s = 1; s <= 2; ++s) SendState(*room, s, now, out);
}

void Rooms::Leave(ConnectionId from, std::vector<Outgoing>& out) {
    int seat = 0;
    Room* room = RoomOf(from, &seat);
    if (!room) return out.push_back({from, Refusal("no_room")});
    const Room::Seat& other = room->seats[size_t(2 - seat)];
    if (other.connection != 0) out.push_back({other.connection, FriendSays("left")});
    Remove(room->code);
}

// `code` may be the room's own string, as when Leave calls this, so it must not be read after the
// erase, which destroys the room.
void Rooms::Remove(const std::string& code) {
    const auto it = rooms_.find(code);
    if (it == rooms_.end()) return;
    for (const Room::Seat& s : it->second->seats)
        if (s.connection != 0) roomOf_.erase(s.connection);
    rooms_.erase(it);
}

void Rooms::Adopt(std::unique_ptr<Room> room) {
    for (const Room::Seat& s : room->seats)
        if (s.connection != 0) roomOf_[s.connection] = room->code;
    std::string code = room->code;
    rooms_[code] = std::move(room);
}

// Hands the room to the caller with the connections still in its seats, and forgets them here;
// Adopt is the reverse and enters them again.
std::unique_ptr<Room> Rooms::Release(std::string_view code) {
    const auto it = rooms_.find(code);
    if (it == rooms_.end()) return nullptr;
    std::unique_ptr<Room> room = std::move(it->second);
    rooms_.erase(it);
    for (const Room::Seat& s : room->seats)
        if (s.connection != 0) roomOf_.erase(s.connection);
    return room;
}

void Rooms::Gone(ConnectionId connection, Millis now, std::vector<Outgoing>& out) {
    int seat = 0;
    Room* room = RoomOf(connection, &seat);
    // Erased even when the room is not found, so no stale entry stays. `room` remains valid, since
    // only the connection's entry goes.
    roomOf_.erase(connection);
    if (!room || seat == 0) return;
    Room::Seat& mine = room->seats[size_t(seat - 1)];
    mine.connection = 0;
    mine.awaySince = now;
    const Room::Seat& other = room->seats[size_t(2 - seat)];
    if (other.connection != 0 && room->started)
        out.push_back({other.connection, FriendSays("away", int(limits_.awayGrace / 1000))});
}

void Rooms::Tick(Millis now, std::vector<Outgoing>& out) {
    // The codes are gathered first because Remove erases from rooms_, which would spoil the loop
    // over it. Only Create, Join, Play and Replay set lastMove, so a ping or a resumed seat does
    // not lengthen a room's life.
    std::vector<std::string> ended;
    for (const auto& [code, room] : rooms_)
        if (now - room->lastMove >= limits_.roomLife) ended.push_back(code);
    for (const std::string& code : ended) {
        for (const Room::Seat& s : rooms_[code]->seats) {
            if (s.connection == 0) continue;
            Message bye;
            bye.kind = Kind::Closed;
            bye.reason = "expired";
            out.push_back({s.connection, bye, true});
        }
        Remove(code);
    }
}

}  // namespace vorlix::online
