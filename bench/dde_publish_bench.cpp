// What one publication costs the poll: the item's new text and, while the
// endpoint holds its name, the Advise handed to the bus. Run it on a session
// bus (dbus-run-session -- ...); without one only the item is measured.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <string>
#include <unistd.h>

#include "dde_endpoint.h"

namespace {

void BM_Publish(benchmark::State& state)
{
    DdeEndpoint endpoint("AvistrelBench_" + std::to_string(getpid()) + "_" + std::to_string(state.range(0)));
    if (state.range(0) == 1) {
        endpoint.Start();
        if (endpoint.state() != DdeEndpoint::State::Serving) {
            state.SkipWithError(endpoint.StatusText().c_str());
            return;
        }
    }
    const std::string value = "ABC123/123.4/2.5/45.6";
    for (auto _ : state) {
        endpoint.SetItemText(value);
        // Let the bus connection write what has queued, as the window's
        // event loop does between polls.
        if ((state.iterations() & 255) == 0)
            QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_Publish)->Arg(0)->Arg(1)->ArgName("on_bus");

} // namespace
