/*
 * Serves page files over plain HTTP and room messages over WebSocket from one port. Server::Impl
 * wraps each accepted socket in a Peer, which reads one request and either answers it and ends, or
 * upgrades and enters `sessions` under its connection id. A client's message goes from its Peer
 * through Impl::Receive to the room rules, in memory or in Redis, and the messages they produce go
 * through Impl::Deliver to the peers concerned. The handlers run on the thread that calls Run, so
 * `sessions` and the peers need no lock. Listen must succeed before Port and Run are called.
 */
#include "online/beast/server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <variant>

#include "core/files.h"
#include "core/log.h"
#include "online/beast/beast.h"
#include "online/beast/redis_rooms.h"
#include "online/protocol.h"
#include "online/rooms.h"

namespace vorlix::online {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr size_t kMaxPageFile = size_t(64) << 20;
// The message being written counts too, as it stays in the queue until its write is done.
constexpr size_t kMaxQueued = 64;  // messages waiting to be written to one connection

// The steady clock never jumps when the machine's time is set, so room lives and the message rate
// depend only on time that passed. It means nothing in another process, hence WallNow below.
Millis Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Rooms in Redis are read by processes on other machines: their times are the wall clock's.
Millis WallNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The extension is compared as written, so ".PNG" falls to the last line. That type matters
// because answers are sent with nosniff, and a browser then does not guess a better one.
std::string_view ContentType(const std::filesystem::path& p) {
    const std::string ext = p.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js" || ext == ".mjs") return "text/javascript";
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".json" || ext == ".webmanifest") return "application/manifest+json";
    if (ext == ".css") return "text/css";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    return "application/octet-stream";
}

