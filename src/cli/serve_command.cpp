// `vorlix serve`: the server of online play (src/online/beast/server.h).
#include <iostream>
#include <optional>
#include <string>
#include <variant>

#include "cli/command.h"

#if VORLIX_HAS_BEAST
#include "online/beast/server.h"
#endif

namespace {

constexpr const char* kUsage =
    "usage: vorlix serve [--port P] [--bind ADDRESS] [--page DIR] [--redis redis://HOST:PORT[/DB]]";

int RunServe(const std::vector<std::string>& args, const vx::cli::Options&) {
    vx::cli::ParsedArgs given;
    using K = vx::cli::OptionSpec::Kind;
    // Arguments are read even in a build without the server, so a wrong command line gets the same
    // refusal and status 2 there.
    std::optional<std::string> error =
        vx::cli::ParseArgs(args,
                           {{"--port", K::Whole, "a port number", 0, 65535},
                            {"--bind", K::Text, "an address"},
                            {"--page", K::Text, "a folder"},
                            {"--redis", K::Text, "a redis:// address"}},
                           given);
    if (!error && !given.rest().empty())
        error = "unexpected argument " + vx::cli::Quote(given.rest()[0]);
#if VORLIX_HAS_BEAST
    vorlix::online::ServerOptions options;
    // The address is parsed only while there is no earlier error, so the first refusal is the one
    // reported.
    if (auto url = given.Value("--redis"); !error && url) {
        // The reason never repeats the address: it may hold a password.
        auto parsed = vorlix::online::ParseRedisUrl(*url);
        // The variant holds either a text, which is the reason for refusal, or the parsed address.
        if (auto* why = std::get_if<std::string>(&parsed))
            error = *why;
        else
            options.redis = std::get<vorlix::online::RedisAddress>(parsed);
    }
#endif
    if (error) {
        std::cerr << "vorlix serve: " << *error << "\n" << kUsage << "\n";
        return 2;
    }
#if VORLIX_HAS_BEAST
    // The option's range of 0 to 65535 makes the cast to 16 bits lossless. Options not given keep
    // the defaults of ServerOptions.
    if (auto port = given.Whole("--port")) options.port = uint16_t(*port);
    if (auto bind = given.Value("--bind")) options.bind = *bind;
    if (auto page = given.Value("--page")) options.page = *page;
    options.stopOnSignals = true;
    vorlix::online::Server server(options);
    std::string why;
    // A failure to listen is status 1, since the command line itself was fine.
    if (!server.Listen(why)) {
        std::cerr << "vorlix serve: cannot listen: " << why << "\n";
        return 1;
    }
    // The one line a script waits for (a test reads the port of --port 0 from it).
    std::cout << "vorlix serve: listening on port " << server.Port() << std::endl;
    server.Run();
    return 0;
#else
    std::cerr << "vorlix serve: this build has no server\n";
    return 1;
#endif
}

// The empty list makes Main refuse every shared option for this command.
static vx::cli::Registrar regServe{
    {"serve", "serve [--port P] [--bind ADDRESS] [--page DIR] [--redis URL]   the online server",
     RunServe, ""}};

}  // namespace
