/*
 * Makes a random token once and passes it to token handlers as they are added, and hands messages
 * to the message handlers. Handlers are called with mutex_ released, so they may call back into
 * this object.
 */
#include "platform/local/local_push.h"

#include <random>

#include "core/settings.h"

namespace vx {

LocalPush::LocalPush() {
    std::random_device rd;
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 64; ++i) token_ += kHex[rd() % 16];
    debugMessage_ = Settings::Get("push_message");
}

bool LocalPush::IsToken(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return token == token_;
}

void LocalPush::AddTokenReceived(TokenHandler handler) {
    std::string token;
    {
        std::lock_guard lock(mutex_);
        tokenHandlers_.push_back(handler);
        token = token_;
    }
    if (handler) handler(*this, token);
}

void LocalPush::AddMessageReceived(MessageHandler handler) {
    std::string debug;
    {
        std::lock_guard lock(mutex_);
        messageHandlers_.push_back(std::move(handler));
        // The swap empties debugMessage_, so it is delivered once. "shop|42" gives sender "shop"
        // and id "42"; without a bar the whole text is the sender.
        debug.swap(debugMessage_);
    }
    if (debug.empty()) return;
    const size_t bar = debug.find('|');
    Deliver({debug.substr(0, bar), bar == std::string::npos ? "" : debug.substr(bar + 1), {}});
}

void LocalPush::Deliver(const PushMessage& message) {
    std::vector<MessageHandler> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers = messageHandlers_;
    }
    for (auto& h : handlers)
        if (h) h(*this, message);
}

}  // namespace vx