// The tag of a file's bytes (FNV-1a, 64 bits): equal bytes, equal tags, across restarts too.
std::string EntityTag(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string tag = "\"";
    // From the highest four bits to the lowest: 16 digits, leading zeros kept. The quotes are part
    // of an HTTP entity tag, so the result has 18 characters and can be compared with the header
    // as it arrives.
    for (int shift = 60; shift >= 0; shift -= 4) tag += kHex[(h >> shift) & 0xf];
    return tag + "\"";
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool SameLetters(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    // The casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Whether an Accept-Encoding header allows `encoding`. An entry that names it decides at once,
// while "*" is only remembered for the end, so their order does not matter: "*, br;q=0" refuses br
// and still allows gzip. An empty header allows nothing, and the plain file is sent.
bool TakesEncoding(std::string_view accepted, std::string_view encoding) {
    bool taken = false;
    while (!accepted.empty()) {
        const size_t comma = accepted.find(',');
        std::string_view item = accepted.substr(0, comma);
        accepted =
            comma == std::string_view::npos ? std::string_view() : accepted.substr(comma + 1);
        const size_t semicolon = item.find(';');
        const std::string_view name = Trimmed(item.substr(0, semicolon));
        // "q=0" (or 0.0, 0.000) refuses it, whatever else the header says.
        bool refused = false;
        if (semicolon != std::string_view::npos) {
            std::string_view q = Trimmed(item.substr(semicolon + 1));
            if (q.size() >= 2 && (q[0] == 'q' || q[0] == 'Q') && q[1] == '=') {
                q.remove_prefix(2);
                // Only zeros and dots after "q=" mean zero: "0.000" refuses, "0.5" does not
                // because of its 5. Weights above zero are not ranked, and an empty value is no
                // refusal.
                refused = !q.empty() && q.find_first_not_of("0.") == std::string_view::npos;
            }
        }
        if (SameLetters(name, encoding)) return !refused;
        if (name == "*") taken = !refused;
    }
    return taken;
}

// Picks the bytes to send for `file`, which must be a path PageFile returned: it is canonical, so
// taking it relative to the canonical root gives a plain path inside the folder. For
// "play/index.html" it looks for "play/index.html.br", then "play/index.html.gz", so br wins when
// both are accepted and exist. Without a usable copy the file itself is returned with an empty
// encoding.
PageCopy ChoosePageCopy(const std::filesystem::path& root, const std::filesystem::path& file,
                        std::string_view accepted) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::canonical(root, ec);
    if (!ec) {
        const std::string rel = file.lexically_relative(base).generic_string();
        for (const auto& [encoding, suffix] :
             {std::pair<std::string_view, std::string_view>{"br", ".br"}, {"gzip", ".gz"}}) {
            if (!TakesEncoding(accepted, encoding)) continue;
            // The copy is held to the same rules as any file of the folder.
            if (auto copy = PageFile(root, "/" + rel + std::string(suffix)))
                return {*copy, encoding};
        }
    }
    return {file, {}};
}

// The page file a request's target names, or none: see server.h for what is allowed.
std::optional<std::filesystem::path> PageFile(const std::filesystem::path& root,
                                              std::string_view target) {
    // An empty root means no page is served. It must end here, before it is taken for a path.
    if (root.empty()) return std::nullopt;
    target = target.substr(0, target.find('?'));
    if (target.empty() || target.front() != '/') return std::nullopt;
    std::string rel(target.substr(1));
    // A folder stands for its index: "/" gives "index.html" and "/play/?x=1" gives
    // "play/index.html", as the query was cut above.
    if (rel.empty() || rel.back() == '/') rel += "index.html";
    if (rel.size() > 200) return std::nullopt;
    bool partStart = true;
    for (char c : rel) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == '/';
        // No part may be empty or start with a dot, which rules out "..", hidden files and "//".
        // Percent escapes are never decoded: '%' is not among the allowed characters, so
        // "/%2e%2e/x" is refused as it stands.
        if (!ok || (partStart && (c == '.' || c == '/'))) return std::nullopt;
        partStart = c == '/';
    }
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::canonical(root, ec);
    if (ec) return std::nullopt;
    // canonical also fails when nothing exists at the path, so a missing file ends here as none.
    const std::filesystem::path file = std::filesystem::canonical(base / rel, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    // Links are followed, so the place where the file really lies is checked.
    const auto [b, f] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    // The paths are compared part by part, not as text: with the root "/srv/page", a file in
    // "/srv/page2" differs at the last part of the root and is refused.
    if (b != base.end()) return std::nullopt;
    return file;
}

class Peer;

// The state shared by the acceptor, the timer and the peers. The order of members counts:
// `options` is set before `rooms`, whose limits are read from it, and `io` is destroyed after the
// acceptor, the timer and `redis`, which all use it.
struct Server::Impl {
    ServerOptions options;
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer tick{io};
    Rooms rooms;
    // Null when rooms are kept in memory. When set, `rooms` stays unused and every action goes to
    // Redis instead.
    std::unique_ptr<RedisRooms> redis;
    // Only connections whose WebSocket handshake is done. The pointers are weak: a peer is kept
    // alive by its own pending handlers, and goes when the last of them has run.
    std::map<ConnectionId, std::weak_ptr<Peer>> sessions;
    ConnectionId next = 1;
    uint64_t accepted = 0, refused = 0, closedForFault = 0;

    explicit Impl(ServerOptions o)
        : options(std::move(o)),
          rooms(SystemRandomBytes, Limits{options.roomLifeMs, options.awayGraceMs}) {
        if (options.redis) {
            redis = std::make_unique<RedisRooms>(*options.redis,
                                                 Limits{options.roomLifeMs, options.awayGraceMs});
            // The server id fills the high half, which is what RedisRooms::Local tests. For server
            // 5 the first id is 5 * 4294967296 + 1 = 21474836481, and shifting it right by 32
            // gives 5 again.
            next = (uint64_t(redis->ServerId()) << 32) + 1;
        }
    }

    // Each store has one clock, here as in Tick and Gone. Mixing them would compare times with
    // different starting points, and rooms would expire at once or not at all.
    void Receive(ConnectionId from, const Message& m, std::vector<Outgoing>& out) {
        if (redis) return redis->Receive(from, m, WallNow(), out);
        rooms.Receive(from, m, Now(), out);
    }
    void Accept();
    void Tick();
    void Deliver(std::vector<Outgoing>& out);
    void Gone(ConnectionId id);
};

// One connection to the server (named apart from the device's Session of session.h: two classes
// of one name in one namespace would be one class to the linker).
class Peer : public std::enable_shared_from_this<Peer> {
  public:
    // A peer must be owned by a shared_ptr before Start is called, because each asynchronous step
    // captures shared_from_this to keep it alive until its handler has run.
    Peer(Server::Impl& server, tcp::socket socket, ConnectionId id)
        : server_(server), stream_(std::move(socket)), idle_(server.io), id_(id) {}

    void Start() { ReadRequest(); }

    // Queues a message and, with `close`, makes it the last: later ones are dropped, and the
    // connection is closed once the queue is written. It needs `ws_`, so it is called only after
    // the upgrade.
    void Send(const Message& m, bool close) {
        if (closing_) return;
        if (queue_.size() >= kMaxQueued) {
            // A peer that reads nothing while its friend plays on: it goes, not the memory.
            beast::error_code ignored;
            // Closing the socket makes the pending read or write fail, and that handler calls
            // Finish, so the room learns of it in the usual way.
            beast::get_lowest_layer(*ws_).socket().close(ignored);
            return;
        }
        queue_.push_back(Write(m));
        closing_ = close;
        if (close) reason_ = m.reason;
        // A WebSocket stream allows one write at a time. With more than one message queued a write
        // is already running, and its handler takes the next.
        if (queue_.size() == 1) WriteNext();
    }

  private:
    void ReadRequest() {
        parser_.emplace();
        parser_->header_limit(8 * 1024);
        // No request served here needs a body, so one that announces a body fails in the parser.
        parser_->body_limit(0);
        // A client that connects and does not complete its request within ten seconds is dropped.
        stream_.expires_after(std::chrono::seconds(10));
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRequest(ec); });
    }

    void OnRequest(beast::error_code ec) {
        if (ec) return;  // a broken or oversized request: the connection just goes
        const auto& req = parser_->get();
        if (websocket::is_upgrade(req)) return Upgrade();
        ServeFile();
    }

    // Browsers let any page open a WebSocket to any host and send that page's origin along, so the
    // check has to be made here. Host includes a port that is not the default, so the same host on
    // another port is another origin.
    bool SameOrigin() const {
        const auto& req = parser_->get();
        const auto origin = req.find(http::field::origin);
        if (origin == req.end()) return true;  // not a browser: nothing to protect
        const std::string host(req[http::field::host]);
        const std::string_view o(origin->value().data(), origin->value().size());
        return !host.empty() && (o == "http://" + host || o == "https://" + host);
    }

    void Upgrade() {
        if (!SameOrigin()) return Respond(http::status::forbidden, "other origin\n", "");
        // The refusals must come before `stream_` is moved into `ws_` below, since Respond writes
        // to `stream_`.
        if (int(server_.sessions.size()) > server_.options.maxConnections) {
            ++server_.refused;
            return Respond(http::status::service_unavailable, "busy\n", "");
        }
        // The WebSocket stream brings its own timeouts, set two lines below. The request's
        // deadline would otherwise still be running and cut the connection.
        stream_.expires_never();
        ws_.emplace(std::move(stream_));
        ws_->set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_->read_message_max(kMaxBytes);
        ws_->async_accept(parser_->release(), [self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            self->server_.sessions[self->id_] = self->weak_from_this();
            // From here on the rooms may know this id, so Finish has to report its end.
            self->joined_ = true;
            self->ResetIdle();
            self->Read();
        });
    }

    void ServeFile() {
        const auto& req = parser_->get();
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            return Respond(http::status::method_not_allowed, "GET only\n", "");
        const auto file = PageFile(server_.options.page,
                                   std::string_view(req.target().data(), req.target().size()));
        if (!file) return Respond(http::status::not_found, "not found\n", "");
        const auto accepted = req[http::field::accept_encoding];
        const PageCopy copy = ChoosePageCopy(server_.options.page, *file,
                                             std::string_view(accepted.data(), accepted.size()));
        const vx::FileContent content = vx::ReadFileLimited(copy.file, kMaxPageFile);
        if (!content.bytes) return Respond(http::status::not_found, "not found\n", "");
        // The type is the file's own whatever copy is sent (the wasm compiles while it arrives
        // only as application/wasm); the tag is the copy's, as its bytes are what is sent.
        auto res = NewResponse(http::status::ok, ContentType(*file));
        // The same address gives different bytes depending on Accept-Encoding, so a cache must
        // keep them apart, or it could hand a br copy to a client that cannot read it.
        res->set(http::field::vary, "Accept-Encoding");
        if (!copy.encoding.empty())
            res->set(http::field::content_encoding, std::string(copy.encoding));
        const std::string tag = EntityTag(*content.bytes);
        res->set(http::field::etag, tag);
        const auto asked = req[http::field::if_none_match];
        // The header must be exactly this tag, quotes included; anything else gets the full file.
        // As "no-cache" makes browsers ask each time, an unchanged file costs them only this short
        // answer.
        if (std::string_view(asked.data(), asked.size()) == tag) {
            res->result(http::status::not_modified);
            return Answer(std::move(res), true);
        }
        res->body() = *content.bytes;
        Answer(std::move(res), false);
    }

    std::shared_ptr<http::response<http::string_body>> NewResponse(http::status status,
                                                                   std::string_view type) {
        auto res = std::make_shared<http::response<http::string_body>>(status, 11);
        res->set(http::field::content_type, std::string(type.empty() ? "text/plain" : type));
        res->set(http::field::cache_control, "no-cache");
        res->set("X-Content-Type-Options", "nosniff");
        // One request per connection: after the answer nothing more is read, and Answer shuts down
        // the sending side.
        res->keep_alive(false);
        return res;
    }

    void Respond(http::status status, std::string body, std::string_view type) {
        auto res = NewResponse(status, type);
        res->body() = std::move(body);
        Answer(std::move(res), false);
    }

    // `noBody`: an answer that never has one (304).
    void Answer(std::shared_ptr<http::response<http::string_body>> res, bool noBody) {
        const bool head = parser_->get().method() == http::verb::head;
        // The length is set before the body is cleared, so HEAD reports the size GET would send. A
        // 304 gets no length from here.
        if (!noBody) res->prepare_payload();
        if (head || noBody) res->body().clear();
        http::async_write(stream_, *res,
                          [self = shared_from_this(), res](beast::error_code, size_t) {
                              beast::error_code ignored;
                              self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          });
    }

    void ResetIdle() {
        // Setting a new expiry cancels the wait before it, whose handler then sees an error and
        // returns. The weak pointer keeps a waiting timer from holding a finished peer. Pings do
        // not come through OnRead, so only messages count as activity.
        idle_.expires_after(std::chrono::seconds(server_.options.idleSeconds));
        idle_.async_wait([w = weak_from_this()](beast::error_code ec) {
            if (ec) return;
            if (auto self = w.lock()) self->Fault("idle");
        });
    }

    void Read() {
        ws_->async_read(
            in_, [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        // The loop of reads lives in this method: each path that returns before the last line also
        // ends reading.
        if (ec) return Finish();  // closed, dropped, or over 1 KB (Beast closes with 1009)
        if (closing_) return;
        if (!ws_->got_text()) return Fault("binary message");
        const std::string text = beast::buffers_to_string(in_.data());
        // The next read appends to `in_`, so what was copied to `text` must be taken out, or two
        // messages would run together.
        in_.consume(in_.size());
        // The token is taken before the message is parsed, so nonsense counts against the rate as
        // well.
        if (!TakeToken()) return Fault("too many messages");
        ResetIdle();
        auto read = online::Read(text);
        if (auto* bad = std::get_if<std::string>(&read)) return Fault(*bad);
        std::vector<Outgoing> out;
        server_.Receive(id_, std::get<Message>(read), out);
        server_.Deliver(out);
        Read();
    }

    // A bucket that holds at most `burst` messages and regains `rate` per second. At a rate of 5,
    // 200 ms give back 200 * 5 / 1000 = 1 token. A token is taken only when a whole one is there,
    // so the count never falls below zero again and the negative start marks just the first
    // message.
    bool TakeToken() {
        const Millis now = Now();
        if (tokens_ < 0) {
            tokens_ = server_.options.burst;
            lastRefill_ = now;
        }
        const ServerOptions& o = server_.options;
        tokens_ = std::min(o.burst, tokens_ + double(now - lastRefill_) * o.rate / 1000);
        lastRefill_ = now;
        if (tokens_ < 1) return false;
        tokens_ -= 1;
        return true;
    }

    // The client first gets a Closed message with the reason, behind whatever is already queued;
    // the WebSocket close follows when all of it is written.
    void Fault(const std::string& reason) {
        ++server_.closedForFault;
        Message bye;
        bye.kind = Kind::Closed;
        bye.reason = reason;
        Send(bye, true);
    }

    void WriteNext() {
        ws_->text(true);
        // The buffer only points at the front string, so it is removed in the handler and not
        // before. Adding to the back of a deque leaves that string where it is.
        ws_->async_write(asio::buffer(queue_.front()),
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             if (ec) return self->Finish();
                             self->queue_.pop_front();
                             if (!self->queue_.empty()) return self->WriteNext();
                             if (self->closing_) self->CloseNow();
                         });
    }

    void CloseNow() {
        websocket::close_reason why(websocket::close_code::policy_error);
        // A close frame has room for 123 bytes of reason, so a longer one has to be cut.
        why.reason = reason_.substr(0, 100);
        ws_->async_close(why, [self = shared_from_this()](beast::error_code) { self->Finish(); });
    }

    // A failed read, a failed write and a completed close may each end up here for one connection.
    // `joined_` lets only the first of them tell the rooms.
    void Finish() {
        idle_.cancel();
        if (!joined_) return;
        joined_ = false;
        server_.Gone(id_);
    }

    Server::Impl& server_;
    beast::tcp_stream stream_;
    std::optional<websocket::stream<beast::tcp_stream>> ws_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    beast::flat_buffer buffer_;
    beast::flat_buffer in_;
    std::deque<std::string> queue_;
    asio::steady_timer idle_;
    ConnectionId id_;
    bool joined_ = false;
    bool closing_ = false;
    std::string reason_;
    double tokens_ = -1;  // full at the first message
    Millis lastRefill_ = 0;
};

