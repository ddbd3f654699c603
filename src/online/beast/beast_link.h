#pragma once
// The desktop's connection to the server: Boost.Beast on a thread of its own, which the frame
// loop never waits for. Only ws:// addresses (host and port) are taken; a TLS proxy in front of
// the server serves the browser's wss:// (docs/online.md).
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/link.h"

namespace vorlix::online {

class BeastLink : public Link {
  public:
    BeastLink();
    ~BeastLink() override;
    void Open(const std::string& address) override;
    void Send(std::string text) override;
    void Close() override;
    std::vector<LinkEvent> Take() override;
    // Drops the connection without a closing handshake, as a lost network or a killed program
    // would (for tests).
    void Drop();

    struct Worker;

  private:
    void Stop();

    std::shared_ptr<Worker> worker_;
    std::thread thread_;
};

}  // namespace vorlix::online
