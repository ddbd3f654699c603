#pragma once
// The rooms of `vorlix serve --redis URL`: kept in Redis, so that several server processes
// serve the same rooms and one can be restarted, or lose its machine, without ending a match.
//
// Each action is the in-memory rules of rooms.h applied to the one room it concerns, read
// from Redis and written back with optimistic locking: WATCH the room's key, read it, apply,
// then MULTI/SET/EXEC. When another process changed the room meanwhile, EXEC does nothing and
// the action is tried again on the new room. No process owns a room, so a killed one leaves
// no lease to wait out; the cost is a few round trips per action.
//
// Connection ids carry their process's id in their high 32 bits. A message for a connection
// of another process is published on that process's channel ("vorlix:server:ID"), which it
// subscribes to; the line is "CONNECTION CLOSE MESSAGE".
//
// Each process says it is alive with a key ("vorlix:alive:ID") that it renews every two
// seconds and that expires after six: a seat whose connection's process has no such key is
// away from then on, as if its connection had dropped, so its friend is told and may leave.
//
// The count of rooms is bounded over all processes as one process bounds its own: a create
// checks the count and writes the room in one script, and every write of a room keeps its
// place in the count (a sorted set, see LiveKey).
//
// Calls to Redis block the server's thread (a round trip on the same network is tens of
// microseconds); when Redis cannot be reached, actions are refused "busy" and the server
// tries to connect again at the next one.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/redis_store.h"
#include "online/rooms.h"

struct redisContext;

namespace vorlix::online {

class RedisRooms {
  public:
    // `deliver` is called on the subscriber's thread with each message another process sent
    // to a connection of this one.
    RedisRooms(RedisAddress address, Limits limits, RandomBytes random = SystemRandomBytes);
    ~RedisRooms();
    RedisRooms(const RedisRooms&) = delete;
    RedisRooms& operator=(const RedisRooms&) = delete;

    // Connects and subscribes; false, with `error` set (never the address), when it cannot.
    bool Start(std::function<void(Outgoing)> deliver, std::string& error);
    void Stop();

    uint32_t ServerId() const { return serverId_; }
    bool Local(ConnectionId c) const { return c >> 32 == serverId_; }

    void Receive(ConnectionId from, const Message& message, Millis now, std::vector<Outgoing>& out);
    void Gone(ConnectionId connection, Millis now, std::vector<Outgoing>& out);
    void Tick(Millis now, std::vector<Outgoing>& out);
    // A message for a connection of another process.
    void Forward(const Outgoing& o);

    static std::string RoomKey(std::string_view code) { return "vorlix:room:" + std::string(code); }
    // The rooms alive, for their bound (Limits::maxRooms) over all processes: a sorted set of
    // codes, each scored by the time its room's key expires.
    static std::string LiveKey() { return "vorlix:rooms"; }
    static std::string AliveKey(uint32_t serverId) {
        return "vorlix:alive:" + std::to_string(serverId);
    }
    static std::string Channel(uint32_t serverId) {
        return "vorlix:server:" + std::to_string(serverId);
    }
    uint64_t failures() const { return failures_; }

  private:
    using Action = std::function<void(Rooms&, std::vector<Outgoing>&)>;
    // Applies `action` to the room `code` as stored; false when Redis failed.
    bool Apply(const std::string& code, Millis now, const Action& action,
               std::vector<Outgoing>& out);
    void Create(ConnectionId from, const Message& m, Millis now, std::vector<Outgoing>& out);
    bool Connected();
    bool SayAlive();
    // Seats whose connection's process is gone count as away from `now`; `known` keeps what
    // was learnt of each process for the next rooms.
    void MarkDead(Room& room, Millis now, std::map<uint32_t, bool>* known = nullptr);
    void Listen();

    RedisAddress address_;
    Limits limits_;
    RandomBytes random_;
    uint32_t serverId_ = 0;
    redisContext* commands_ = nullptr;
    redisContext* subscriber_ = nullptr;
    std::mutex subscriberLock_;
    std::atomic<bool> stopping_{false};
    std::thread listener_;
    std::function<void(Outgoing)> deliver_;
    std::map<ConnectionId, std::string> roomOf_;  // this process's connections
    Millis lastTick_ = 0;
    uint64_t failures_ = 0;
};

}  // namespace vorlix::online
