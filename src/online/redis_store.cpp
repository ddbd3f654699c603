/*
 * Parses the Redis address the server is given, and turns a room into a line of text and back.
 * What is read goes through small strict helpers, and one part that breaks a rule refuses the
 * whole, with a reason for an address and an empty optional for a room. RoomText and RoomFromText
 * must agree on the count and order of the fields. Reading a started room back also needs
 * Rooms::Deal to deal the same cards for a seed as when the match began.
 */
#include "online/redis_store.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace vorlix::online {

namespace {

// Takes a number only when the entire text is one and lies from min to max, both included;
// from_chars reports a value too large for T as an error, so nothing wraps round. `value` is left
// alone on a refusal. Twenty characters are the length of the largest uint64_t.
template <typename T>
bool Whole(std::string_view text, T& value, T min, T max) {
    if (text.empty() || text.size() > 20) return false;
    if (text.size() > 1 && text[0] == '0') return false;  // one spelling per number
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
    value = v;
    return true;
}

// %XX escapes of the URL's user and password; none other is taken.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !std::isxdigit(uint8_t(text[i + 1])) ||
                !std::isxdigit(uint8_t(text[i + 2])))
                return std::nullopt;
            // In p%40ss the digits 40 give 64, the character '@', which could not stand there
            // unescaped; i then skips both digits and the loop goes on at the first s.
            unsigned v = 0;
            std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
            out += char(v);
            i += 2;
        } else if (c <= ' ' || c > '~' || c == '@' || c == '/' || c == '?' || c == '#') {
            return std::nullopt;
        } else {
            out += c;
        }
    }
    return out;
}

bool HostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t space = text.find(' ', start);
        // After the last space `space` is npos, and substr cuts the huge count down to what is
        // left. Two spaces in a row give an empty field, which RoomFromText refuses.
        out.push_back(text.substr(start, space - start));
        if (space == std::string_view::npos) return out;
        start = space + 1;
    }
}

bool TokenText(std::string_view t) {
    if (t.size() != 32) return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::variant<RedisAddress, std::string> ParseRedisUrl(std::string_view url) {
    constexpr std::string_view kScheme = "redis://";
    if (!url.starts_with(kScheme)) return std::string("the Redis address must begin redis://");
    std::string_view rest = url.substr(kScheme.size());
    RedisAddress a;
    // The last '@' ends the password, and Unescape refuses a bare '@' before it, so one inside a
    // password must be written %40.
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) {
        const std::string_view info = rest.substr(0, at);
        rest = rest.substr(at + 1);
        // The first ':' ends the user, so a password may hold more of them. The user may be empty,
        // the password may not.
        const size_t colon = info.find(':');
        if (colon == std::string_view::npos)
            return std::string("the Redis address's password must follow a ':'");
        auto user = Unescape(info.substr(0, colon));
        auto password = Unescape(info.substr(colon + 1));
        if (!user || !password || password->empty())
            return std::string("the Redis address's user or password is not well formed");
        a.user = *user;
        a.password = *password;
    }
    const size_t slash = rest.find('/');
    const std::string_view hostPort = rest.substr(0, slash);
    const size_t colon = hostPort.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::string("the Redis address needs a host and a port");
    const std::string_view host = hostPort.substr(0, colon);
    if (host.size() > 253) return std::string("the Redis host is too long");
    for (char c : host)
        if (!HostChar(c)) return std::string("the Redis host is not a name or an IPv4 address");
    a.host = std::string(host);
    if (!Whole<uint16_t>(hostPort.substr(colon + 1), a.port, 1, 65535))
        return std::string("the Redis port must be a number from 1 to 65535");
    // No slash leaves the database at 0; a slash with nothing after it is refused, since Whole
    // takes no empty text.
    if (slash != std::string_view::npos && !Whole<int>(rest.substr(slash + 1), a.db, 0, 9999))
        return std::string("the Redis database must be a number from 0 to 9999");
    return a;
}

