#include "online/beast/redis_rooms.h"

#include <hiredis/hiredis.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <set>

#include "core/log.h"

namespace vorlix::online {

namespace {

constexpr int kTries = 20;             // of one action against others on the same room
constexpr Millis kKeyMargin = 10'000;  // a key outlives its room's hour by this: a server
                                       // ticking on it tells the players first
constexpr Millis kTickEvery = 2'000;
constexpr Millis kAliveFor = 6'000;  // three ticks missed: the process is gone
constexpr size_t kTickBatch = 500;   // rooms read at once by a tick

struct FreeReply {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, FreeReply>;

Reply Command(redisContext* c, const char* format, auto... args) {
    return Reply(static_cast<redisReply*>(redisCommand(c, format, args...)));
}

// The rooms alive, as a sorted set of codes scored by the time (wall clock, ms) their key
// expires, checked and written in one step with the new room so that processes creating at
// once never pass the bound together. A room whose time is over leaves the count even when
// no process was there to end it: the next create drops it first.
// KEYS: the room, the set. ARGV: the room's line, its life (ms), when it expires, now, the
// bound, the code. 1 made, 0 the code is taken, -1 the bound is reached.
constexpr char kCreateScript[] = R"(
redis.call('ZREMRANGEBYSCORE', KEYS[2], '-inf', ARGV[4])
if redis.call('ZCARD', KEYS[2]) >= tonumber(ARGV[5]) then return -1 end
if not redis.call('SET', KEYS[1], ARGV[1], 'NX', 'PX', ARGV[2]) then return 0 end
redis.call('ZADD', KEYS[2], ARGV[3], ARGV[6])
return 1
)";

// The replies to `count` commands sent together (redisAppendCommand), the last one kept;
// none when the connection failed.
Reply LastOf(redisContext* c, int count) {
    Reply last;
    for (int i = 0; i < count; ++i) {
        void* raw = nullptr;
        if (redisGetReply(c, &raw) != REDIS_OK) return nullptr;
        last = Reply(static_cast<redisReply*>(raw));
    }
    return last;
}

bool IsOk(const Reply& r) {
    return r && r->type == REDIS_REPLY_STATUS && std::string_view(r->str, r->len) == "OK";
}

// A connection to Redis, logged in and on its database; none when it cannot be had.
redisContext* Connect(const RedisAddress& a, std::string& error) {
    const timeval limit{2, 0};
    redisContext* c = redisConnectWithTimeout(a.host.c_str(), a.port, limit);
    if (!c || c->err) {
        error = "cannot reach Redis";
        if (c) redisFree(c);
        return nullptr;
    }
    redisSetTimeout(c, limit);
    if (!a.password.empty()) {
        const Reply r = a.user.empty() ? Command(c, "AUTH %b", a.password.data(), a.password.size())
                                       : Command(c, "AUTH %b %b", a.user.data(), a.user.size(),
                                                 a.password.data(), a.password.size());
        if (!IsOk(r)) {
            error = "Redis refused the login";
            redisFree(c);
            return nullptr;
        }
    }
    if (a.db != 0 && !IsOk(Command(c, "SELECT %d", a.db))) {
        error = "Redis refused the database";
        redisFree(c);
        return nullptr;
    }
    return c;
}

bool CodeText(std::string_view code) {
    if (code.size() != kCodeLength) return false;
    for (char c : code)
        if (kCodeAlphabet.find(c) == std::string_view::npos) return false;
    return true;
}

}  // namespace

RedisRooms::RedisRooms(RedisAddress address, Limits limits, RandomBytes random)
    : address_(std::move(address)), limits_(limits), random_(std::move(random)) {
    while (serverId_ == 0) random_(reinterpret_cast<uint8_t*>(&serverId_), sizeof serverId_);
}

RedisRooms::~RedisRooms() {
    Stop();
    if (commands_) redisFree(commands_);
}

bool RedisRooms::Start(std::function<void(Outgoing)> deliver, std::string& error) {
    deliver_ = std::move(deliver);
    commands_ = Connect(address_, error);
    if (!commands_) return false;
    if (!SayAlive()) {
        error = "Redis refused a write";
        return false;
    }
    redisContext* s = Connect(address_, error);
    if (!s) return false;
    const std::string channel = Channel(serverId_);
    const Reply r = Command(s, "SUBSCRIBE %b", channel.data(), channel.size());
    if (!r || r->type != REDIS_REPLY_ARRAY) {
        error = "Redis refused the subscription";
        redisFree(s);
        return false;
    }
    redisSetTimeout(s, timeval{0, 0});  // it waits for messages as long as it takes
    subscriber_ = s;
    listener_ = std::thread([this] { Listen(); });
    return true;
}

void RedisRooms::Stop() {
    stopping_ = true;
    {
        std::lock_guard lock(subscriberLock_);
        if (subscriber_) ::shutdown(subscriber_->fd, SHUT_RDWR);  // ends its wait
    }
    if (listener_.joinable()) listener_.join();
}

void RedisRooms::Listen() {
    const std::string channel = Channel(serverId_);
    for (;;) {
        redisContext* s = nullptr;
        {
            std::lock_guard lock(subscriberLock_);
            s = subscriber_;
        }
        while (s) {
            void* raw = nullptr;
            if (redisGetReply(s, &raw) != REDIS_OK) break;
            const Reply r(static_cast<redisReply*>(raw));
            // ["message", channel, "CONNECTION CLOSE MESSAGE"]; anything else is passed by.
            if (r->type != REDIS_REPLY_ARRAY || r->elements != 3) continue;
            const redisReply* body = r->element[2];
            if (body->type != REDIS_REPLY_STRING) continue;
            const std::string_view line(body->str, body->len);
            ConnectionId to = 0;
            const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), to);
            const size_t at = size_t(end - line.data());
            if (ec != std::errc() || !Local(to) || line.size() < at + 3 || line[at] != ' ' ||
                (line[at + 1] != '0' && line[at + 1] != '1') || line[at + 2] != ' ')
                continue;
            auto read = Read(line.substr(at + 3));
            if (auto* m = std::get_if<Message>(&read))
                deliver_(Outgoing{to, std::move(*m), line[at + 1] == '1'});
        }
        {
            std::lock_guard lock(subscriberLock_);
            if (subscriber_) redisFree(subscriber_);
            subscriber_ = nullptr;
        }
        // Redis went (or Stop): subscribe again until it is back.
        for (;;) {
            for (int i = 0; i < 10 && !stopping_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (stopping_) return;
            std::string error;
            redisContext* again = Connect(address_, error);
            if (!again) continue;
            const Reply r = Command(again, "SUBSCRIBE %b", channel.data(), channel.size());
            if (!r || r->type != REDIS_REPLY_ARRAY) {
                redisFree(again);
                continue;
            }
            redisSetTimeout(again, timeval{0, 0});
            std::lock_guard lock(subscriberLock_);
            if (stopping_) {
                redisFree(again);
                return;
            }
            subscriber_ = again;
            break;
        }
    }
}

