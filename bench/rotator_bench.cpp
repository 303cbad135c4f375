// How long after a publication the rotator has its "P" command: from
// PublishValue to rotctld's "RPRT 0" coming back, against hamlib's dummy
// rotator on loopback. The command has reached the daemon before its answer
// leaves, so this bounds the delay from above. A position read that is under
// way when the publication comes is waited for, as in use.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <chrono>

#include "fake_window.h"
#include "real_rotctld.h"
#include "rotator_client.h"
#include "rotator_follower.h"
#include "track_follower.h"

namespace {

void BM_PublicationToRotctld(benchmark::State& state)
{
    RealRotctld rotctld;
    if (!rotctld.Ready()) {
        state.SkipWithError("rotctld -m 1 did not start");
        return;
    }
    FakeWindow window;
    Station station(window);
    RotatorClient client;
    RotatorFollower follower(client.session());
    station.publicationListener = &follower;
    client.Configure(ReadRotatorOptions(RotatorSettings{rotctld.Address(), "0", "1.0", {}}));
    if (!QTest::qWaitFor([&] { return client.state() == RotatorClient::State::Ready; }, 5000)) {
        state.SkipWithError(client.FullText().c_str());
        return;
    }

    bool answered = false;
    QObject::connect(&client, &RotatorClient::Answered, [&](RotatorClient::Command command, int code) {
        if (command == RotatorClient::Command::SetPosition && code == 0)
            answered = true;
    });
    // Two aircraft far enough apart that every publication is sent.
    const char* values[] = {"AAA111/40.0/10.0/50.0", "BBB222/50.0/20.0/60.0"};
    std::size_t next = 0;
    for (auto _ : state) {
        station.state.DdeValue = values[next++ % 2];
        answered = false;
        QElapsedTimer clock;
        clock.start();
        PublishValue(station);
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
    }
}
BENCHMARK(BM_PublicationToRotctld)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
