#pragma once

#include "status_panel.h"

struct Station;
class RotatorClient;
class AimPredictor;
class QStatusBar;

// The rotator's indicator in the status bar, and what stands behind it: the
// client on its socket and the predictor that hands it each publication and
// steers it between polls.
// A double click opens the rotator's settings.
class RotatorPanel : public StatusPanel {
    Q_OBJECT
public:
    // Starts the client with the station's rotator settings.
    RotatorPanel(Station& station, QWidget* parent = nullptr);
    ~RotatorPanel() override;

    RotatorClient& client() { return *client_; }
    AimPredictor& predictor() { return *predictor_; }
    // Opens the settings dialog (what a double click does).
    void OpenDialog();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ShowStatus();

    Station& station_;
    RotatorClient* client_;
    AimPredictor* predictor_;
};
