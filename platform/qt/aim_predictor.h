#pragma once

#include <QObject>
#include <string>

#include "predict_settings.h"
#include "predicted_steering.h"

struct Station;
class RotatorClient;
class QTimer;

// The prediction's steering (predicted_steering.h) with Qt's timer for its
// seconds, on the station's settings and clock. The station's publications
// go to steering().
class AimPredictor : public QObject {
    Q_OBJECT
public:
    AimPredictor(Station& station, RotatorClient& client, QObject* parent = nullptr);

    PredictedSteering& steering() { return steering_; }
    void Tick() { steering_.Tick(); }

    using Look = PredictedSteering::Look;
    const std::optional<Look>& Latest() const { return steering_.Latest(); }
    std::string ShortText() const { return steering_.ShortText(); }
    std::string FullText() const { return steering_.FullText(); }
    std::string HoldText() const { return steering_.HoldText(); }

signals:
    void Changed();

private:
    // Read from the settings file once, at the start.
    PredictSettings settings_;
    PredictedSteering steering_;
    QTimer* timer_;
};
