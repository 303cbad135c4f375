// Makes the README's picture of the window at its first size: the program
// polls a loopback server that answers with a dozen aircraft, a track is
// chosen, hamlib's dummy rotator follows it, and the window draws itself into
// a PNG. Run with QT_QPA_PLATFORM=offscreen, under dbus-run-session:
//   avistrel_screenshot docs/screenshot.png
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "real_rotctld.h"
#include "rotator_client.h"
#include "rotator_panel.h"
#include "screenshot_support.h"
#include "window_session.h"

namespace {

std::vector<StateVector> Traffic()
{
    return StateVectorsOf({
        {"3c6589", "DLH4CK  ", "46.4123", "11.2871", "11277.6"}, {"440168", "AUA583  ", "46.9877", "11.8802", "10652.8"},
        {"4b1805", "SWR87J  ", "46.6615", "11.5034", "11887.2"}, {"3c4b2a", "EWG9AB  ", "47.2146", "12.0911", "9448.8"},
        {"4ca7b8", "RYR45TZ ", "46.1408", "10.9957", "11582.4"}, {"471f54", "WZZ1234 ", "46.8832", "11.0385", "10972.8"},
        {"484506", "KLM1672 ", "47.3311", "11.6420", "11277.6"}, {"400a1b", "BAW2LF  ", "46.5002", "12.2249", "11582.4"},
        {"39856a", "AFR82MT ", "46.7290", "11.7713", "10363.2"}, {"4ba9c1", "THY1VU  ", "46.2757", "11.6080", "11887.2"},
        {"896474", "UAE71   ", "47.0568", "11.3346", "12192.0"}, {"06a0e1", "QTR9QC  ", "46.5981", "10.9342", "11582.4"},
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!HasPngArgument(argc, argv))
        return 2;
    HttpFixture server;
    server.Serve(kStatesPath, {AnswerJson(Traffic())});
    RealRotctld rotctld;
    if (!rotctld.Ready()) {
        std::fprintf(stderr, "%s: rotctld did not start\n", argv[0]);
        return 1;
    }
    WindowSession session(SettingsFor(server) + "Rotator=" + rotctld.Address() + "\r\n");
    if (!session.Show())
        return 1;
    auto* rotator = session.Child<RotatorPanel>("RotatorPanel");
    if (!QTest::qWaitFor([&] { return rotator->client().state() == RotatorClient::State::Ready; }, 10000))
        return 1;
    session.Click("Memo1");
    session.Child<QLineEdit>("Edit7")->setText("3");
    QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
    // The dummy turns to it within a second.
    QTest::qWait(1500);
    return SavePng(*session.form, argv);
}
