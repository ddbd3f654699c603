#pragma once
// A WebSocket connection as a session (session.h) sees it: opened, texts sent and received,
// closed. The desktop's runs on a thread of its own (beast/beast_link.h) and the browser's in
// the page's event loop; either way, what arrives waits in Take for the frame loop to collect,
// so the frame never waits on the network.
#include <memory>
#include <string>
#include <vector>

namespace vorlix::online {

struct LinkEvent {
    enum class Type { Opened, Text, Closed } type;
    std::string text;  // a message, or why it closed
};

class Link {
  public:
    virtual ~Link() = default;
    // Connects to a ws:// address; an earlier connection is closed first.
    virtual void Open(const std::string& address) = 0;
    virtual void Send(std::string text) = 0;
    virtual void Close() = 0;
    // What happened since the last call, in order.
    virtual std::vector<LinkEvent> Take() = 0;
};

}  // namespace vorlix::online
