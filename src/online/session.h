#pragma once
// One device's side of an online match, driven by the frame loop: Step(dt) collects what the
// connection brought and keeps the match's state as the server last said it. The screens read
// it; nothing here waits.
//
// A dropped connection is taken up again by itself, with the seat's token, after 1, 2, 4, 8
// and then every 15 seconds of game time, for at most kReconnectFor seconds; the server then
// sends the whole state back. The actions relayed while the connection was away (at most the
// friend's and this device's own, one each) are found again with the rules model, from the
// board before and the board in that state, and handed out by TakeMoves as if relayed.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/link.h"
#include "online/protocol.h"
#include "rules/reglas.h"

namespace vorlix::online {

class Session {
  public:
    static constexpr double kReconnectFor = 60;

    enum class Phase {
        Idle,        // nothing asked yet
        Connecting,  // opening the connection for a create or a join
        Waiting,     // the room is made; the friend has not come
        Playing,     // a match (or its end) is shown
        Dropped,     // the connection went; trying again
        Ended,       // the room is over (left, expired, refused, or given up)
    };

    Session(std::unique_ptr<Link> link, std::string address);

    void Create(bool loco);
    void Join(const std::string& code);
    void Play(reglas::Jugada kind, int column);
    void Replay();
    void Leave();
    void Step(double dt);

    Phase phase() const { return phase_; }
    const std::string& code() const { return code_; }
    int seat() const { return seat_; }
    bool loco() const { return loco_; }
    const reglas::Estado& board() const { return board_; }
    const std::string& cards() const { return cards_; }
    int turn() const { return turn_; }
    int result() const { return result_; }
    // The last refusal ("no_room", "not_your_turn", ...), empty when none.
    const std::string& refusal() const { return refusal_; }
    // The last refusal, once: the next call gives none until another comes.
    std::string TakeRefusal() { return std::exchange(refusal_, {}); }
    // Why the room ended ("left", "expired", a closing reason).
    const std::string& ended() const { return ended_; }
    // The friend: "here", "away" (seconds left to wait: friendSeconds), "replay" (asks for
    // another match), "left".
    const std::string& friendState() const { return friend_; }
    double friendSeconds() const { return friendSeconds_; }
    // The moves the server relayed since the last call, for the screen to animate.
    std::vector<Message> TakeMoves() { return std::exchange(moves_, {}); }
    // How many times the connection was opened again.
    int reconnects() const { return reconnects_; }
    Link& link() { return *link_; }

  private:
    void Send(const Message& m);
    void Handle(const Message& m);
    void Lost(const std::string& why);
    void CatchUp(const Message& state);

    std::unique_ptr<Link> link_;
    std::string address_;
    Phase phase_ = Phase::Idle;
    std::optional<Message> first_;  // the create or join, sent once open
    std::string code_, token_, cards_, refusal_, ended_, friend_ = "here";
    int seat_ = 0, turn_ = 1, result_ = reglas::kSigueJugando;
    bool loco_ = false;
    reglas::Estado board_;
    std::vector<Message> moves_;
    double friendSeconds_ = 0;
    double droppedFor_ = 0, nextTry_ = 0, backoff_ = 1;
    double quiet_ = 0;
    int reconnects_ = 0;
    int movesSeen_ = 0;  // of the match, as the server counts them
    bool resuming_ = false;
};

}  // namespace vorlix::online
