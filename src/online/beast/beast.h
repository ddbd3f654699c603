#pragma once
// Boost.Beast and Asio as the server and the desktop's connection use them. Boost 1.74's Asio
// uses std::exchange without including <utility>, so it comes first here.
#include <utility>
// clang-format off
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
// clang-format on
