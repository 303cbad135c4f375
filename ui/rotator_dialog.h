#pragma once

#include <QDialog>
#include <string>

#include "rotator_settings.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;
class RotatorClient;
class RotatorProbe;

// The rotator's settings: host, port, minimum elevation, step, on or off,
// and a test that reads the position without touching the running client.
class RotatorDialog : public QDialog {
    Q_OBJECT
public:
    RotatorDialog(const RotatorSettings& settings, const RotatorClient& client, QWidget* parent = nullptr);

    // The settings as the fields hold them; off, an empty address and the
    // fields' address kept.
    RotatorSettings Settings() const;

signals:
    // OK: the new settings; switchedOff when the rotator was on and is now off.
    void Chosen(const RotatorSettings& settings, bool switchedOff);

private:
    std::string HostText() const;    // without blanks and brackets
    std::string AddressText() const; // "host:port" from the two fields
    // Why the host field cannot be used, as a sentence; empty when it can.
    std::string HostProblemText() const;
    // Shows the reason under the field and puts the cursor there; false
    // when there is one.
    bool ShowHostProblem();
    void FieldsChanged();
    void StartTest();
    void ShowTest(bool ok, const std::string& text);

    QCheckBox* on_;
    QLineEdit* host_;
    QLabel* hostProblem_;
    QSpinBox* port_;
    QDoubleSpinBox* minElevation_;
    QDoubleSpinBox* step_;
    QLabel* testResult_;
    QTimer* testDebounce_;
    RotatorProbe* probe_;
    bool wasOn_;
    std::string keptAddress_; // as read, for an off dialog whose host is unusable
};
