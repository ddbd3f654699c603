// Load on `vorlix serve`: ROOMS rooms (two connections each) play at a compressed pace, and
// the relay's latency (a move sent by one seat until the other seat has it) and the servers'
// peak resident memory are reported. Everything stays on 127.0.0.1; the run is bounded by
// --seconds and ends by itself, the servers with it.
//
//   vorlix_online_load --vorlix build/release/vorlix [--rooms 2000] [--moves 20]
//                      [--pace-ms 100] [--threads 4] [--seconds 120]
//                      [--redis-server redis-server [--servers 2]]
//
// With --redis-server the tool starts that program on a free port of 127.0.0.1, without
// persistence, and SERVERS processes of `vorlix serve --redis` on it; a room's friend plays
// through the process after its creator's, so with two or more every move crosses Redis from
// one process to another. Redis's peak resident memory is reported too.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "online/beast/beast.h"
#include "online/protocol.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace vorlix::online;

namespace {

// The defaults stand for options not given. main fills ports once each server has named its own,
// in starting order, and Seat::Start indexes them; after that the struct is only read, so the
// threads share it without a lock.
struct Config {
    std::string vorlix, redisServer;
    int rooms = 2000, moves = 20, paceMs = 100, threads = 4, seconds = 120, servers = 1;
    std::vector<uint16_t> ports;  // of the servers
};

// Shared by the rooms of every thread: lock guards latencies, while the two counters are atomic.
// main reads them after joining the threads.
struct Totals {
    std::mutex lock;
    std::vector<double> latencies;  // ms
    std::atomic<int> done{0}, failed{0};
};

struct Room;

// One seat's connection.
struct Seat : std::enable_shared_from_this<Seat> {
    asio::io_context& io;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer in;
    // Messages waiting to be written, oldest first. The one being sent has already been taken out.
    std::vector<std::string> out;
    // A websocket stream allows one write at a time, so writing stays true from the first write
    // until the queue is empty. Until open is set, Send only queues.
    bool writing = false, open = false;
    Room* room;
    int index;  // 0 creator, 1 friend
    // The number the server gives in its Room message, compared with a move's author in Heard. It
    // is not the same as index.
    int seat = 0;
    Seat(asio::io_context& i, Room* r, int n) : io(i), ws(i), room(r), index(n) {}

    void Start(const Config& c);
    void Send(const Message& m) {
        out.push_back(Write(m));
        if (open && !writing) WriteNext();
    }
    void WriteNext() {
        if (out.empty()) {
            writing = false;
            return;
        }
        writing = true;
        auto self = shared_from_this();
        // The text must stay in place until the write completes, so the handler shares its
        // ownership; a local string would be gone when this method returns.
        auto text = std::make_shared<std::string>(std::move(out.front()));
        out.erase(out.begin());
        ws.async_write(asio::buffer(*text), [self, text](beast::error_code ec, size_t) {
            // After a failed write the chain stops with writing still set, so later messages only
            // queue.
            if (ec) return;
            self->WriteNext();
        });
    }
    void Read();
};

// Both seats and the timer run on one io_context, which a single thread runs, so the room's own
// fields need no lock; only totals is shared with other threads.
struct Room {
    const Config& config;
    Totals& totals;
    asio::steady_timer pace;
    std::shared_ptr<Seat> seats[2];
    std::string code;
    std::string board, cards;
    int turn = 0, moves = 0;
    // One time stamp is enough because a room has one move under way: the next is scheduled only
    // after the other seat has heard this one.
    Clock::time_point sentAt;
    bool finished = false;
    size_t number;
    // The seed is the room's number plus one because this generator turns a seed of 0 into 1,
    // which would give rooms 0 and 1 the same waits.
    Room(const Config& c, Totals& t, asio::io_context& io, size_t n)
        : config(c), totals(t), pace(io), number(n), jitter(unsigned(n + 1)) {}

