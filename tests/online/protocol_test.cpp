/*
 * Checks the text form of the online messages in both directions. One filled message is written as
 * each listed kind and must survive Read and a second Write, while malformed texts must each give
 * their own reason through the Refusal helper. The board's text is tested apart, by exact
 * characters, by a round trip and by two texts that must not parse.
 */
#include "online/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace vorlix::online {
namespace {

// Read gives either a Message or the reason as a string. Accepted text yields "" here, which
// matches no expected reason, so a case that is wrongly accepted fails.
std::string Refusal(std::string_view text) {
    auto r = Read(text);
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "";
}

TEST(Protocol, EveryKindReadsBackWhatWasWritten) {
    Message m;
    m.loco = true;
    m.code = "AB23CD";
    m.token = "0123456789abcdef0123456789abcdef";
    m.board = std::string(42, '0');
    m.cards = "0123000000";
    m.events = "c30d20";
    m.reason = "quote \" and \\ slash";
    m.state = "away";
    m.action = 3;
    m.col = 6;
    m.seat = 2;
    m.turn = 2;
    m.result = 3;
    m.moves = 17;
    m.by = 1;
    m.seconds = 60;
    for (Kind k :
         {Kind::Create, Kind::Join, Kind::Resume, Kind::Play, Kind::Replay, Kind::Leave, Kind::Ping,
          Kind::Room, Kind::State, Kind::Moved, Kind::Refused, Kind::Friend, Kind::Closed}) {
        m.kind = k;
        const std::string text = Write(m);
        auto back = Read(text);
        // The reason is fetched only when the assertion fails: std::get<1> would throw while the
        // variant holds a Message.
        ASSERT_TRUE(std::holds_alternative<Message>(back)) << text << ": " << std::get<1>(back);
        // Texts are compared, not messages, so a field that Write leaves out for a kind goes
        // unnoticed here.
        EXPECT_EQ(Write(std::get<Message>(back)), text);
        EXPECT_LE(text.size(), kMaxBytes);
    }
}

TEST(Protocol, MalformedMessagesAreRefusedWithAReason) {
    // A code of 17 letters already gives "bad code"; this one must give "message too long", so the
    // length limit takes precedence.
    const std::string big = "{\"v\":1,\"t\":\"join\",\"code\":\"" + std::string(1100, 'A') + "\"}";
    const struct {
        std::string text, reason;
    } cases[] = {
        {"", "not a JSON object"},
        {"[1]", "not a JSON object"},
        {"{\"v\":1,\"t\":\"ping\"} x", "text after the object"},
        {"{\"v\":1,\"t\":\"ping\",\"t\":\"ping\"}", "repeated field"},
        {"{\"t\":\"ping\"}", "no version"},
        {"{\"v\":2,\"t\":\"ping\"}", "unsupported version"},
        {"{\"v\":\"1\",\"t\":\"ping\"}", "no version"},
        {"{\"v\":1}", "no kind"},
        {"{\"v\":1,\"t\":\"fly\"}", "unknown kind"},
        {"{\"v\":1,\"t\":\"ping\",\"x\":1}", "wrong fields"},
        {"{\"v\":1,\"t\":\"play\",\"kind\":0,\"column\":3}", "missing col"},
        {"{\"v\":1,\"t\":\"play\",\"kind\":4,\"col\":3}", "bad kind"},
        {"{\"v\":1,\"t\":\"play\",\"kind\":0,\"col\":\"3\"}", "bad col"},
        {"{\"v\":1,\"t\":\"play\",\"kind\":0,\"col\":3.5}", "not a whole number"},
        {"{\"v\":1,\"t\":\"play\",\"kind\":0,\"col\":1234567890}", "number too long"},
        {"{\"v\":1,\"t\":\"create\",\"loco\":1}", "bad loco"},
        {"{\"v\":1,\"t\":\"join\",\"code\":{\"a\":1}}", "nested value"},
        {"{\"v\":1,\"t\":\"join\",\"code\":\"\\u0041\"}", "bad text"},
        {"{\"v\":1,\"t\":\"join\",\"code\":\"A\tB\"}", "bad text"},
        {"{\"v\":1,\"t\":\"join\",\"code\":\"unterminated}", "bad text"},
        {"{\"v\":1,\"t\":\"join\",\"code\":\"" + std::string(17, 'A') + "\"}", "bad code"},
        {big, "message too long"},
    };
    for (const auto& c : cases) EXPECT_EQ(Refusal(c.text), c.reason) << c.text;
}

TEST(Protocol, BoardTextIsColumnByColumnFromTheBottom) {
    reglas::Estado e;
    e(0, 0) = 1;
    e(1, 0) = 2;
    e(1, 1) = 1;
    const std::string text = BoardText(e);
    // Six characters per column: column 0 gives "100000", then column 1 starts with "21", its
    // lowest piece first.
    EXPECT_EQ(text.substr(0, 8), "10000021");
    EXPECT_EQ(BoardFromText(text), e);
    // 41 characters instead of 42.
    EXPECT_FALSE(BoardFromText(text.substr(1)));
    std::string otraFicha(42, '0');  // a 3 is no player's piece
    // Changing the last character makes the check reach the end of the text.
    otraFicha.back() = '3';
    EXPECT_FALSE(BoardFromText(otraFicha));
}

}  // namespace
}  // namespace vorlix::online
