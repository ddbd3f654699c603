#pragma once
// The local stand-in for the push service: it hands out a random registration token and
// delivers the messages it is given (Deliver, or the "push_message" setting, "sender|message
// id", once the first message handler is attached).
#include <mutex>
#include <string>
#include <vector>

#include "engine/services.h"

namespace vx {

class LocalPush : public PushService {
  public:
    LocalPush();
    // A token handler receives the registration token when it is added.
    void AddTokenReceived(TokenHandler handler) override;
    void AddMessageReceived(MessageHandler handler) override;
    // Hands `message` to every message handler.
    void Deliver(const PushMessage& message);

    // Whether `token` is the token this client handed out (it is shown to nobody).
    bool IsToken(const std::string& token) const;

  private:
    mutable std::mutex mutex_;
    std::string token_;
    std::vector<TokenHandler> tokenHandlers_;
    std::vector<MessageHandler> messageHandlers_;
    std::string debugMessage_;  // "sender|message id", delivered once handlers exist
};

}  // namespace vx
