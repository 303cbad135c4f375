/*
 * Builds the Path window: a status label, two buttons that only emit requests, and a
 * single-selection list over PathRowsModel. Show replaces every row, but first remembers the
 * aircraft under the keyboard and afterwards moves the current index back onto it. UpdateRow
 * patches one row between polls. Enter reaches Choose through the event filter on the list and a
 * double click through doubleClicked. Both emit rowChosen with the row's track number.
 */
#include "path_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <optional>

#include "path_rows_model.h"

namespace {

constexpr QSize kDefaultSize{820, 300};

// The same aircraft in the next poll: by transponder address, else by call
// sign (a track-list number means another aircraft after each poll).
bool SameAircraft(const AircraftRecord& a, const AircraftRecord& b)
{
    // With an address on either side, address and call sign must both match, so an address against
    // none never matches. Without any address the call sign alone decides, and two empty call
    // signs count as the same aircraft.
    if (!a.address.empty() || !b.address.empty())
        return a.address == b.address && a.callSign == b.callSign;
    return a.callSign == b.callSign;
}

} // namespace

PathWindow::PathWindow(QWidget* parent) : QWidget(parent, Qt::Window), rows_(new PathRowsModel(this))
{
    setObjectName(QStringLiteral("PathWindow"));
    setWindowTitle(QStringLiteral("Path"));

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("PathStatus"));
    status_->setAccessibleName(QStringLiteral("Path status"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* dx = new QPushButton(QStringLiteral("&DX station..."), this);
    dx->setObjectName(QStringLiteral("PathDxStation"));
    dx->setAutoDefault(false);
    connect(dx, &QPushButton::clicked, this, &PathWindow::dxStationAsked);
    auto* budget = new QPushButton(QStringLiteral("&Link budget..."), this);
    budget->setObjectName(QStringLiteral("PathBudget"));
    budget->setAutoDefault(false);
    connect(budget, &QPushButton::clicked, this, &PathWindow::budgetAsked);

    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("PathList"));
    list_->setAccessibleName(QStringLiteral("Aircraft seen from both ends"));
    list_->setAccessibleDescription(QStringLiteral("Best first. Arrow keys move, Enter chooses the aircraft."));
    list_->setModel(rows_);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    // The filter catches Return and Enter before the tree view handles the key.
    list_->installEventFilter(this);
    // Not `activated`: where a single click activates, a double click would
    // choose twice.
    connect(list_, &QTreeView::doubleClicked, this, &PathWindow::Choose);

    auto* top = new QHBoxLayout;
    top->addWidget(status_, 1);
    top->addWidget(dx, 0, Qt::AlignTop);
    top->addWidget(budget, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    resize(kDefaultSize);
    // Tab runs from the list to the DX button and then to the budget button.
    setTabOrder(list_, dx);
    setTabOrder(dx, budget);
    // The keys go to the list when the window opens.
    list_->setFocus();
}

void PathWindow::Show(const std::string& status, std::vector<PathRow> ranked, bool withDoppler)
{
    const QString shown = QString::fromUtf8(status.data(), static_cast<qsizetype>(status.size()));
    // Set only when changed, so an unchanged status is not written again after each poll.
    if (status_->text() != shown) {
        status_->setText(shown);
        status_->setAccessibleDescription(shown);
    }
    // Taken before SetRows, because the model reset leaves the view with no current index.
    const int was = currentRow();
    std::optional<AircraftRecord> kept;
    if (was >= 0)
        kept = rows_->RowAt(was).aircraft;
    // Focus is restored below only if the list had it before the reset.
    const bool hadFocus = list_->hasFocus();

    rows_->SetRows(std::move(ranked), withDoppler);

    // With no row current before, the list stays without one. An aircraft that has gone from the
    // list also leaves no current row.
    if (!kept)
        return;
    for (int i = 0; i < rows_->rowCount(); ++i) {
        if (SameAircraft(rows_->RowAt(i).aircraft, *kept)) {
            list_->setCurrentIndex(rows_->index(i, 0));
            // A reader hears where the keyboard is after the list changed.
            if (hadFocus)
                list_->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void PathWindow::UpdateRow(const PathRow& row)
{
    for (int i = 0; i < rows_->rowCount(); ++i) {
        const AircraftRecord& listed = rows_->RowAt(i).aircraft;
        // The track number is compared first; a row whose number differs is skipped even for the
        // same aircraft.
        if (listed.number == row.aircraft.number && SameAircraft(listed, row.aircraft)) {
            rows_->ReplaceRow(i, row);
            return;
        }
    }
}

QString PathWindow::statusText() const { return status_->text(); }

int PathWindow::rowCount() const { return rows_->rowCount(); }

int PathWindow::numberAt(int index) const
{
    // 0 for an index outside the list.
    if (index < 0 || index >= rows_->rowCount())
        return 0;
    return rows_->RowAt(index).aircraft.number;
}

int PathWindow::currentRow() const
{
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PathWindow::Choose(const QModelIndex& index)
{
    // The row bound guards an index from before a reset.
    if (index.isValid() && index.row() < rows_->rowCount())
        emit rowChosen(rows_->RowAt(index.row()).aircraft.number);
}

bool PathWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad's Enter choose; the key is then consumed.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Choose(list_->currentIndex());
            return true;
        }
    }
    // Every other event goes on to the base class.
    return QWidget::eventFilter(watched, event);
}
