/*
 * Builds the Sky window: a SkyView filling most of it, under a row holding an elevation-range
 * combo box and two buttons. The buttons only re-emit their clicks as dxStationAsked and
 * budgetAsked. Each combo item carries its SkyRange as int data; choosing an item sets the view's
 * range, and that same int, written as decimal text, is what RangeText saves and RestoreRange
 * reads. Geometry is read and written through the window_place helpers, with size limits.
 */
#include "sky_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "sky_view.h"
#include "window_place.h"

namespace {

constexpr QSize kDefaultSize{440, 480};
// Smaller than this the window is no use; larger, a garbled setting.
constexpr QSize kSmallestKept{50, 50};
constexpr QSize kLargestKept{20000, 20000};

// One row per combo item, in the order shown. The enum's int value is both the item data and the
// settings text.
const struct {
    SkyRange range;
    const char* text;
} kRanges[] = {
    {SkyRange::To10, "0\u201310\u00B0"},
    {SkyRange::To30, "0\u201330\u00B0"},
    {SkyRange::To90, "0\u201390\u00B0"},
};

} // namespace

SkyWindow::SkyWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SkyWindow"));
    setWindowTitle(QStringLiteral("Sky"));
    view_ = new SkyView(this);
    view_->setObjectName(QStringLiteral("SkyView"));
    range_ = new QComboBox(this);
    range_->setObjectName(QStringLiteral("SkyRange"));
    for (const auto& r : kRanges)
        range_->addItem(QString::fromUtf8(r.text), static_cast<int>(r.range));
    // This runs before the connect below, so the initial selection does not call setRange.
    range_->setCurrentIndex(range_->findData(static_cast<int>(view_->range())));
    auto* label = new QLabel(QStringLiteral("&Elevation:"), this);
    // The buddy lets Alt+E move focus to the combo box.
    label->setBuddy(range_);
    range_->setAccessibleName(QStringLiteral("Elevation range"));
    // This also fires when RestoreRange changes the index, but only if the index actually changes.
    connect(range_, &QComboBox::currentIndexChanged, this,
            [this] { view_->setRange(static_cast<SkyRange>(range_->currentData().toInt())); });

    auto* dx = new QPushButton(QStringLiteral("&DX station..."), this);
    dx->setObjectName(QStringLiteral("SkyDxStation"));
    dx->setAutoDefault(false);
    connect(dx, &QPushButton::clicked, this, &SkyWindow::dxStationAsked);
    auto* budget = new QPushButton(QStringLiteral("&Link budget..."), this);
    budget->setObjectName(QStringLiteral("SkyBudget"));
    budget->setAutoDefault(false);
    connect(budget, &QPushButton::clicked, this, &SkyWindow::budgetAsked);

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(range_);
    top->addStretch(1);
    top->addWidget(dx);
    top->addWidget(budget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    resize(kDefaultSize);
    // Tab goes from the view to the range box, then to the DX button.
    setTabOrder(view_, range_);
    setTabOrder(range_, dx);
}

bool SkyWindow::RestoreGeometry(const std::string& text)
{
    // Unreadable text, or a size outside 50..20000 on either axis, returns false and leaves the
    // window as it is. A readable size returns true even when no screen shows the position and the
    // position is left to the window manager.
    const std::optional<QRect> place = ReadWindowPlace(text, kSmallestKept, kLargestKept);
    if (!place)
        return false;
    MoveToPlace(*this, *place);
    return true;
}

std::string SkyWindow::GeometryText() const { return WindowPlaceText(*this); }

void SkyWindow::RestoreRange(const std::string& text)
{
    for (const auto& r : kRanges) {
        // Text matching no range leaves the combo box and the view unchanged. For example, "45"
        // matches nothing.
        if (text == std::to_string(static_cast<int>(r.range)))
            range_->setCurrentIndex(range_->findData(static_cast<int>(r.range)));
    }
}

// Read from the view rather than the combo box.
std::string SkyWindow::RangeText() const { return std::to_string(static_cast<int>(view_->range())); }