    // Only the first call counts the room. Closing the sockets makes pending reads fail, and their
    // handlers call Finish again, which then does nothing.
    void Finish(bool ok) {
        if (finished) return;
        finished = true;
        (ok ? totals.done : totals.failed)++;
        for (auto& s : seats) {
            beast::error_code ignored;
            beast::get_lowest_layer(s->ws).socket().close(ignored);
        }
    }
    // The mover's next move after the pace's wait: the card's piece in the first column with
    // room (a pull-out card plays a normal piece).
    // Rooms that started together would move together: each wait is drawn from half to one
    // and a half times the pace.
    std::minstd_rand jitter;
    void Next() {
        // With a pace of 100 this gives 50 to 150 ms: 50 plus a remainder from 0 to 100. The added
        // one also keeps the divisor above zero when the pace is 0.
        const int wait = config.paceMs / 2 + int(jitter() % unsigned(config.paceMs + 1));
        pace.expires_after(std::chrono::milliseconds(wait));
        pace.async_wait([this](beast::error_code ec) {
            // The timer is not cancelled by Finish, so a wait that ends after the room has
            // finished must be dropped here.
            if (ec || finished) return;
            Message m;
            m.kind = Kind::Play;
            const char card = cards.empty() ? '0' : cards[0];
            m.action = card == '1' ? 1 : card == '2' ? 2 : 0;
            auto b = BoardFromText(board);
            // Column 0 is sent when the board can't be read or no column has room.
            m.col = 0;
            for (int x = 0; x < 7; ++x) {
                // The search starts at a column that shifts with the move count, which spreads the
                // pieces. After 9 moves it tries 2, 3, 4, 5, 6, 0, 1.
                const int c = (moves + x) % 7;
                if (b && b->FilaLibre(c) >= 0) {
                    m.col = c;
                    break;
                }
            }
            sentAt = Clock::now();
            seats[turn == 1 ? 0 : 1]->Send(m);  // the creator holds seat 1
        });
    }
    void Heard(Seat& s, const Message& m) {
        switch (m.kind) {
            case Kind::Room:
                s.seat = m.seat;
                // Only the creator's answer carries the join onward. The friend may still be
                // connecting at this point; Send then keeps the message until its handshake is
                // done.
                if (s.index == 0) {
                    code = m.code;
                    Message join;
                    join.kind = Kind::Join;
                    join.code = code;
                    seats[1]->Send(join);
                }
                break;
            case Kind::State:
                board = m.board;
                cards = m.cards;
                turn = m.turn;
                // Only the creator's copy starts the timer, so a state heard by both seats does
                // not schedule the move twice.
                if (s.index == 0) Next();
                break;
            case Kind::Moved:
                // The mover's own copy is skipped entirely, so each move is counted, timed and
                // answered once.
                if (m.by == s.seat) break;  // the latency is the friend's
                {
                    // Both ends of the measurement use this process's steady clock, so no
                    // difference between clocks enters the figure.
                    const double ms =
                        std::chrono::duration<double, std::milli>(Clock::now() - sentAt).count();
                    std::lock_guard<std::mutex> hold(totals.lock);
                    totals.latencies.push_back(ms);
                }
                // The position is stored before Next is called, since the timer's handler chooses
                // the move from these fields.
                board = m.board;
                cards = m.cards;
                turn = m.turn;
                // The count runs on across replays, so the target is the room's total and not that
                // of one game.
                if (++moves >= config.moves) return Finish(true);
                // Any result but -1 ends the game. Both seats then ask for a replay, and play
                // resumes when the creator hears the new State, not from here.
                if (m.result != -1) {
                    for (auto& seat : seats) {
                        Message again;
                        again.kind = Kind::Replay;
                        seat->Send(again);
                    }
                } else {
                    Next();
                }
                break;
            case Kind::Refused:
            case Kind::Closed:
                Finish(false);
                break;
            default:
                break;
        }
    }
};

void Seat::Start(const Config& c) {
    auto self = shared_from_this();
    // With several servers the friend plays through the server after the creator's.
    const uint16_t port = c.ports[(room->number + size_t(index)) % c.ports.size()];
    beast::get_lowest_layer(ws).async_connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), port),
        [self, port](beast::error_code ec) {
            if (ec) return self->room->Finish(false);
            // Without this, small frames could be held back to be joined with later ones, and that
            // delay would show up in the measured latency.
            beast::get_lowest_layer(self->ws).socket().set_option(tcp::no_delay(true));
            self->ws.async_handshake("127.0.0.1:" + std::to_string(port), "/",
                                     [self](beast::error_code ec2) {
                                         if (ec2) return self->room->Finish(false);
                                         // The order matters: open lets Send write, the read is
                                         // started so answers can be heard, then messages queued
                                         // during the connection are flushed. The creator's first
                                         // request comes last.
                                         self->open = true;
                                         self->Read();
                                         if (!self->writing) self->WriteNext();
                                         if (self->index == 0) {
                                             Message create;
                                             create.kind = Kind::Create;
                                             self->Send(create);
                                         }
                                     });
        });
}

