/*
 * Keeps one device's side of an online match in step with the server over a link that may drop.
 * The user's calls turn into messages, and the first create or join waits in first_ until the link
 * reports it is open. Step drains the link's events, passes readable messages to Handle, then runs
 * the reconnect or ping clock for the current phase. A token from the server decides what a lost
 * link means: with one, Lost starts timed retries and a Resume; without one, the session ends.
 * CatchUp rebuilds moves missed meanwhile, so it must run before Handle overwrites the board,
 * cards and turn.
 */
#include "online/session.h"

#include <algorithm>
#include <variant>

namespace vorlix::online {

namespace {
constexpr double kPingEvery = 30;  // the server closes a connection quiet for two minutes
constexpr double kLongestWait = 15;
}  // namespace

Session::Session(std::unique_ptr<Link> link, std::string address)
    : link_(std::move(link)), address_(std::move(address)) {}

void Session::Send(const Message& m) {
    // Anything sent counts as activity, so a ping goes out only after 30 seconds without another
    // message.
    quiet_ = 0;
    link_->Send(Write(m));
}

void Session::Create(bool loco) {
    Message m;
    m.kind = Kind::Create;
    m.loco = loco;
    first_ = m;
    loco_ = loco;
    phase_ = Phase::Connecting;
    link_->Open(address_);
}

void Session::Join(const std::string& code) {
    Message m;
    m.kind = Kind::Join;
    m.code = code;
    first_ = m;
    phase_ = Phase::Connecting;
    refusal_.clear();
    link_->Open(address_);
}

void Session::Play(reglas::Jugada kind, int column) {
    Message m;
    m.kind = Kind::Play;
    m.action = int(kind);
    m.col = column;
    Send(m);
}

void Session::Replay() {
    Message m;
    m.kind = Kind::Replay;
    Send(m);
}

void Session::Leave() {
    Message m;
    m.kind = Kind::Leave;
    if (phase_ == Phase::Waiting || phase_ == Phase::Playing) Send(m);
    link_->Close();
    // Once the phase is Ended, Lost ignores a later Closed event, so no retry starts and the
    // reason stays "left".
    phase_ = Phase::Ended;
    ended_ = "left";
}

void Session::Lost(const std::string& why) {
    if (phase_ == Phase::Ended) return;
    if (token_.empty()) {  // nothing to come back to
        phase_ = Phase::Ended;
        ended_ = why;
        return;
    }
    // A retry that fails also lands here while already Dropped; leaving the clocks alone keeps the
    // total limit and the growing waits running.
    if (phase_ != Phase::Dropped) {
        phase_ = Phase::Dropped;
        droppedFor_ = 0;
        backoff_ = 1;
        nextTry_ = backoff_;
    }
}

void Session::Step(double dt) {
    // Events come before the clocks, so a State that arrived in time takes the phase out of
    // Dropped before the time limit is checked.
    for (LinkEvent& e : link_->Take()) {
        switch (e.type) {
            case LinkEvent::Type::Opened:
                if (!token_.empty()) {
                    Message m;
                    m.kind = Kind::Resume;
                    m.code = code_;
                    m.token = token_;
                    // Marks the next State as the answer to a Resume; only then does Handle look
                    // for missed moves.
                    resuming_ = true;
                    Send(m);
                } else if (first_) {
                    Send(*first_);
                }
                break;
            case LinkEvent::Type::Text: {
                auto read = Read(e.text);
                if (auto* m = std::get_if<Message>(&read)) Handle(*m);
                break;
            }
            case LinkEvent::Type::Closed:
                Lost(e.text);
                break;
        }
    }
    if (friend_ == "away") friendSeconds_ = std::max(0.0, friendSeconds_ - dt);
    if (phase_ == Phase::Dropped) {
        droppedFor_ += dt;
        if (droppedFor_ >= kReconnectFor) {
            phase_ = Phase::Ended;
            ended_ = "connection lost";
            link_->Close();
        } else if (droppedFor_ >= nextTry_) {
            // The wait doubles up to 15: with small steps the tries fall at about 1, 3, 7, 15, 30
            // and 45 seconds after the drop, and at 60 the limit above ends the session.
            backoff_ = std::min(backoff_ * 2, kLongestWait);
            nextTry_ = droppedFor_ + backoff_;
            ++reconnects_;
            link_->Open(address_);
        }
    } else if (phase_ == Phase::Waiting || phase_ == Phase::Playing) {
        quiet_ += dt;
        if (quiet_ >= kPingEvery) {
            Message ping;
            ping.kind = Kind::Ping;
            Send(ping);
        }
    }
}

// Searches for one or two legal moves that lead from the old board to the server's, and queues the
// first match. With 4 moves seen and 6 in the state, two are missing. If the board can't be read,
// more than two are missing or nothing fits, no move is queued and Handle still takes the new
// state.
void Session::CatchUp(const Message& state) {
    const std::optional<reglas::Estado> target = BoardFromText(state.board);
    const int missed = state.moves - movesSeen_;
    if (!target || missed > 2) return;
    // The kinds a card allows, as the server holds them to it.
    auto kinds = [this](size_t i) -> std::vector<reglas::Jugada> {
        const char card = i < cards_.size() ? cards_[i] : '0';
        if (card == '1') return {reglas::Jugada::Bomba};
        if (card == '2') return {reglas::Jugada::Martillo};
        if (card == '3') return {reglas::Jugada::Normal, reglas::Jugada::Sacar};
        return {reglas::Jugada::Normal};
    };
    auto moved = [](reglas::Accion a, const reglas::Estado& after, std::string cards, int next) {
        Message m;
        m.kind = Kind::Moved;
        m.by = a.jugador;
        m.action = int(a.tipo);
        m.col = a.columna;
        m.board = BoardText(after);
        m.cards = std::move(cards);
        m.turn = next;
        m.result = reglas::Comprobar4Raya(after);
        return m;
    };
    // Players are 1 and 2, so 3 - turn_ is the other one.
    const int first = turn_, second = 3 - turn_;
    for (reglas::Jugada k1 : kinds(0)) {
        for (int c1 = 0; c1 < reglas::kColumnas; ++c1) {
            const reglas::Accion a1{k1, c1, first};
            const reglas::Resultado r1 = reglas::Aplicar(board_, a1);
            if (!r1.valida) continue;
            if (missed == 1) {
                if (r1.estado != *target) continue;
                moves_.push_back(moved(a1, r1.estado, state.cards, state.turn));
                return;
            }
            for (reglas::Jugada k2 : kinds(1)) {
                for (int c2 = 0; c2 < reglas::kColumnas; ++c2) {
                    const reglas::Accion a2{k2, c2, second};
                    const reglas::Resultado r2 = reglas::Aplicar(r1.estado, a2);
                    if (!r2.valida || r2.estado != *target) continue;
                    moves_.push_back(moved(
                        a1, r1.estado, cards_.substr(std::min<size_t>(1, cards_.size())), second));
                    moves_.push_back(moved(a2, r2.estado, state.cards, state.turn));
                    return;
                }
            }
        }
    }
}

void Session::Handle(const Message& m) {
    switch (m.kind) {
        case Kind::Room:
            code_ = m.code;
            token_ = m.token;
            seat_ = m.seat;
            phase_ = Phase::Waiting;
            break;
        case Kind::State:
            if (resuming_ && m.moves > movesSeen_) CatchUp(m);
            resuming_ = false;
            movesSeen_ = m.moves;
            if (auto b = BoardFromText(m.board)) board_ = *b;
            seat_ = m.seat;
            loco_ = m.loco;
            cards_ = m.cards;
            turn_ = m.turn;
            result_ = m.result;
            phase_ = Phase::Playing;
            if (friend_ != "away") friend_ = "here";
            break;
        case Kind::Moved:
            if (auto b = BoardFromText(m.board)) board_ = *b;
            cards_ = m.cards;
            turn_ = m.turn;
            result_ = m.result;
            moves_.push_back(m);
            ++movesSeen_;
            break;
        case Kind::Refused:
            refusal_ = m.reason;
            // During a match a refusal is only noted, and the match goes on.
            if (phase_ == Phase::Connecting || phase_ == Phase::Dropped) {
                // A code that names no room, or a room that is gone.
                phase_ = Phase::Ended;
                ended_ = m.reason;
                link_->Close();
            }
            break;
        case Kind::Friend:
            friend_ = m.state;
            friendSeconds_ = m.seconds;
            break;
        case Kind::Closed:
            ended_ = m.reason;
            if (m.reason == "expired") phase_ = Phase::Ended;
            break;
        default:
            break;
    }
}

}  // namespace vorlix::online
