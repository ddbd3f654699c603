#pragma once
// `vorlix serve`: the WebSocket server of online play on Boost.Beast, one thread running one
// I/O context, the rooms (rooms.h) touched by that thread alone: in memory, or in Redis shared
// with other server processes (redis_rooms.h). It also serves the browser
// build's page files from one folder, so that a phone opening the server's address plays.
//
// What a connection may do, whoever is at the other end:
//   - an HTTP request: its header at most 8 KB, no body; GET or HEAD of a file inside the page
//     folder (a path of letters, digits, '.', '-', '_' and '/', no part beginning with a dot,
//     and the file, links followed, still inside the folder), or the WebSocket upgrade; a
//     file is sent as its compressed copy to a browser that takes it, with an ETag that a
//     browser's next request may name to get "304 Not Modified" instead;
//   - the upgrade only from a page of this server (an Origin header, when there is one, naming
//     the Host the request was sent to: a browser then cannot be made to play from another
//     site's page);
//   - messages of at most 1 KB (protocol.h), text only, at most `burst` at once and `rate` a
//     second on average; quiet for idleSeconds and the connection closes.
// Whatever breaks these closes that connection alone, with a reason. The log holds the port
// and counters only: no address, no code, no token.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "online/redis_store.h"

namespace vorlix::online {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    uint16_t port = 8080;        // 0: any free port (Port() tells which)
    std::filesystem::path page;  // empty: no page files
    int idleSeconds = 120;
    int maxConnections = 10000;
    int64_t roomLifeMs = 60 * 60 * 1000;
    int64_t awayGraceMs = 60 * 1000;
    // Messages a second on average, and at once: a person plays a move a second at most.
    double rate = 10, burst = 20;
    bool stopOnSignals = false;  // SIGINT and SIGTERM end Run
    // Rooms in Redis, shared with other server processes (redis_rooms.h); none: in memory.
    std::optional<RedisAddress> redis;
};

// The file of the page folder `root` that a request's target names, or none (see above).
std::optional<std::filesystem::path> PageFile(const std::filesystem::path& root,
                                              std::string_view target);

// What is sent for a page file `file` (as PageFile found it) to a browser whose
// Accept-Encoding header is `accepted`: its Brotli copy (FILE.br), else its gzip copy
// (FILE.gz), when the browser takes that encoding and the copy lies in the folder too; else
// the file itself, with no encoding.
struct PageCopy {
    std::filesystem::path file;
    std::string_view encoding;  // "br", "gzip", or empty
};
PageCopy ChoosePageCopy(const std::filesystem::path& root, const std::filesystem::path& file,
                        std::string_view accepted);
// Whether an Accept-Encoding header takes `encoding` (named, or "*", and not with q=0).
bool TakesEncoding(std::string_view accepted, std::string_view encoding);

class Server {
  public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the port (and connects to Redis when asked); false, with `error` set, when it
    // cannot.
    bool Listen(std::string& error);
    uint16_t Port() const;
    // Runs until Stop (from any thread).
    void Run();
    void Stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorlix::online