void Seat::Read() {
    auto self = shared_from_this();
    ws.async_read(in, [self](beast::error_code ec, size_t) {
        // Sockets closed by Finish end up here too; the finished flag makes that second call
        // harmless.
        if (ec) return self->room->Finish(self->room->moves >= self->room->config.moves);
        // The qualified name is needed because the member Read hides the protocol's function.
        auto read = vorlix::online::Read(beast::buffers_to_string(self->in.data()));
        // The stream appends to the buffer, so without emptying it the next message would be read
        // with this one in front.
        self->in.consume(self->in.size());
        // A message that can't be parsed is skipped and reading goes on.
        if (auto* m = std::get_if<Message>(&read)) self->room->Heard(*self, *m);
        self->Read();
    });
}

// VmHWM is the kernel's peak resident size in kB. It must be read while the process is alive; -1
// means the line was not found.
long PeakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// A program of ours run in the background; it dies with the tool, however the tool ends.
pid_t Spawn(const std::vector<std::string>& argv, int out) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The signal is tied to the thread that forked, not only to the process. Spawn must
        // therefore be called from main's thread, as a worker's end would kill the child.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(out, 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only if execvp failed. _exit leaves without flushing the output buffers copied
        // from the parent or running its exit handlers.
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    // A pid of -1 marks a program that was never started; passed to kill, it would signal every
    // process the user may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Waits until the program has ended, and reaps it.
    waitpid(pid, nullptr, 0);
}

// `vorlix serve` on a free port of 127.0.0.1 (its first line names the port); 0 when it did
// not start.
uint16_t Serve(const Config& c, const std::string& redisUrl, pid_t& pid) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return 0;
    std::vector<std::string> argv{c.vorlix, "serve", "--port", "0", "--bind", "127.0.0.1"};
    if (!redisUrl.empty()) argv.insert(argv.end(), {"--redis", redisUrl});
    pid = Spawn(argv, pipefd[1]);
    // The parent's copy of the write end must be closed, or the read below would never see the end
    // of the pipe if the server died before printing a line.
    close(pipefd[1]);
    std::string first;
    char ch;
    while (read(pipefd[0], &ch, 1) == 1 && ch != '\n') first += ch;
    close(pipefd[0]);
    const size_t at = first.rfind(' ');
    if (first.find("listening on port") == std::string::npos || at == std::string::npos) return 0;
    // The port is what follows the last space: a line ending in "port 43210" gives 43210.
    return uint16_t(std::stoi(first.substr(at + 1)));
}

// Binding to port 0 lets the kernel choose a port, which getsockname then reads back. The socket
// is closed so the program to be started can bind it.
uint16_t FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0;
    close(s);
    return ok ? ntohs(a.sin_port) : 0;
}

