#pragma once
// What the server keeps in Redis when several processes share the rooms (`vorlix serve
// --redis URL`): the address it is given, and a room as one line of text. The client itself
// is beast/redis_rooms.h; this part has no network and builds everywhere.
//
// A room's line: "r1", then code, loco, seed, started, turn, result, moves, lastMove, the
// board's 42 digits, then per seat: taken, token ("-" when none), connection, wantsReplay,
// awaySince; fields split by one space. The queue is not stored: it is dealt again from the
// seed and advanced once per move that did not end the match, as the server advanced it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "online/rooms.h"

namespace vorlix::online {

struct RedisAddress {
    std::string host;
    uint16_t port = 6379;
    int db = 0;
    std::string user, password;  // password: never logged nor shown
};

// redis://[[USER]:PASSWORD@]HOST:PORT[/DB], parsed strictly; the reason of a refusal never
// repeats the address (it may hold a password).
std::variant<RedisAddress, std::string> ParseRedisUrl(std::string_view url);

std::string RoomText(const Room& room);
// The room of a line, or none when the line is not one RoomText writes.
std::optional<Room> RoomFromText(std::string_view text);

}  // namespace vorlix::online