bool RedisRooms::Connected() {
    if (commands_ && !commands_->err) return true;
    if (commands_) redisFree(commands_);
    std::string error;
    commands_ = Connect(address_, error);
    if (!commands_) {
        if (failures_++ % 1000 == 0) vx::Log::Line("online: " + error);
    }
    return commands_ != nullptr;
}

bool RedisRooms::SayAlive() {
    const std::string key = AliveKey(serverId_);
    return Connected() && IsOk(Command(commands_, "SET %b 1 PX %lld", key.data(), key.size(),
                                       static_cast<long long>(kAliveFor)));
}

void RedisRooms::MarkDead(Room& room, Millis now, std::map<uint32_t, bool>* known) {
    for (Room::Seat& s : room.seats) {
        if (s.connection == 0 || Local(s.connection)) continue;
        const uint32_t server = uint32_t(s.connection >> 32);
        if (known && known->contains(server)) {
            if (!(*known)[server]) {
                s.connection = 0;
                s.awaySince = now;
            }
            continue;
        }
        const std::string key = AliveKey(server);
        const Reply r = Command(commands_, "EXISTS %b", key.data(), key.size());
        if (known && r && r->type == REDIS_REPLY_INTEGER) (*known)[server] = r->integer != 0;
        if (r && r->type == REDIS_REPLY_INTEGER && r->integer == 0) {
            s.connection = 0;
            s.awaySince = now;
        }
    }
}

