#pragma once

#include <QObject>
#include <QPointer>

#include "budget_dialog.h"
#include "path_dialog.h"
#include "path_watch.h"

struct Station;
class PathWindow;
class QTimer;
class QWidget;
class TForm1;

// Ties the path to the main window: the watch measures every poll's
// aircraft against the path; the "Path" window (F3) lists those both
// stations see; the sky view gets the DX direction and their marks; the DX
// station's dialog sets the path's keys; auto-follow acts after a poll.
class PathLink : public QObject {
    Q_OBJECT
public:
    // The watch starts with the path's keys as the settings file has them.
    PathLink(TForm1& form, Station& station);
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

    TForm1& form_;
    Station& station_;
    PathWatch watch_;
    PathWindow* window_;
    QPointer<PathDialog> dialog_;
    QPointer<BudgetDialog> budgetDialog_;
    QTimer* followedClock_;
    double predictMaxSeconds_;
};
