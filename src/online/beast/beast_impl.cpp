// The compiled part of Asio and Beast (see beast.h), once for the whole program.
#include "online/beast/beast.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// clang-format off
#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
// clang-format on
#pragma GCC diagnostic pop