bool RedisRooms::Apply(const std::string& code, Millis now, const Action& action,
                       std::vector<Outgoing>& out) {
    const std::string key = RoomKey(code);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (!Connected()) return false;
        // WATCH and GET in one round trip: Redis runs them in order.
        redisAppendCommand(commands_, "WATCH %b", key.data(), key.size());
        redisAppendCommand(commands_, "GET %b", key.data(), key.size());
        const Reply got = LastOf(commands_, 2);
        if (!got || (got->type != REDIS_REPLY_STRING && got->type != REDIS_REPLY_NIL)) {
            Command(commands_, "UNWATCH");
            return false;
        }
        const std::string before =
            got->type == REDIS_REPLY_STRING ? std::string(got->str, got->len) : "";
        Rooms scratch(random_, limits_);
        if (auto room = RoomFromText(before)) {
            MarkDead(*room, now);
            scratch.Adopt(std::make_unique<Room>(*room));
        } else if (!before.empty()) {
            // Not a line this build writes (another version's, or damaged): left as it is.
            Command(commands_, "UNWATCH");
            return false;
        }
        std::vector<Outgoing> said;
        action(scratch, said);
        const std::unique_ptr<Room> after = scratch.Release(code);
        const std::string text = after ? RoomText(*after) : "";
        if (text == before) {  // a refusal, or nothing to do: nothing to write
            Command(commands_, "UNWATCH");
        } else {
            // The room and its place in the count change together, sent as one round trip.
            const std::string live = LiveKey();
            redisAppendCommand(commands_, "MULTI");
            if (after) {
                const Millis life =
                    std::max<Millis>(1, after->lastMove + limits_.roomLife - now) + kKeyMargin;
                redisAppendCommand(commands_, "SET %b %b PX %lld", key.data(), key.size(),
                                   text.data(), text.size(), static_cast<long long>(life));
                redisAppendCommand(commands_, "ZADD %b %lld %b", live.data(), live.size(),
                                   static_cast<long long>(now + life), code.data(), code.size());
            } else {
                redisAppendCommand(commands_, "DEL %b", key.data(), key.size());
                redisAppendCommand(commands_, "ZREM %b %b", live.data(), live.size(), code.data(),
                                   code.size());
            }
            redisAppendCommand(commands_, "EXEC");
            const Reply done = LastOf(commands_, 4);
            if (!done) return false;
            if (done->type == REDIS_REPLY_NIL) continue;  // another process changed it first
            if (done->type != REDIS_REPLY_ARRAY) return false;
        }
        // Which of this process's connections are in the room now.
        if (after) {
            for (const Room::Seat& s : after->seats)
                if (s.connection != 0 && Local(s.connection)) roomOf_[s.connection] = code;
        } else {
            std::erase_if(roomOf_, [&](const auto& e) { return e.second == code; });
        }
        for (Outgoing& o : said) out.push_back(std::move(o));
        return true;
    }
    return false;
}

void RedisRooms::Create(ConnectionId from, const Message& m, Millis now,
                        std::vector<Outgoing>& out) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        Rooms scratch(random_, limits_);
        std::vector<Outgoing> said;
        scratch.Receive(from, m, now, said);
        if (said.empty() || said[0].message.kind != Kind::Room) {
            for (Outgoing& o : said) out.push_back(std::move(o));
            return;
        }
        const std::string code = said[0].message.code;
        const std::unique_ptr<Room> room = scratch.Release(code);
        const std::string key = RoomKey(code), live = LiveKey(), text = RoomText(*room);
        if (!Connected()) break;
        const long long life = limits_.roomLife + kKeyMargin;
        const std::string args[] = {text,
                                    std::to_string(life),
                                    std::to_string(now + life),
                                    std::to_string(now),
                                    std::to_string(limits_.maxRooms),
                                    code};
        const Reply r =
            Command(commands_, "EVAL %s 2 %b %b %b %b %b %b %b %b", kCreateScript, key.data(),
                    key.size(), live.data(), live.size(), args[0].data(), args[0].size(),
                    args[1].data(), args[1].size(), args[2].data(), args[2].size(), args[3].data(),
                    args[3].size(), args[4].data(), args[4].size(), args[5].data(), args[5].size());
        if (!r || r->type != REDIS_REPLY_INTEGER) break;
        if (r->integer == 0) continue;  // the code is taken: draw another
        if (r->integer != 1) break;     // as many rooms as the servers take
        roomOf_[from] = code;
        for (Outgoing& o : said) out.push_back(std::move(o));
        return;
    }
    out.push_back({from, Refusal("busy")});
}

void RedisRooms::Receive(ConnectionId from, const Message& m, Millis now,
                         std::vector<Outgoing>& out) {
    const bool entering = m.kind == Kind::Create || m.kind == Kind::Join || m.kind == Kind::Resume;
    const bool inRoom = m.kind == Kind::Play || m.kind == Kind::Replay || m.kind == Kind::Leave;
    if (m.kind == Kind::Ping) return;
    if (entering && roomOf_.contains(from)) {
        // Still in that room, unless it ended or the seat went to a newer connection.
        bool seated = false;
        const bool ok = Apply(
            roomOf_[from], now,
            [&](Rooms& rooms, std::vector<Outgoing>&) {
                if (const Room* r = rooms.Find(roomOf_[from]))
                    for (const Room::Seat& s : r->seats) seated = seated || s.connection == from;
            },
            out);
        if (!ok) return out.push_back({from, Refusal("busy")});
        if (seated) return out.push_back({from, Refusal("in_room")});
        roomOf_.erase(from);
    }
    if (m.kind == Kind::Create) return Create(from, m, now, out);
    std::string code;
    if (m.kind == Kind::Join || m.kind == Kind::Resume) {
        code = m.code;
    } else if (const auto it = roomOf_.find(from); inRoom && it != roomOf_.end()) {
        code = it->second;
    }
    const auto act = [&](Rooms& rooms, std::vector<Outgoing>& said) {
        rooms.Receive(from, m, now, said);
    };
    if (code.empty() || !CodeText(code)) {
        // No room to read: the rules answer it alone ("no_room", "unexpected kind").
        Rooms scratch(random_, limits_);
        return act(scratch, out);
    }
    if (!Apply(code, now, act, out)) out.push_back({from, Refusal("busy")});
}

