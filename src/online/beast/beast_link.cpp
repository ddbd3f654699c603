/*
 * Runs a WebSocket client on a thread of its own and reports what happens there as a list of
 * events. The public calls post their work to that thread, so the stream, the outgoing queue and
 * the flags need no lock; the event list is shared with the caller under a mutex. Opening is a
 * chain of resolve, connect, handshake and read, each step started by the handler of the one
 * before, and an error in any of them ends in Fail.
 */
#include "online/beast/beast_link.h"

#include <deque>
#include <optional>

#include "online/beast/beast.h"
#include "online/protocol.h"

namespace vorlix::online {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

struct Address {
    std::string host, port, path;
};

// ws://HOST:PORT[/PATH]: nothing else is dialled.
std::optional<Address> ParseAddress(const std::string& text) {
    constexpr std::string_view kScheme = "ws://";
    if (text.rfind(kScheme, 0) != 0) return std::nullopt;
    std::string rest = text.substr(kScheme.size());
    Address a;
    const size_t slash = rest.find('/');
    a.path = slash == std::string::npos ? "/" : rest.substr(slash);
    rest = rest.substr(0, slash);
    // The last colon splits host from port: "host:8080/a" gives "host", "8080" and the path "/a".
    // A missing host or port is refused.
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    a.host = rest.substr(0, colon);
    a.port = rest.substr(colon + 1);
    if (a.port.empty() || a.port.size() > 5 ||
        a.port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return a;
}

}  // namespace

// Each pending handler holds a shared_ptr to the Worker, so the stream and buffers it uses outlive
// the operation.
struct BeastLink::Worker : std::enable_shared_from_this<Worker> {
    asio::io_context io{1};
    tcp::resolver resolver{io};
    websocket::stream<beast::tcp_stream> ws{io};
    beast::flat_buffer in;
    std::deque<std::string> out;
    bool open = false, closed = false;
    Address address;

    std::mutex lock;
    std::vector<LinkEvent> events;

    void Push(LinkEvent::Type type, std::string text = {}) {
        std::lock_guard<std::mutex> hold(lock);
        events.push_back({type, std::move(text)});
    }

    // The first reason wins: closing the socket makes pending operations fail and call back here,
    // where `closed` stops a second Closed event.
    void Fail(const std::string& why) {
        if (closed) return;
        closed = true;
        open = false;
        Push(LinkEvent::Type::Closed, why);
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    void Start() {
        auto self = shared_from_this();
        resolver.async_resolve(
            address.host, address.port,
            [self](beast::error_code ec, tcp::resolver::results_type found) {
                if (ec) return self->Fail("cannot find the server");
                // Bounds the connection attempt to ten seconds; past that, async_connect reports
                // an error.
                beast::get_lowest_layer(self->ws).expires_after(std::chrono::seconds(10));
                beast::get_lowest_layer(self->ws).async_connect(
                    found, [self](beast::error_code ec2, const tcp::endpoint&) {
                        if (ec2) return self->Fail("cannot reach the server");
                        beast::error_code ignored;
                        beast::get_lowest_layer(self->ws).socket().set_option(tcp::no_delay(true),
                                                                              ignored);
                        self->Handshake();
                    });
            });
    }

    void Handshake() {
        auto self = shared_from_this();
        // The connect timer has to be off before the WebSocket stream's own timeouts take over, or
        // it would still cut the connection at ten seconds.
        beast::get_lowest_layer(ws).expires_never();
        ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        ws.read_message_max(64 * 1024);
        ws.async_handshake(address.host + ":" + address.port, address.path,
                           [self](beast::error_code ec) {
                               if (ec) return self->Fail("the server refused the connection");
                               self->open = true;
                               self->Push(LinkEvent::Type::Opened);
                               // Texts sent while the connection was opening have waited in the
                               // queue.
                               if (!self->out.empty()) self->WriteNext();
                               self->Read();
                           });
    }

    void Read() {
        auto self = shared_from_this();
        ws.async_read(in, [self](beast::error_code ec, size_t) {
            if (ec) {
                const auto& said = self->ws.reason().reason;
                const std::string why = said.empty() ? std::string("connection lost")
                                                     : std::string(said.data(), said.size());
                return self->Fail(why);
            }
            self->Push(LinkEvent::Type::Text, beast::buffers_to_string(self->in.data()));
            // Without this the next message would be appended to the one just delivered.
            self->in.consume(self->in.size());
            self->Read();
        });
    }

    void Send(std::string text) {
        if (closed) return;
        out.push_back(std::move(text));
        // The stream allows one write at a time. A size of 1 means none is under way; otherwise
        // the handler in WriteNext gets to this text in its turn.
        if (open && out.size() == 1) WriteNext();
    }

    void WriteNext() {
        auto self = shared_from_this();
        ws.text(true);
        // asio::buffer only points at the text, so it stays at the front of the queue until the
        // write is over. Adding to the back of a deque does not move it.
        ws.async_write(asio::buffer(out.front()), [self](beast::error_code ec, size_t) {
            if (ec) return self->Fail("connection lost");
            self->out.pop_front();
            if (!self->out.empty()) self->WriteNext();
        });
    }

    void Close() {
        if (closed) return;
        // Before the handshake is done there is no WebSocket to close politely, so the socket is
        // simply closed.
        if (!open) return Fail("closed");
        auto self = shared_from_this();
        ws.async_close(websocket::close_code::normal,
                       [self](beast::error_code) { self->Fail("closed"); });
    }
};

BeastLink::BeastLink() = default;
BeastLink::~BeastLink() {
    Stop();
}

// The thread must be joined before the worker is released. Events not yet taken go with it.
void BeastLink::Stop() {
    if (worker_) worker_->io.stop();
    if (thread_.joinable()) thread_.join();
    worker_.reset();
}

void BeastLink::Open(const std::string& address) {
    // Ends any earlier connection first: assigning to a std::thread that is still joinable would
    // terminate the program.
    Stop();
    worker_ = std::make_shared<Worker>();
    const auto parsed = ParseAddress(address);
    if (!parsed) {
        // No thread is started, but the worker stays so that Take can deliver this event.
        worker_->Push(LinkEvent::Type::Closed, "not a ws:// address");
        return;
    }
    worker_->address = *parsed;
    auto w = worker_;
    asio::post(w->io, [w] { w->Start(); });
    thread_ = std::thread([w] {
        // Keeps run() from returning when nothing is pending, so later posts are still carried out
        // until Stop.
        auto guard = asio::make_work_guard(w->io);
        w->io.run();
    });
}

void BeastLink::Send(std::string text) {
    if (!worker_) return;
    auto w = worker_;
    asio::post(w->io, [w, text = std::move(text)]() mutable { w->Send(std::move(text)); });
}

void BeastLink::Close() {
    if (!worker_) return;
    auto w = worker_;
    asio::post(w->io, [w] { w->Close(); });
}

void BeastLink::Drop() {
    if (!worker_) return;
    auto w = worker_;
    asio::post(w->io, [w] { w->Fail("dropped"); });
}

std::vector<LinkEvent> BeastLink::Take() {
    if (!worker_) return {};
    std::lock_guard<std::mutex> hold(worker_->lock);
    // Leaves an empty list behind, so each event is handed over once, in order.
    return std::exchange(worker_->events, {});
}

}  // namespace vorlix::online
