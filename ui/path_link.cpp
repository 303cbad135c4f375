/*
 * Connects a PathWatch to the station, the Path window and the main window's callbacks. The
 * constructor configures the watch from the stored keys, builds the window, binds F3 in both
 * windows to Toggle and starts a clock that re-measures the followed aircraft between polls.
 * Refresh feeds the watch the station's aircraft, then passes the DX azimuth, the both-ends track
 * numbers, the horizon outline and the margin shades to the callbacks, and fills the window only
 * while it is visible. Each dialog sits in a guarded pointer, so a second request raises the open
 * one. Their Chosen signals store the keys, reconfigure the watch and show the lists again.
 */
#include "path_link.h"

#include <QShortcut>
#include <QTimer>
#include <chrono>

#include "auto_follow.h"
#include "followed_line.h"
#include "input_hold.h"
#include "polling_control.h"
#include "path_dialog.h"
#include "path_window.h"
#include "predict_options.h"
#include "predict_settings.h"

namespace {

// RefreshFollowed runs once each second, so the followed row moves between polls.
constexpr int kFollowedRefreshMs = 1000;
// The silhouette's points lie at most this far apart, degrees: the sky's
// scale bends the straight stretches of a sparse profile.
constexpr double kOutlineStep = 1.0;

// Empty when the own horizon has no profile; otherwise the profile's outline sampled at
// kOutlineStep, copied point by point into sky angles.
std::vector<SkyAngles> SkyOutline(const PathWatch& watch)
{
    std::vector<SkyAngles> outline;
    if (const auto& profile = watch.OwnHorizon().Profile())
        for (const HorizonPoint& p : profile->Outline(kOutlineStep))
            outline.push_back({p.azimuth, p.elevation});
    return outline;
}

} // namespace

// predictMaxSeconds_ is read only here, so a later change of the predict settings does not reach
// this object.
PathLink::PathLink(QWidget& owner, Station& station, Callbacks callbacks)
    : QObject(&owner), station_(station), callbacks_(std::move(callbacks)), followedClock_(new QTimer(this)),
      predictMaxSeconds_(ReadPredictOptions(LoadPredictSettings(station.settings)).maxSeconds)
{
    watch_.Configure(LoadPathSettings(station_.settings));
    watch_.ConfigureBox(LoadPathBoxSettings(station_.settings));
    watch_.ConfigureBudget(LoadBudgetSettings(station_.settings));
    window_ = new PathWindow(&owner);
    // Its Enter chooses tracks; during a poll it waits as the main window's do.
    new InputHold(*window_, [this] { return station_.pollInProgress; }, this);

    // The same F3 is bound in both windows as a window shortcut, so it toggles from whichever has
    // focus. The cast gives the initializer list one element type.
    for (QWidget* where : {&owner, static_cast<QWidget*>(window_)}) {
        auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), where, nullptr, nullptr, Qt::WindowShortcut);
        connect(f3, &QShortcut::activated, this, &PathLink::Toggle);
    }
    connect(window_, &PathWindow::rowChosen, this, [this](int number) {
        ChooseTrackNumber(station_, number);
        callbacks_.showLists();
    });
    connect(window_, &PathWindow::dxStationAsked, this, [this] { OpenDialog(window_); });
    connect(window_, &PathWindow::budgetAsked, this, [this] { OpenBudgetDialog(window_); });

    followedClock_->setObjectName(QStringLiteral("PathFollowedClock"));
    followedClock_->setInterval(kFollowedRefreshMs);
    connect(followedClock_, &QTimer::timeout, this, &PathLink::RefreshFollowed);
    followedClock_->start();
}

// window_ has the owner as its Qt parent but goes with this object; Qt removes a deleted child
// from its parent's list.
PathLink::~PathLink() { delete window_; }

void PathLink::Toggle()
{
    // Hiding skips Refresh. Showing refreshes at once, so the window does not wait for the next
    // poll to fill.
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
    // The QPointer turns null when the dialog deletes itself on close, so a new dialog is built
    // only after the old one is gone.
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    // Starts from the stored keys. watch_ holds the same keys, because the constructor and Chosen
    // both take them from the store or put them there.
    dialog_ = new PathDialog(LoadPathSettings(station_.settings), station_.state, over);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &PathDialog::Chosen, this, [this](const PathSettings& chosen) {
        // Written at close with the other keys.
        StorePathSettings(station_.settings, chosen);
        watch_.Configure(chosen);
        callbacks_.showLists();
    });
    dialog_->open();
}

void PathLink::OpenBudgetDialog(QWidget* over)
{
    if (budgetDialog_) {
        budgetDialog_->raise();
        budgetDialog_->activateWindow();
        return;
    }
    // Reads the path's stored keys as well as the budget's, at the moment the dialog opens.
    budgetDialog_ = new BudgetDialog(LoadBudgetSettings(station_.settings), LoadPathSettings(station_.settings), over);
    budgetDialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(budgetDialog_, &BudgetDialog::Chosen, this, [this](const BudgetSettings& chosen) {
        // Written at close with the other keys.
        StoreBudgetSettings(station_.settings, chosen);
        watch_.ConfigureBudget(chosen);
        callbacks_.showLists();
    });
    budgetDialog_->open();
}

double PathLink::Now() const
{
    // Seconds since the clock's epoch as a double, the time that Update and watch_.Now take.
    return std::chrono::duration<double>(station_.clock().wall.time_since_epoch()).count();
}

void PathLink::Refresh()
{
    // The latest poll's aircraft; during a fetch still the last one's, so
    // that the list and the keyboard's row stay until the new answer.
    watch_.Update(station_.state, station_.aircraft, Now());
    // Every ranked row goes into bothEnds; only rows for which ShadeOf gives a shade go into
    // shades.
    QSet<int> bothEnds;
    QHash<int, MarginShade> shades;
    for (const PathRow& row : watch_.Ranked()) {
        bothEnds.insert(row.aircraft.number);
        if (const std::optional<MarginShade> shade = ShadeOf(row.figures))
            shades.insert(row.aircraft.number, *shade);
    }
    callbacks_.setPathMarks(watch_.DxAzimuth(), std::move(bothEnds));
    // The lambda captures this, so the sky view may call it only while this object lives.
    callbacks_.setHorizon(SkyOutline(watch_), [this](double azimuth, double elevation, double distance) {
        return watch_.BehindOwnHorizon(azimuth, elevation, distance);
    });
    callbacks_.setMarginShades(watch_.BudgetOn(), std::move(shades));
    // The callbacks run whether or not the window shows; only the list waits while hidden. The
    // Doppler columns come only with a frequency above zero.
    if (window_->isVisible())
        window_->Show(watch_.StatusText(), watch_.Ranked(), watch_.Options().frequencyMHz > 0);
}

void PathLink::AfterPoll()
{
    // A timer's tick inside a poll's wait: that poll is not over.
    if (station_.pollInProgress)
        return;
    // Runs only when no poll is in progress, with the watch as the last Refresh left it.
    AutoFollowAfterPoll(station_, watch_, Now());
}

void PathLink::RefreshFollowed()
{
    // Nothing while the window is hidden, during a poll, or with no aircraft followed.
    if (!window_->isVisible() || station_.pollInProgress)
        return;
    const AircraftRecord* followed = FollowedAircraft(station_);
    if (!followed)
        return;
    // An empty result leaves the row as it was. UpdateRow also ignores an aircraft that is not
    // listed.
    if (const std::optional<PathRow> row = watch_.Now(*followed, Now(), predictMaxSeconds_))
        window_->UpdateRow(*row);
}
