#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

#include "budget_dialog.h"
#include "margin_shade.h"
#include "path_dialog.h"
#include "path_watch.h"
#include "sky_mapping.h"

struct Station;
class PathWindow;
class QTimer;
class QWidget;

// Ties the path to the main window: the watch measures every poll's
// aircraft against the path; the "Path" window (F3) lists those both
// stations see; the sky view gets the DX direction and their marks; the DX
// station's dialog sets the path's keys; auto-follow acts after a poll.
// The main window comes in through callbacks, as on Windows.
class PathLink : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        // The lists shown again: after a row chose a track, or a new path.
        std::function<void()> showLists;
        // The sky view's DX direction (none while the path is off) and the
        // track numbers of the aircraft seen from both ends.
        std::function<void(std::optional<double> dxAzimuth, QSet<int> bothEnds)> setPathMarks;
        // The own horizon's silhouette, and whether a point of the sky lies
        // behind it (azimuth, elevation in degrees, distance in km).
        std::function<void(std::vector<SkyAngles> outline, std::function<bool(double, double, double)> behind)>
            setHorizon;
        // With the link budget on, the margin's shade of each aircraft seen
        // from both ends, by track number.
        std::function<void(bool budgetOn, QHash<int, MarginShade> shades)> setMarginShades;
    };

    // The watch starts with the path's keys as the settings file has them.
    // The window and F3 belong to `owner`.
    PathLink(QWidget& owner, Station& station, Callbacks callbacks);
    ~PathLink() override;

    PathWatch& watch() { return watch_; }
    PathWindow& window() { return *window_; }
    // The DX station's dialog while it is open.
    PathDialog* dialog() const { return dialog_; }

    void Toggle();
    // Opens the DX station's dialog over `over`.
    void OpenDialog(QWidget* over);
    // Opens the link budget's dialog over `over`.
    void OpenBudgetDialog(QWidget* over);
    BudgetDialog* budgetDialog() const { return budgetDialog_; }
    // After the lists are shown: the watch, the window and the sky's marks.
    void Refresh();
    // After a timer's poll, or the one of switching data requests on:
    // auto-follow's turn. Nothing while another poll runs.
    void AfterPoll();

private:
    double Now() const;
    void RefreshFollowed();

    Station& station_;
    Callbacks callbacks_;
    PathWatch watch_;
    PathWindow* window_;
    QPointer<PathDialog> dialog_;
    QPointer<BudgetDialog> budgetDialog_;
    QTimer* followedClock_;
    double predictMaxSeconds_;
};