void Server::Impl::Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        // The acceptor was closed, so the loop ends. Other errors concern one connection, and
        // accepting goes on.
        if (ec == asio::error::operation_aborted) return;
        if (!ec) {
            ++accepted;
            // Moves are small messages that must not wait for more to fill a packet.
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            // Page requests use up ids too. An id is not used twice in a run, so a late message
            // cannot reach a newer connection.
            std::make_shared<Peer>(*this, std::move(socket), next++)->Start();
        }
        Accept();
    });
}

void Server::Impl::Tick() {
    tick.expires_after(std::chrono::seconds(1));
    tick.async_wait([this](beast::error_code ec) {
        if (ec) return;
        std::vector<Outgoing> out;
        if (redis) {
            redis->Tick(WallNow(), out);
        } else {
            rooms.Tick(Now(), out);
        }
        Deliver(out);
        // The timer is set again only after the work, so ticks never overlap, and a slow round of
        // Redis calls delays the next one.
        Tick();
    });
}

void Server::Impl::Deliver(std::vector<Outgoing>& out) {
    for (const Outgoing& o : out) {
        const auto it = sessions.find(o.to);
        // Either the connection is another process's, or it was here and has ended, in which case
        // the message is dropped. A message that came in through Redis is for a local id, so it is
        // not forwarded again.
        if (it == sessions.end()) {
            // A seat served by another process: it gets the message through Redis.
            if (redis && !redis->Local(o.to)) redis->Forward(o);
            continue;
        }
        if (auto s = it->second.lock()) s->Send(o.message, o.close);
    }
}