std::string RoomText(const Room& r) {
    std::string t = "r1 " + r.code + ' ' + (r.loco ? '1' : '0') + ' ' + std::to_string(r.seed) +
                    ' ' + (r.started ? '1' : '0') + ' ' + std::to_string(r.turn) + ' ' +
                    std::to_string(r.result) + ' ' + std::to_string(r.moves) + ' ' +
                    std::to_string(r.lastMove) + ' ' + BoardText(r.board);
    for (const Room::Seat& s : r.seats)
        t += std::string(" ") + (s.taken ? '1' : '0') + ' ' + (s.token.empty() ? "-" : s.token) +
             ' ' + std::to_string(s.connection) + ' ' + (s.wantsReplay ? '1' : '0') + ' ' +
             std::to_string(s.awaySince);
    return t;
}

std::optional<Room> RoomFromText(std::string_view text) {
    const std::vector<std::string_view> f = Fields(text);
    if (f.size() != 20 || f[0] != "r1") return std::nullopt;
    Room r;
    if (f[1].size() != kCodeLength) return std::nullopt;
    for (char c : f[1])
        if (kCodeAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    r.code = std::string(f[1]);
    int loco = 0, started = 0;
    constexpr int64_t kMaxTime = int64_t(1) << 53;
    if (!Whole(f[2], loco, 0, 1) || !Whole(f[3], r.seed, uint64_t(0), UINT64_MAX) ||
        !Whole(f[4], started, 0, 1) || !Whole(f[5], r.turn, 1, 2) ||
        !Whole(f[7], r.moves, 0, 100'000) || !Whole<int64_t>(f[8], r.lastMove, 0, kMaxTime))
        return std::nullopt;
    // The result: -1 while the match goes on, else a winner or a draw.
    if (f[6] == "-1") {
        r.result = reglas::kSigueJugando;
    } else if (!Whole(f[6], r.result, 1, 3)) {
        return std::nullopt;
    }
    const auto board = BoardFromText(f[9]);
    if (!board) return std::nullopt;
    r.loco = loco == 1;
    for (size_t i = 0; i < 2; ++i) {
        Room::Seat& s = r.seats[i];
        // Ten fields come before the seats and each seat has five: the second starts at 15 and
        // ends at 19, the last of the 20.
        const size_t b = 10 + i * 5;
        int taken = 0, replay = 0;
        if (!Whole(f[b], taken, 0, 1) || !Whole(f[b + 2], s.connection, uint64_t(0), UINT64_MAX) ||
            !Whole(f[b + 3], replay, 0, 1) || !Whole<int64_t>(f[b + 4], s.awaySince, 0, kMaxTime))
            return std::nullopt;
        s.taken = taken == 1;
        s.wantsReplay = replay == 1;
        if (f[b + 1] != "-") {
            if (!TokenText(f[b + 1])) return std::nullopt;
            s.token = std::string(f[b + 1]);
        }
        // A taken seat must have a token and a free one none, as Rooms fills them; a mismatch
        // refuses the line.
        if (s.taken == s.token.empty()) return std::nullopt;
    }
    if (started == 1) {
        if (r.result != reglas::kSigueJugando && r.moves == 0) return std::nullopt;
        // Deal resets turn, result, moves and board to those of a new match, so the stored ones
        // are kept aside and put back after it.
        const int turn = r.turn, result = r.result, moves = r.moves;
        Rooms::Deal(r);
        // Rooms::Play leaves the queue alone on the move that ends a match: 7 moves with the match
        // going are 7 steps, 7 moves with a winner are 6.
        for (int i = 0; i < moves - (result != reglas::kSigueJugando ? 1 : 0); ++i)
            r.queue->Avanzar();
        r.board = *board;
        r.turn = turn;
        r.result = result;
        r.moves = moves;
        // The queue dealt again must be the one the players saw: its card is the turn's.
        if (r.queue->Actual().jugador != r.turn) return std::nullopt;
    }
    return r;
}

}  // namespace vorlix::online
