/*
 * Drives the predicted steering once a second with a Qt timer that runs only while steering is on,
 * and passes the steering's changes on as the Changed signal.
 */
#include "aim_predictor.h"

#include <QTimer>

#include "rotator_client.h"
#include "station.h"

namespace {

constexpr int kTickMs = 1000;

} // namespace

AimPredictor::AimPredictor(Station& station, RotatorClient& client, QObject* parent)
    : QObject(parent),
      settings_(LoadPredictSettings(station.settings)),
      steering_(station, settings_, [&station] { return station.clock().wall; }, client.session()),
      timer_(new QTimer(this))
{
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, [this] { steering_.Tick(); });
    steering_.onChanged = [this] { emit Changed(); };
    // The steering switches the timer itself, so no ticks come while nothing is being steered.
    steering_.onSteering = [this](bool on) {
        if (on)
            timer_->start();
        else
            timer_->stop();
    };
}