void RedisRooms::Gone(ConnectionId connection, Millis now, std::vector<Outgoing>& out) {
    const auto it = roomOf_.find(connection);
    if (it == roomOf_.end()) return;
    const std::string code = it->second;
    roomOf_.erase(it);
    Apply(
        code, now,
        [&](Rooms& rooms, std::vector<Outgoing>& said) { rooms.Gone(connection, now, said); }, out);
    roomOf_.erase(connection);
}

void RedisRooms::Tick(Millis now, std::vector<Outgoing>& out) {
    if (now - lastTick_ < kTickEvery) return;
    lastTick_ = now;
    SayAlive();
    std::set<std::string> codes;
    for (const auto& [c, code] : roomOf_) codes.insert(code);
    // The rooms are read a batch at a time with MGET: a round trip for each of thousands of
    // rooms would hold the server's thread, and every move waiting on it, for that long.
    std::vector<std::string> keys;
    for (const std::string& code : codes) keys.push_back(RoomKey(code));
    std::vector<std::optional<std::string>> texts;  // none: the key is gone
    for (size_t first = 0; first < keys.size(); first += kTickBatch) {
        if (!Connected()) return;
        const size_t n = std::min(kTickBatch, keys.size() - first);
        std::vector<const char*> argv{"MGET"};
        std::vector<size_t> lengths{4};
        for (size_t i = first; i < first + n; ++i) {
            argv.push_back(keys[i].data());
            lengths.push_back(keys[i].size());
        }
        const Reply got(static_cast<redisReply*>(
            redisCommandArgv(commands_, int(argv.size()), argv.data(), lengths.data())));
        if (!got || got->type != REDIS_REPLY_ARRAY || got->elements != n) return;
        for (size_t i = 0; i < n; ++i) {
            const redisReply* e = got->element[i];
            if (e->type == REDIS_REPLY_STRING)
                texts.emplace_back(std::string(e->str, e->len));
            else
                texts.emplace_back(std::nullopt);
        }
    }
    std::map<uint32_t, bool> alive;  // each other process looked up once a tick
    size_t index = 0;
    for (const std::string& code : codes) {
        const std::optional<std::string>& text = texts[index++];
        if (!text) {
            // Ended elsewhere (left, or expired when no server was there to say it).
            std::erase_if(roomOf_, [&](const auto& e) { return e.second == code; });
            continue;
        }
        const auto room = RoomFromText(*text);
        if (!room) continue;
        Room seen = *room;
        MarkDead(seen, now, &alive);
        if (RoomText(seen) != RoomText(*room)) {
            // The friend's process is gone: the seat is away from now, and this side is told.
            Apply(
                code, now,
                [&](Rooms& rooms, std::vector<Outgoing>& said) {
                    const Room* r = rooms.Find(code);
                    if (!r || !r->started) return;
                    for (size_t i = 0; i < 2; ++i) {
                        const Room::Seat &away = r->seats[i], &other = r->seats[1 - i];
                        if (!away.taken || away.connection != 0 || away.awaySince != now ||
                            other.connection == 0)
                            continue;
                        Message m;
                        m.kind = Kind::Friend;
                        m.state = "away";
                        m.seconds = int(limits_.awayGrace / 1000);
                        said.push_back({other.connection, m});
                    }
                },
                out);
        }
        if (now - room->lastMove < limits_.roomLife) continue;
        Apply(
            code, now, [&](Rooms& rooms, std::vector<Outgoing>& said) { rooms.Tick(now, said); },
            out);
    }
}

void RedisRooms::Forward(const Outgoing& o) {
    if (!Connected()) return;
    const std::string line = std::to_string(o.to) + (o.close ? " 1 " : " 0 ") + Write(o.message);
    const std::string channel = Channel(uint32_t(o.to >> 32));
    if (!Command(commands_, "PUBLISH %b %b", channel.data(), channel.size(), line.data(),
                 line.size()))
        ++failures_;
}

}  // namespace vorlix::online
