// A local stand-in for the maker's web servers, to run the game against:
//   korvel_devserver [--port N] [--country TEXT] [--status N] [--delay MS]
//   KORVEL_MAIN_DOMAIN=http://127.0.0.1:N KORVEL_SECOND_INTERNET_CHECK=http://127.0.0.1:N korvel
// It answers the country lookup and the connectivity probe, and prints each request.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testserver/TestServer.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr,
                 "korvel_devserver: %s\nusage: korvel_devserver [--port N] [--country TEXT] "
                 "[--status N] [--delay MS]\n",
                 why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0, status = 200, delay = 0;
    std::string country = "US";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") return usage("a local server for development");
        if (i + 1 >= argc) return usage(("missing value for " + a).c_str());
        const char* v = argv[++i];
        if (a == "--port")
            port = std::atoi(v);
        else if (a == "--country")
            country = v;
        else if (a == "--status")
            status = std::atoi(v);
        else if (a == "--delay")
            delay = std::atoi(v);
        else
            return usage(("unknown option " + a).c_str());
    }

    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // the server's threads inherit the mask

    korvel::TestServer server(port);
    auto logged = [](korvel::TestReply reply) {
        return [reply](const korvel::TestRequest& r) {
            std::printf("%s %s -> %d\n", r.method.c_str(), r.target.c_str(), reply.status);
            std::fflush(stdout);
            return reply;
        };
    };
    korvel::TestReply answer = korvel::TestReply::withStatus(status, country);
    answer.delayMs = delay;
    server.on("/NewGeo/country.php", korvel::TestServer::Handler(logged(answer)));
    server.on("/", korvel::TestServer::Handler(logged(korvel::TestReply::text("ok"))));
    std::printf("korvel_devserver listening on %s\n", server.base().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}
