// A program that holds a DDE endpoint, for tests that need one in a process
// of its own. Its arguments: the service name (default: its own executable's
// name). It prints "state: " and the status text on start and on every
// change, and reads commands from standard input, one a line:
//   set TEXT   a publication of TEXT
// It ends when standard input closes.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "dde_endpoint.h"

namespace {

void PrintState(const DdeEndpoint& endpoint)
{
    std::printf("state: %s\n", endpoint.StatusText().c_str());
    std::fflush(stdout);
}

void RunCommand(DdeEndpoint& endpoint, const std::string& line)
{
    const std::string set = "set ";
    if (line.compare(0, set.size(), set) == 0)
        endpoint.SetItemText(line.substr(set.size()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DdeEndpoint endpoint(argc > 1 ? std::string(argv[1]) : DdeEndpoint::ProgramServiceName());
    endpoint.Start();
    PrintState(endpoint);
    QObject::connect(&endpoint, &DdeEndpoint::StateChanged, [&endpoint] { PrintState(endpoint); });

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(count));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            RunCommand(endpoint, pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    });
    return app.exec();
}
