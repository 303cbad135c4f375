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

    // The settings as the fields hold them; an empty address when off.
    RotatorSettings Settings() const;

signals:
    // OK: the new settings; switchedOff when the rotator was on and is now off.
    void Chosen(const RotatorSettings& settings, bool switchedOff);

private:
    std::string AddressText() const; // "host:port" from the two fields
    void StartTest();
    void ShowTest(bool ok, const std::string& text);

    QCheckBox* on_;
    QLineEdit* host_;
    QSpinBox* port_;
    QDoubleSpinBox* minElevation_;
    QDoubleSpinBox* step_;
    QLabel* testResult_;
    QTimer* testDebounce_;
    RotatorProbe* probe_;
    bool wasOn_;
};
