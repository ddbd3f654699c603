#pragma once
// Boost.Beast and Asio as the server and the desktop's connection use them. Boost 1.74's Asio
// uses std::exchange without including <utility>, so it comes first here.
#include <utility>
// Asio's and Beast's own functions are compiled once, in beast_impl.cpp, instead of inline in
// every file that includes this one: the server, the connection, the load tool and their tests
// each take a quarter less to build.
#ifndef BOOST_ASIO_SEPARATE_COMPILATION
#define BOOST_ASIO_SEPARATE_COMPILATION
#endif
#ifndef BOOST_BEAST_SEPARATE_COMPILATION
#define BOOST_BEAST_SEPARATE_COMPILATION
#endif
// GCC's optimiser warns of a Boost.Optional inside Beast's HTTP parser that is never read
// uninitialised (a known false warning of g++ 12 at -O2).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// clang-format off
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
// clang-format on
#pragma GCC diagnostic pop
