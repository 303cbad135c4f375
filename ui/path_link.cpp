#include "path_link.h"

#include <QShortcut>
#include <QTimer>
#include <chrono>

#include "auto_follow.h"
#include "followed_line.h"
#include "input_hold.h"
#include "main_window.h"
#include "polling_control.h"
#include "path_dialog.h"
#include "path_window.h"
#include "predict_options.h"
#include "predict_settings.h"
#include "sky_link.h"
#include "sky_window.h"

namespace {

constexpr int kFollowedRefreshMs = 1000;

} // namespace

PathLink::PathLink(TForm1& form, Station& station)
    : QObject(&form), form_(form), station_(station), followedClock_(new QTimer(this)),
      predictMaxSeconds_(ReadPredictOptions(LoadPredictSettings(station.settings)).maxSeconds)
{
    watch_.Configure(LoadPathSettings(station_.settings));
    watch_.ConfigureBox(LoadPathBoxSettings(station_.settings));
    window_ = new PathWindow(&form);
    // Its Enter chooses tracks; during a poll it waits as the main window's do.
    new InputHold(*window_, [this] { return station_.pollInProgress; }, this);

    for (QWidget* where : {static_cast<QWidget*>(&form), static_cast<QWidget*>(window_)}) {
        auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), where, nullptr, nullptr, Qt::WindowShortcut);
        connect(f3, &QShortcut::activated, this, &PathLink::Toggle);
    }
    connect(window_, &PathWindow::rowChosen, this, [this](int number) {
        ChooseTrackNumber(station_, number);
        form_.ShowLists();
    });
    connect(window_, &PathWindow::dxStationAsked, this, [this] { OpenDialog(window_); });
    connect(&form_.sky().window(), &SkyWindow::dxStationAsked, this, [this] { OpenDialog(&form_.sky().window()); });

    followedClock_->setObjectName(QStringLiteral("PathFollowedClock"));
    followedClock_->setInterval(kFollowedRefreshMs);
    connect(followedClock_, &QTimer::timeout, this, &PathLink::RefreshFollowed);
    followedClock_->start();
}

PathLink::~PathLink() { delete window_; }

void PathLink::Toggle()
{
    if (window_->isVisible()) {
        window_->hide();
        return;
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    Refresh();
}

void PathLink::OpenDialog(QWidget* over)
{
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    dialog_ = new PathDialog(LoadPathSettings(station_.settings), station_.state, over);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &PathDialog::Chosen, this, [this](const PathSettings& chosen) {
        // Written at close with the other keys.
        StorePathSettings(station_.settings, chosen);
        watch_.Configure(chosen);
        form_.ShowLists();
    });
    dialog_->open();
}

double PathLink::Now() const
{
    return std::chrono::duration<double>(station_.clock().wall.time_since_epoch()).count();
}

void PathLink::Refresh()
{
    // The latest poll's aircraft; during a fetch still the last one's, so
    // that the list and the keyboard's row stay until the new answer.
    watch_.Update(station_.state, station_.aircraft, Now());
    QSet<int> bothEnds;
    for (const PathRow& row : watch_.Ranked())
        bothEnds.insert(row.aircraft.number);
    form_.sky().SetPathMarks(watch_.DxAzimuth(), std::move(bothEnds));
    if (window_->isVisible())
        window_->Show(watch_.StatusText(), watch_.Ranked(), watch_.Options().frequencyMHz > 0);
}

void PathLink::AfterPoll()
{
    // A timer's tick inside a poll's wait: that poll is not over.
    if (station_.pollInProgress)
        return;
    AutoFollowAfterPoll(station_, watch_, Now());
}

void PathLink::RefreshFollowed()
{
    if (!window_->isVisible() || station_.pollInProgress)
        return;
    const AircraftRecord* followed = FollowedAircraft(station_);
    if (!followed)
        return;
    if (const std::optional<PathRow> row = watch_.Now(*followed, Now(), predictMaxSeconds_))
        window_->UpdateRow(*row);
}
