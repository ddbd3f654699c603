#include "platform/web/web_link.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/websocket.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "online/rooms.h"

// The page's loop pauses while nothing moves (web_window.cpp); a message wakes it.
extern "C" void vorlix_web_wake();

namespace vx::web {
namespace {

using vorlix::online::Link;
using vorlix::online::LinkEvent;

// The page's own origin as a WebSocket address, with the folder of the page as its path (a
// server behind a proxy is reached where its page is); empty for a page no server sent.
EM_JS(char*, PageServerText, (), {
    var scheme = {'https:' : 'wss://', 'http:' : 'ws://'}[location.protocol];
    if (!scheme || !location.host) return allocateUTF8("");
    var folder = location.pathname.slice(0, location.pathname.lastIndexOf('/') + 1) || '/';
    return allocateUTF8(scheme + location.host + folder);
});
// `code` has been checked against the rooms' alphabet before it gets here.
EM_JS(char*, RoomLinkText, (const char* code), {
    var u = new URL(location.href);
    u.username = "";
    u.password = "";
    u.search = "";
    u.hash = "";
    u.searchParams.set('room', UTF8ToString(code));
    // The page keeps the last link it made, for the browser test and a curious visitor.
    Module['vorlixRoomLink'] = u.href;
    return allocateUTF8(u.href);
});

std::string Taken(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// The session's clocks (its pings, the waits before it opens a lost connection again) run on
// game time, which stands still while the page's loop is paused: while a connection is wanted
// the loop is woken this often, a frame that costs next to nothing.
constexpr double kWakeEveryMs = 1000;
// After a connection was lost, how long the wakes go on for the session to open it again
// (its reconnection gives up after a minute).
constexpr double kWakeAfterLossMs = 75 * 1000;

class PageLink : public Link {
  public:
    // A connection still open goes with its link, rather than waiting for the server's idle time.
    ~PageLink() override {
        Forget(true);
        StopWaking();
    }

    void Open(const std::string& /*asked: a page speaks only to its own server*/) override {
        Forget(true);
        wanted_ = true;
        lostAt_ = -1;
        StartWaking();
        const std::string url = PageServer();
        if (url.empty() || !emscripten_websocket_is_supported()) {
            Lost("this page cannot reach a server");
            return;
        }
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = url.c_str();
        attributes.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
        if (socket <= 0) {
            Lost("cannot reach the server");
            return;
        }
        socket_ = socket;
        emscripten_websocket_set_onopen_callback(socket_, this, OnOpen);
        emscripten_websocket_set_onmessage_callback(socket_, this, OnMessage);
        emscripten_websocket_set_onclose_callback(socket_, this, OnClose);
    }

    // A session sends once the connection is open (its create, join or resume waits for
    // Opened); what comes while none is open has nowhere to go and is dropped.
    void Send(std::string text) override {
        if (socket_ && open_) emscripten_websocket_send_utf8_text(socket_, text.c_str());
    }

    void Close() override {
        wanted_ = false;
        StopWaking();
        if (!socket_) return;
        Forget(true);
        Push(LinkEvent::Type::Closed, "closed");
    }

    std::vector<LinkEvent> Take() override { return std::exchange(events_, {}); }

  private:
    static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        auto& link = *static_cast<PageLink*>(self);
        link.open_ = true;
        link.Push(LinkEvent::Type::Opened);
        return EM_TRUE;
    }

    static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
        // The server sends text only; the count holds the terminating zero.
        if (!e->isText || e->numBytes == 0) return EM_TRUE;
        static_cast<PageLink*>(self)->Push(
            LinkEvent::Type::Text,
            std::string(reinterpret_cast<const char*>(e->data), e->numBytes - 1));
        return EM_TRUE;
    }

    static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* self) {
        auto& link = *static_cast<PageLink*>(self);
        const std::string said(e->reason, strnlen(e->reason, sizeof(e->reason)));
        link.Forget(false);
        link.Lost(said.empty() ? "connection lost" : said);
        return EM_TRUE;
    }

    void Push(LinkEvent::Type type, std::string text = {}) {
        events_.push_back({type, std::move(text)});
        vorlix_web_wake();
    }

    void Lost(const std::string& why) {
        lostAt_ = emscripten_get_now();
        Push(LinkEvent::Type::Closed, why);
    }

    // Lets the socket go: no callback of it reaches this link any more. `close` closes it
    // first (an open one with a normal closing handshake).
    void Forget(bool close) {
        if (!socket_) return;
        if (close) emscripten_websocket_close(socket_, 1000, "");
        emscripten_websocket_delete(socket_);
        socket_ = 0;
        open_ = false;
    }

    void StartWaking() {
        if (!interval_) interval_ = emscripten_set_interval(Tick, kWakeEveryMs, this);
    }
    void StopWaking() {
        if (interval_) emscripten_clear_interval(interval_);
        interval_ = 0;
    }
    static void Tick(void* self) {
        auto& link = *static_cast<PageLink*>(self);
        // Given up: no connection open and none asked for since the loss.
        if (!link.socket_ && link.lostAt_ >= 0 &&
            emscripten_get_now() - link.lostAt_ > kWakeAfterLossMs) {
            link.StopWaking();
            return;
        }
        if (link.wanted_) vorlix_web_wake();
    }

    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    bool open_ = false;
    bool wanted_ = false;
    double lostAt_ = -1;  // page time of the last loss; -1 while none
    long interval_ = 0;
    std::vector<LinkEvent> events_;
};

}  // namespace

std::string PageServer() {
    return Taken(PageServerText());
}

std::string RoomLink(const std::string& code) {
    if (!vorlix::online::IsRoomCode(code)) return "";
    return Taken(RoomLinkText(code.c_str()));
}

std::unique_ptr<Link> NewPageLink() {
    return std::make_unique<PageLink>();
}

}  // namespace vx::web
