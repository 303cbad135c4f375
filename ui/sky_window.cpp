#include "sky_window.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

#include "sky_view.h"

namespace {

constexpr QSize kDefaultSize{440, 480};
// Smaller than this the window is no use; larger, a garbled setting.
constexpr int kMinSide = 50;
constexpr int kMaxSide = 20000;

const struct {
    SkyRange range;
    const char* text;
} kRanges[] = {
    {SkyRange::To10, "0\u201310\u00B0"},
    {SkyRange::To30, "0\u201330\u00B0"},
    {SkyRange::To90, "0\u201390\u00B0"},
};

bool OnSomeScreen(const QRect& place)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(place))
            return true;
    }
    return false;
}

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
    range_->setCurrentIndex(range_->findData(static_cast<int>(view_->range())));
    auto* label = new QLabel(QStringLiteral("&Elevation:"), this);
    label->setBuddy(range_);
    range_->setAccessibleName(QStringLiteral("Elevation range"));
    connect(range_, &QComboBox::currentIndexChanged, this,
            [this] { view_->setRange(static_cast<SkyRange>(range_->currentData().toInt())); });

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(range_);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    resize(kDefaultSize);
    setTabOrder(view_, range_);
}

bool SkyWindow::RestoreGeometry(const std::string& text)
{
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    if (v[2] < kMinSide || v[3] < kMinSide || v[2] > kMaxSide || v[3] > kMaxSide)
        return false;
    const QRect place(v[0], v[1], v[2], v[3]);
    resize(place.size());
    // A screen taken away since: the window manager places it.
    if (OnSomeScreen(place))
        move(place.topLeft());
    return true;
}

std::string SkyWindow::GeometryText() const
{
    const QRect place(pos(), size());
    return QStringLiteral("%1,%2,%3,%4")
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height())
        .toStdString();
}

void SkyWindow::RestoreRange(const std::string& text)
{
    for (const auto& r : kRanges) {
        if (text == std::to_string(static_cast<int>(r.range)))
            range_->setCurrentIndex(range_->findData(static_cast<int>(r.range)));
    }
}

std::string SkyWindow::RangeText() const { return std::to_string(static_cast<int>(view_->range())); }
