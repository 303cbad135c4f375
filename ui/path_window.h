#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "path_ranking.h"

class QLabel;
class QModelIndex;
class QTreeView;
class PathRowsModel;

// The "Path" window: the path's status line, and the aircraft both stations
// see, best first, one row each. Arrow keys move, Enter or a double click
// chooses the row's aircraft (rowChosen). A screen reader reads each row as
// one sentence. The window takes everything through setters.
class PathWindow : public QWidget {
    Q_OBJECT
public:
    explicit PathWindow(QWidget* parent = nullptr);

    // After a poll: the status line and the rows. The row the keyboard was
    // on stays on the same aircraft when it is still listed.
    void Show(const std::string& status, std::vector<PathRow> ranked, bool withDoppler);
    // The same aircraft measured again between polls; nothing when it is
    // not listed.
    void UpdateRow(const PathRow& row);

    QTreeView& list() { return *list_; }
    QString statusText() const;
    int rowCount() const;
    // The listed aircraft of row `index`, by track-list number.
    int numberAt(int index) const;
    // The row the keyboard is on, or -1.
    int currentRow() const;

signals:
    void rowChosen(int number);
    void dxStationAsked();
    void budgetAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Choose(const QModelIndex& index);

    QLabel* status_;
    QTreeView* list_;
    PathRowsModel* rows_;
};
