// A device's session over a stand-in connection, stepped in game time.
#include "online/session.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlix::online {
namespace {

struct FakeLink : Link {
    std::vector<double>* opens;
    const double* clock;
    std::vector<std::string> sent;
    std::vector<LinkEvent> pending;
    FakeLink(std::vector<double>* o, const double* c) : opens(o), clock(c) {}
    void Open(const std::string&) override { opens->push_back(*clock); }
    void Send(std::string text) override { sent.push_back(std::move(text)); }
    void Close() override {}
    std::vector<LinkEvent> Take() override { return std::exchange(pending, {}); }
};

std::string Said(Kind kind, std::function<void(Message&)> fill = {}) {
    Message m;
    m.kind = kind;
    if (fill) fill(m);
    return Write(m);
}

// A session on a fake link, with the game time at which the link was opened each time.
struct OnAFakeLink {
    std::vector<double> opens;
    double clock = 0;
    FakeLink& link;
    Session session;
    OnAFakeLink() : OnAFakeLink(std::make_unique<FakeLink>(&opens, &clock)) {}

  private:
    explicit OnAFakeLink(std::unique_ptr<FakeLink> owned)
        : link(*owned), session(std::move(owned), "ws://127.0.0.1:1") {}
};

TEST(Session, ADroppedConnectionIsTakenUpAgainWithBackoffForAMinute) {
    OnAFakeLink fake;
    auto& [opens, clock, link, s] = fake;
    s.Create(false);
    link.pending = {{LinkEvent::Type::Opened, ""},
                    {LinkEvent::Type::Text, Said(Kind::Room, [](Message& m) {
                         m.code = "AB23CD";
                         m.token = std::string(32, 'a');
                         m.seat = 1;
                     })}};
    s.Step(0.1);
    ASSERT_EQ(s.phase(), Session::Phase::Waiting);
    ASSERT_EQ(link.sent.size(), 1u);  // the create
    opens.clear();
    link.pending = {{LinkEvent::Type::Closed, "connection lost"}};
    const double dt = 0.05;
    for (int i = 0; i < 62 / dt && s.phase() != Session::Phase::Ended; ++i) {
        s.Step(dt);
        clock += dt;
    }
    EXPECT_EQ(s.phase(), Session::Phase::Ended);
    EXPECT_NEAR(clock, 60, 0.1);
    const std::vector<double> expected = {1, 3, 7, 15, 30, 45};
    ASSERT_EQ(opens.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(opens[i], expected[i], 0.1) << i;
}

TEST(Session, AReopenedConnectionResumesTheSeatWithItsToken) {
    OnAFakeLink fake;
    auto& [opens, clock, link, s] = fake;
    s.Join("AB23CD");
    link.pending = {{LinkEvent::Type::Opened, ""},
                    {LinkEvent::Type::Text, Said(Kind::Room,
                                                 [](Message& m) {
                                                     m.code = "AB23CD";
                                                     m.token = std::string(32, 'b');
                                                     m.seat = 2;
                                                 })},
                    {LinkEvent::Type::Closed, "connection lost"}};
    s.Step(0.1);
    ASSERT_EQ(s.phase(), Session::Phase::Dropped);
    for (int i = 0; i < 30; ++i) s.Step(0.05);
    link.pending = {{LinkEvent::Type::Opened, ""}};
    s.Step(0.05);
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[0], Said(Kind::Join, [](Message& m) { m.code = "AB23CD"; }));
    EXPECT_EQ(link.sent[1], Said(Kind::Resume, [](Message& m) {
                  m.code = "AB23CD";
                  m.token = std::string(32, 'b');
              }));
}

TEST(Session, AWrongCodeEndsWithItsReason) {
    OnAFakeLink fake;
    auto& [opens, clock, link, s] = fake;
    s.Join("ZZZZZZ");
    link.pending = {
        {LinkEvent::Type::Opened, ""},
        {LinkEvent::Type::Text, Said(Kind::Refused, [](Message& m) { m.reason = "no_room"; })}};
    s.Step(0.1);
    EXPECT_EQ(s.phase(), Session::Phase::Ended);
    EXPECT_EQ(s.refusal(), "no_room");
}

}  // namespace
}  // namespace vorlix::online
