#include "rotator_panel.h"

#include <QMouseEvent>

#include "rotator_client.h"
#include "rotator_dialog.h"
#include "rotator_follower.h"
#include "rotator_options.h"
#include "station.h"
#include "window_text.h"

namespace {

// As wide as its text, like the DDE panel beside it.
constexpr int kPanelWidth = 0;

} // namespace

RotatorPanel::RotatorPanel(Station& station, QWidget* parent)
    : StatusPanel(kPanelWidth, Room::KeepsText, parent),
      station_(station),
      client_(new RotatorClient(this)),
      follower_(new RotatorFollower(*client_))
{
    setObjectName(QStringLiteral("RotatorPanel"));
    setAccessibleName(QStringLiteral("Rotator"));
    connect(client_, &RotatorClient::StatusChanged, this, &RotatorPanel::ShowStatus);
    station_.publicationListener = follower_;
    client_->Configure(ReadRotatorOptions(station_.rotator));
    ShowStatus();
}

RotatorPanel::~RotatorPanel()
{
    if (station_.publicationListener == follower_)
        station_.publicationListener = nullptr;
    delete follower_;
}

void RotatorPanel::OpenDialog()
{
    auto* dialog = new RotatorDialog(station_.rotator, *client_, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &RotatorDialog::Chosen, this, [this](const RotatorSettings& chosen, bool switchedOff) {
        station_.rotator = chosen;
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
    StatusPanel::mouseDoubleClickEvent(event);
}

void RotatorPanel::ShowStatus()
{
    setText(ToWindowText(client_->StatusText()));
    setAccessibleDescription(ToWindowText(client_->FullText()));
    setToolTip(accessibleDescription() + QStringLiteral("\nDouble-click to set up the rotator."));
}
