/*
 * A status panel that shows the rotator client's state and the aim predictor's summary, and opens
 * the settings dialog on a left double-click. The constructor makes the predictor's steering the
 * station's publication listener and configures the client from the stored settings. ShowStatus
 * runs at every client status or predictor change and rebuilds text, description, mark and tooltip
 * together.
 */
#include "rotator_panel.h"

#include <QMouseEvent>

#include "aim_predictor.h"
#include "rotator_client.h"
#include "rotator_dialog.h"
#include "rotator_options.h"
#include "rotator_settings.h"
#include "station.h"
#include "window_text.h"

namespace {

// Off, Connecting and Ready get their own conditions; the three failure states fall through to
// Fault.
StatusPanel::Condition ConditionOf(RotatorClient::State state)
{
    switch (state) {
    case RotatorClient::State::Off: return StatusPanel::Condition::Off;
    case RotatorClient::State::Connecting: return StatusPanel::Condition::Waiting;
    case RotatorClient::State::Ready: return StatusPanel::Condition::Good;
    case RotatorClient::State::BadSettings:
    case RotatorClient::State::NotReachable:
    case RotatorClient::State::Faulty: break;
    }
    return StatusPanel::Condition::Fault;
}

} // namespace

RotatorPanel::RotatorPanel(Station& station, QWidget* parent)
    : StatusPanel(0, Room::Indicator, parent),
      station_(station),
      client_(new RotatorClient(this)),
      predictor_(new AimPredictor(station, *client_, this))
{
    setObjectName(QStringLiteral("RotatorPanel"));
    setAccessibleName(QStringLiteral("Rotator"));
    connect(client_, &RotatorClient::StatusChanged, this, &RotatorPanel::ShowStatus);
    connect(predictor_, &AimPredictor::Changed, this, &RotatorPanel::ShowStatus);
    // The station holds only a pointer; the destructor takes it back.
    station_.publicationListener = &predictor_->steering();
    client_->Configure(ReadRotatorOptions(LoadRotatorSettings(station_.settings)));
    ShowStatus();
}

RotatorPanel::~RotatorPanel()
{
    // Cleared only if still this panel's, so a listener set since stays in place.
    if (station_.publicationListener == &predictor_->steering())
        station_.publicationListener = nullptr;
}

void RotatorPanel::OpenDialog()
{
    // A new dialog on each double-click, over the top-level window; the client is passed only for
    // its state.
    auto* dialog = new RotatorDialog(LoadRotatorSettings(station_.settings), *client_, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &RotatorDialog::Chosen, this, [this](const RotatorSettings& chosen, bool switchedOff) {
        StoreRotatorSettings(station_.settings, chosen);
        // Switched off, the client is not reconfigured; otherwise the chosen settings apply at
        // once.
        if (switchedOff)
            client_->SwitchOff();
        else
            client_->Configure(ReadRotatorOptions(chosen));
    });
    dialog->open();
}

void RotatorPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OpenDialog();
    // Every double-click, left or not, also goes to the base panel.
    StatusPanel::mouseDoubleClickEvent(event);
}

void RotatorPanel::ShowStatus()
{
    std::string shown = client_->StatusText();
    std::string full = client_->FullText();
    // The predictor's parts come only with a non-empty short text, and then the short and the full
    // lines both grow.
    if (const std::string predicted = predictor_->ShortText(); !predicted.empty()) {
        shown += "; " + predicted;
        full += "; " + predictor_->FullText();
    }
    setText(ToWindowText(shown));
    setAccessibleDescription(ToWindowText(full));
    setMark(QStringLiteral("ROT"), ConditionOf(client_->state()));
    const std::string held = predictor_->HoldText();
    // The hold text, when there is one, gets its own line between the description and the hint.
    setToolTip(accessibleDescription() + (held.empty() ? QString() : QStringLiteral("\n") + ToWindowText(held)) +
               QStringLiteral("\nDouble-click to set up the rotator."));
}
