/*
 * Starts the development server and runs it until a signal ends the event loop. Settings are
 * parsed first, then the server starts, signals are hooked up and the ready line is printed. The
 * exit code is 2 for bad arguments, 1 for a failed start and 0 for help.
 */
#include "app/app.h"
#include "seed/demo_data.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int g_signalPipe[2] = {-1, -1};

// Only write() is called, since few functions may run inside a signal handler. The byte wakes the
// notifier, which calls quit() from the normal event loop.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// Ends the event loop on SIGINT and SIGTERM so that the database closes cleanly.
void quitOnSignals(QCoreApplication& app) {
    // If no pair can be made, the signals keep their default action and end the process directly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
        app.quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"zolvo_devserver"_s);
    // Writing to a socket the peer has closed then fails with an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    devserver::Settings settings;
    QString error;
    if (!settings.parse(QCoreApplication::arguments(), &error)) {
        const bool help = QCoreApplication::arguments().contains(u"--help"_s) ||
                          QCoreApplication::arguments().contains(u"-h"_s);
        std::fprintf(help ? stdout : stderr, "%s\n", qPrintable(error));
        return help ? 0 : 2;
    }
    devserver::App server(settings);
    if (!server.start(&error)) {
        std::fprintf(stderr, "zolvo_devserver: %s\n", qPrintable(error));
        return 1;
    }
    quitOnSignals(app);
    if (settings.seed == "demo"_L1)
        std::printf("zolvo_devserver demo email=%s password=%s\n",
                    qPrintable(devserver::demo::kDemoEmail), qPrintable(settings.demoPassword));
    std::printf("%s\n", qPrintable(server.readyLine()));
    // Output to a pipe is block-buffered, so without the flush a waiting parent process might not
    // see the ready line while the server runs.
    std::fflush(stdout);
    return app.exec();
}
