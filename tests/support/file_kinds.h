#pragma once
// Files of the kinds that are not regular files, for tests of what the game does when one
// stands where it expects its own file.
//
//   MakeSocket(f)   a Unix socket bound at `f` (closed at once: the name stays); false when the
//                   path is too long for a socket or the machine refuses it
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace vx::test {

inline bool MakeSocket(const std::filesystem::path& f) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (f.string().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, f.c_str());
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made =
        s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (s >= 0) ::close(s);
    return made;
}

}  // namespace vx::test
