#pragma once
// The page's connection to the online server: the browser's WebSocket (Emscripten's API), in
// the page's own event loop. It speaks only to the server that served the page: ws:// for a
// page on http, wss:// for one on https, to the page's own host and port. Whatever address a
// session asks for, nothing else is dialled, so no setting or address of the page can send a
// visitor's moves elsewhere (the server's same-origin check holds the other end).
#include <memory>
#include <string>

#include "online/link.h"

namespace vx::web {

// The WebSocket address of the server that served the page ("ws://HOST:PORT/").
std::string PageServer();
// The page's own address with `room` set to `code`, for a friend to open: its scheme, host,
// port and path, nothing else of the address it was opened with.
std::string RoomLink(const std::string& code);
// A new connection to the page's server.
std::unique_ptr<vorlix::online::Link> NewPageLink();

}  // namespace vx::web