bool Accepts(uint16_t port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// The tool's own redis-server, without persistence; its port, 0 when it did not start within
// five seconds.
uint16_t StartRedis(const std::string& program, pid_t& pid) {
    const uint16_t port = FreePort();
    if (!port) return 0;
    const int quiet = open("/dev/null", O_WRONLY);
    pid = Spawn({program, "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                 "--appendonly", "no"},
                quiet);
    close(quiet);
    // 200 tries 25 ms apart make up the five seconds.
    for (int i = 0; i < 200; ++i) {
        if (Accepts(port)) return port;
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // it could not start
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return 0;
}

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    // With 200 values, 0.5 picks index 100, and 1.0 gives 200, which is cut to 199, the largest
    // value.
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size())));
    // Only the wanted element is put in its sorted place, which is cheaper than a full sort. The
    // vector is reordered, which does not matter to later calls.
    std::nth_element(v.begin(), v.begin() + long(i), v.end());
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    Config c;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--vorlix")
            c.vorlix = v;
        else if (k == "--rooms")
            c.rooms = std::stoi(v);
        else if (k == "--moves")
            c.moves = std::stoi(v);
        else if (k == "--pace-ms")
            c.paceMs = std::stoi(v);
        else if (k == "--threads")
            c.threads = std::max(1, std::stoi(v));
        else if (k == "--seconds")
            c.seconds = std::stoi(v);
        else if (k == "--redis-server")
            c.redisServer = v;
        else if (k == "--servers")
            c.servers = std::clamp(std::stoi(v), 1, 8);
        else {
            std::cerr << "online_load: unknown option " << k << "\n";
            return 2;
        }
    }
    // Several servers are accepted only with Redis, through which a room's two seats reach each
    // other across processes.
    if (c.vorlix.empty() || (c.servers > 1 && c.redisServer.empty())) {
        std::cerr << "usage: vorlix_online_load --vorlix PROGRAM [--rooms N] [--moves N]"
                     " [--pace-ms MS] [--threads N] [--seconds S]"
                     " [--redis-server PROGRAM [--servers N]]\n";
        return 2;
    }
    // Each room takes two sockets, so 2000 rooms need 4000, more than the usual soft limit.
    // Raising it to the hard limit needs no privilege, and doing so before the servers start lets
    // them inherit it.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    pid_t redis = -1;
    std::string redisUrl;
    if (!c.redisServer.empty()) {
        const uint16_t port = StartRedis(c.redisServer, redis);
        if (!port) {
            std::cerr << "online_load: redis-server did not start\n";
            Stop(redis);
            return 1;
        }
        redisUrl = "redis://127.0.0.1:" + std::to_string(port);
    }
    std::vector<pid_t> servers;
    for (int i = 0; i < c.servers; ++i) {
        pid_t pid = -1;
        const uint16_t port = Serve(c, redisUrl, pid);
        // Stored before the port is checked, so that the loop below also stops the server that
        // failed.
        servers.push_back(pid);
        if (!port) {
            std::cerr << "online_load: the server did not start\n";
            for (pid_t s : servers) Stop(s);
            Stop(redis);
            return 1;
        }
        c.ports.push_back(port);
    }
    // Taken before any room connects, as the baseline for the peak under load.
    std::vector<long> startKb;
    for (pid_t s : servers) startKb.push_back(PeakKb(s));
    const long redisStartKb = redis > 0 ? PeakKb(redis) : 0;

    Totals totals;
    // Declared before the rooms so that it is destroyed after them: their timers and sockets need
    // their io_context until the end.
    std::vector<std::unique_ptr<asio::io_context>> ios;
    for (int t = 0; t < c.threads; ++t) ios.push_back(std::make_unique<asio::io_context>(1));
    std::vector<std::unique_ptr<Room>> rooms;
    const auto started = Clock::now();
    for (int r = 0; r < c.rooms; ++r) {
        // The thread loop below relies on this same split: with 4 threads, room 5 belongs to
        // context 1, and thread 1 walks rooms 1, 5, 9 and so on.
        asio::io_context& io = *ios[size_t(r % c.threads)];
        rooms.push_back(std::make_unique<Room>(c, totals, io, size_t(r)));
        for (int s = 0; s < 2; ++s)
            rooms.back()->seats[s] = std::make_shared<Seat>(io, rooms.back().get(), s);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < c.threads; ++t)
        threads.emplace_back([&, t] {
            for (size_t r = size_t(t); r < rooms.size(); r += size_t(c.threads))
                for (auto& s : rooms[r]->seats)
                    asio::post(*ios[size_t(t)], [&c, s] { s->Start(c); });
            // The starts are posted first because run_for returns at once when it has no work. It
            // also returns early when every room of this context is finished; otherwise the time
            // limit ends it.
            ios[size_t(t)]->run_for(std::chrono::seconds(c.seconds));
        });
    for (auto& t : threads) t.join();
    const double took = std::chrono::duration<double>(Clock::now() - started).count();
    std::vector<long> peakKb;
    // Read before the servers are stopped, since their figures vanish with them.
    for (pid_t s : servers) peakKb.push_back(PeakKb(s));
    const long redisPeakKb = redis > 0 ? PeakKb(redis) : 0;
    for (pid_t s : servers) Stop(s);
    Stop(redis);

    std::vector<double>& l = totals.latencies;
    std::printf("rooms %d (%d connections), %d finished, %d failed, %zu moves relayed in %.1f s\n",
                c.rooms, 2 * c.rooms, totals.done.load(), totals.failed.load(), l.size(), took);
    std::printf("relay latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", Percentile(l, 0.5),
                Percentile(l, 0.9), Percentile(l, 0.99), Percentile(l, 1.0));
    for (size_t i = 0; i < servers.size(); ++i)
        std::printf("server%s resident memory: %.1f MB at start, %.1f MB at peak\n",
                    servers.size() > 1 ? (" " + std::to_string(i + 1)).c_str() : "",
                    double(startKb[i]) / 1024, double(peakKb[i]) / 1024);
    if (redis > 0)
        std::printf("redis-server resident memory: %.1f MB at start, %.1f MB at peak\n",
                    double(redisStartKb) / 1024, double(redisPeakKb) / 1024);
    // A room cut off by the time limit is in neither counter, so success requires every room to be
    // done rather than none to have failed.
    return totals.done.load() == c.rooms ? 0 : 1;
}
