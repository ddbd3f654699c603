/*
 * Checks the local push client: each client hands its own token to a handler as it is attached,
 * and messages reach handlers either through Deliver or from the push_message setting.
 */
#include "platform/local/local_push.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "support/clean_globals.h"

namespace {

TEST(LocalPush, HandsOutARandomTokenAndDeliversGivenMessages) {
    vx::test::CleanGlobals clean;
    vx::LocalPush a, b;
    std::string tokenA, tokenB;
    a.AddTokenReceived([&](vx::PushService&, const std::string& t) { tokenA = t; });
    b.AddTokenReceived([&](vx::PushService&, const std::string& t) { tokenB = t; });
    // The token is already there, so the handler was called from within AddTokenReceived.
    EXPECT_GE(tokenA.size(), 32u);
    EXPECT_NE(tokenA, tokenB);
    EXPECT_TRUE(a.IsToken(tokenA));

    std::vector<std::string> recibidos;
    auto handler = [&](vx::PushService&, const vx::PushMessage& m) {
        recibidos.push_back(m.from + "/" + m.messageId);
    };
    a.AddMessageReceived(handler);
    // Attaching the same handler twice is not merged, so one delivery calls it twice.
    a.AddMessageReceived(handler);
    a.Deliver({"yo", "1", {}});
    EXPECT_EQ(recibidos, (std::vector<std::string>{"yo/1", "yo/1"}));

    // A message given on the command line arrives once, when the first handler is attached.
    vx::Settings::Set("push_message", "consola|99");
    // The setting is in place before this client exists. The text is split at the bar: consola
    // becomes the sender and 99 the message id.
    vx::LocalPush c;
    recibidos.clear();
    c.AddMessageReceived(handler);
    c.AddMessageReceived(handler);
    EXPECT_EQ(recibidos, (std::vector<std::string>{"consola/99"}));
}

}  // namespace