void Server::Impl::Gone(ConnectionId id) {
    // The session goes first, so that nothing the rooms produce now is sent to the peer that is
    // ending.
    sessions.erase(id);
    std::vector<Outgoing> out;
    if (redis) {
        redis->Gone(id, WallNow(), out);
    } else {
        rooms.Gone(id, Now(), out);
    }
    Deliver(out);
}

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Defined here, where Impl is complete, as the unique_ptr needs the full type to delete it.
Server::~Server() = default;

// Opens the port, then connects to Redis if it is used. Each step runs only when those before it
// succeeded, so `error` tells of the first failure and a port that cannot be bound never starts
// the subscriber.
bool Server::Listen(std::string& error) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(impl_->options.bind, ec);
    if (ec) {
        error = "not an address to listen on";
        return false;
    }
    const tcp::endpoint at(address, impl_->options.port);
    impl_->acceptor.open(at.protocol(), ec);
    if (!ec) impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(at, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (impl_->redis) {
        // Messages for this process's connections arrive on the subscriber's thread; they are
        // sent from the server's own.
        Impl* impl = impl_.get();
        const auto deliver = [impl](Outgoing o) {
            // Deliver reads `sessions`, which belongs to the server's thread. What is posted
            // before Run waits in `io` until it starts.
            asio::post(impl->io, [impl, o = std::move(o)] {
                std::vector<Outgoing> one{o};
                impl->Deliver(one);
            });
        };
        if (!impl_->redis->Start(deliver, error)) return false;
    }
    return true;
}

// The port really bound, which differs from the option when that is 0 and the system chose one.
uint16_t Server::Port() const {
    return impl_->acceptor.local_endpoint().port();
}

// Blocks until `io` is stopped, by a signal or by Stop: the tick is always set again, so the loop
// does not run out of work by itself.
void Server::Run() {
    impl_->Accept();
    impl_->Tick();
    asio::signal_set signals(impl_->io);
    if (impl_->options.stopOnSignals) {
        signals.add(SIGINT);
        signals.add(SIGTERM);
        signals.async_wait([this](beast::error_code ec, int) {
            if (!ec) impl_->io.stop();
        });
    }
    impl_->io.run();
    // Ends the subscriber while `io` still exists, since its thread posts there.
    if (impl_->redis) impl_->redis->Stop();
    vx::Log::Line("online: " + std::to_string(impl_->accepted) + " connections, " +
                  std::to_string(impl_->closedForFault) + " closed for a fault, " +
                  std::to_string(impl_->refused) + " refused when busy");
}

void Server::Stop() {
    // Posted, so it may be called from another thread, and a call made before Run takes effect
    // once the loop starts.
    asio::post(impl_->io, [this] { impl_->io.stop(); });
}

}  // namespace vorlix::online
