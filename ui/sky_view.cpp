/*
 * Draws the station's sky as a polar picture and lets keyboard, mouse and screen readers move
 * among and choose its aircraft. The setters store their state and schedule a repaint. Changes to
 * the fixed art (scatter direction, horizon, size, range, palette, font) redraw the background
 * pixmap through DrawBackground; Relayout refits the frame first, then redraws the background and
 * places the points again. paintEvent copies that pixmap, then DrawMarkers adds lines, aircraft,
 * the chosen aircraft last, the rotator cross, the DX label, the legend and the focus box.
 * current_ is the keyboard's index into the aircraft; chosen_ is a track number.
 */
#include "sky_view.h"

#include <QAccessible>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "sky_style.h"
#include "sky_view_accessible.h"

namespace {

QColor Rgb(SkyColour colour) { return QColor(colour.red, colour.green, colour.blue); }

const QColor kChosenColour = Rgb(kSkyChosenColour);
const QColor kScatterColour = Rgb(kSkyScatterColour);
const QColor kRotatorColour = Rgb(kSkyRotatorColour);
const QColor kDxColour = Rgb(kSkyDxColour);
const QColor kHorizonColour = Rgb(kSkyHorizonColour);

const QString kAboutView = QStringLiteral("Aircraft by azimuth and elevation.");
const QString kAboutKeys = QStringLiteral("Arrow keys move between aircraft, Enter chooses one.");

// Rings with labels, per range: dense near the horizon, where scatter is.

} // namespace

SkyView::SkyView(QWidget* parent) : QWidget(parent)
{
    // Makes screen readers see the aircraft as list items, as the class comment describes.
    InstallSkyViewAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Sky view"));
    DescribeForReaders();
    // Enforces the 320-pixel floor even where a layout would not honour the hint.
    setMinimumSize(minimumSizeHint());
}

void SkyView::setAircraft(std::vector<SkyAircraft> aircraft)
{
    aircraft_ = std::move(aircraft);
    // Most aircraft of a poll were there in the one before: their laid-out
    // labels are kept, which is most of the cost of a new poll.
    QHash<QString, QStaticText> previous;
    // The cache is keyed by label text. Entries found in it are copied, not moved, so two aircraft
    // with one call sign can both reuse a single label.
    previous.reserve(static_cast<qsizetype>(labels_.size()));
    for (QStaticText& label : labels_)
        previous.insert(label.text(), std::move(label));
    labels_.clear();
    labels_.reserve(aircraft_.size());
    // labels_ keeps the same index as aircraft_; DrawMarkers looks labels up by aircraft index.
    for (const SkyAircraft& a : aircraft_) {
        if (auto found = previous.find(a.callSign); found != previous.end()) {
            labels_.push_back(*found);
            continue;
        }
        QStaticText& label = labels_.emplace_back(a.callSign);
        label.setTextFormat(Qt::PlainText);
        label.setPerformanceHint(QStaticText::AggressiveCaching);
    }
    // Keeps the keyboard position inside a shorter list: current 7 with five aircraft becomes 4,
    // and an empty list gives -1.
    if (current_ >= count())
        current_ = count() - 1;
    PlacePoints();
    // Tells screen readers that the list items were replaced.
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    update();
}

void SkyView::setChosen(int number)
{
    if (chosen_ == number)
        return;
    chosen_ = number;
    update();
}

void SkyView::setScatterAzimuth(std::optional<double> azimuth)
{
    // NaN never compares equal, so without the isnan test a NaN direction would redraw the
    // background on every refresh.
    if (scatterAzimuth_ == azimuth || (azimuth && scatterAzimuth_ && std::isnan(*azimuth) && std::isnan(*scatterAzimuth_)))
        return;
    scatterAzimuth_ = azimuth;
    // The ring labels stand on the side away from the scatter point.
    DrawBackground();
    update();
}

void SkyView::setRotator(std::optional<SkyAngles> position)
{
    rotator_ = position;
    update();
}

void SkyView::setPath(std::optional<double> dxAzimuth, QSet<int> bothEnds)
{
    // A non-finite direction counts as no DX station, so it draws no line and no label.
    if (dxAzimuth && !std::isfinite(*dxAzimuth))
        dxAzimuth.reset();
    if (dxAzimuth_ == dxAzimuth && bothEnds_ == bothEnds)
        return;
    dxAzimuth_ = dxAzimuth;
    bothEnds_ = std::move(bothEnds);
    DescribeForReaders();
    update();
}

void SkyView::setHorizon(std::vector<SkyAngles> outline)
{
    if (SameSkyOutline(outline, horizon_))
        return;
    horizon_ = std::move(outline);
    DrawBackground();
    update();
}

void SkyView::setMarginShades(bool on, QHash<int, MarginShade> shades)
{
    if (marginShading_ == on && shades_ == shades)
        return;
    marginShading_ = on;
    shades_ = std::move(shades);
    DescribeForReaders();
    update();
}

QColor SkyView::ringColour(int number) const
{
    const auto shade = shades_.constFind(number);
    if (!marginShading_ || shade == shades_.constEnd())
        return kDxColour;
    const MarginShadeStyle& style = StyleOf(*shade);
    return QColor(style.red, style.green, style.blue);
}

void SkyView::DescribeForReaders()
{
    // Rebuilt when the DX direction or the shading changes. For example, azimuth 123.456 adds " DX
    // station at azimuth 123.5°."
    QString text = kAboutView;
    if (dxAzimuth_)
        text += QStringLiteral(" DX station at azimuth %1\u00B0.").arg(*dxAzimuth_, 0, 'f', 1);
    if (marginShading_)
        text += QString::fromUtf8(MarginLegendSentence().c_str());
    setAccessibleDescription(text + QLatin1Char(' ') + kAboutKeys);
}

void SkyView::setRange(SkyRange range)
{
    if (frame_.range == range)
        return;
    frame_.range = range;
    Relayout();
    update();
}

std::optional<QPointF> SkyView::pointOf(int index) const
{
    // points holds one optional per aircraft; it is empty where placement put no point.
    if (index < 0 || index >= count() || !placement_.points[static_cast<std::size_t>(index)])
        return std::nullopt;
    const SkyPoint& p = *placement_.points[static_cast<std::size_t>(index)];
    return QPointF(p.x, p.y);
}

void SkyView::setCurrent(int index)
{
    if (index < 0 || index >= count())
        return;
    current_ = index;
    // The focus event names the child by aircraft index, and is sent only while the widget has
    // focus.
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
    update();
}

void SkyView::choose(int index)
{
    if (index < 0 || index >= count())
        return;
    setCurrent(index);
    // Emits the track number, not the index.
    emit aircraftChosen(aircraft_[static_cast<std::size_t>(index)].number);
}

void SkyView::Relayout()
{
    // The frame comes first because both the background and the points use its centre and radius.
    FitSkyFrame(frame_, width(), height(), kSkyMargin);
    DrawBackground();
    PlacePoints();
}

void SkyView::PlacePoints() { placement_.Place(frame_, aircraft_); }

void SkyView::DrawBackground()
{
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels. At ratio 1.5 a 420×420 widget gets a 630×630 pixmap, which paints
    // back at 420×420.
    background_ = QPixmap((QSizeF(size()) * ratio).toSize());
    background_.setDevicePixelRatio(ratio);
    background_.fill(palette().color(QPalette::Base));
    // Labels are cleared before the radius test, so a frame with no size reports none. The negated
    // test also rejects a NaN radius.
    ringLabels_.clear();
    if (!(frame_.radius > 0))
        return;
    QPainter painter(&background_);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(frame_.centreX, frame_.centreY);
    const double r = frame_.radius;
    QColor line = palette().color(QPalette::Text);
    QColor faint = line;
    faint.setAlpha(70);

    // The horizon's silhouette under the rings: the profile inward, the rim
    // back around.
    if (horizon_.size() >= 2) {
        QPainterPath ground;
        bool first = true;
        for (const SkyAngles& at : horizon_) {
            // Outline points that map to no position are skipped, and the path joins the points on
            // either side of the gap.
            if (const auto p = SkyPointOf(frame_, at.azimuth, at.elevation)) {
                if (first)
                    ground.moveTo(p->x, p->y);
                else
                    ground.lineTo(p->x, p->y);
                first = false;
            }
        }
        QPainterPath rim;
        rim.addEllipse(centre, r, r);
        QColor fill = kHorizonColour;
        fill.setAlpha(kSkyHorizonAlpha);
        // Ground is what lies between the rim and the profile.
        painter.fillPath(rim.subtracted(ground), fill);
        painter.setPen(QPen(kHorizonColour, 1.5));
        painter.drawPath(ground);
    }

    painter.setPen(QPen(line, 1.5));
    painter.drawEllipse(centre, r, r);

    // Ring labels on a spoke away from the scatter point's direction, where
    // the aircraft of interest are, and off the compass points.
    double labelAzimuth = 225;
    // Scatter 70 gives 270, which lies within 10° of a multiple of 90, so the label goes to 290;
    // scatter 340 gives 180, so it goes to 200.
    if (scatterAzimuth_ && std::isfinite(*scatterAzimuth_))
        labelAzimuth = std::fmod(*scatterAzimuth_ + 200.0, 360.0);
    if (std::fmod(labelAzimuth, 90.0) < 10 || std::fmod(labelAzimuth, 90.0) > 80)
        labelAzimuth += 20;
    const double labelAngle = labelAzimuth * std::numbers::pi / 180.0;
    // Azimuth runs clockwise from north with screen y pointing down: 90° gives (1, 0), to the
    // right.
    const QPointF labelDirection(std::sin(labelAngle), -std::cos(labelAngle));

    QFont small = font();
    // For example, a radius of 160 gives 10-pixel labels.
    small.setPixelSize(std::clamp(static_cast<int>(r / 16), 8, 13));
    painter.setFont(small);
    const QFontMetricsF metrics(small);
    // The centre's label first; a ring's label that would touch one already
    // placed is left out rather than drawn over it.
    const auto place = [&](const QString& text, QPointF baseline) {
        // The tight rectangle is measured from the baseline, so moving it to the baseline gives
        // the ink's place.
        const QRectF box = metrics.tightBoundingRect(text).translated(baseline);
        for (const SkyRingLabel& placed : ringLabels_) {
            if (placed.box.intersects(box))
                return;
        }
        ringLabels_.push_back({text, box});
        painter.drawText(baseline, text);
    };
    painter.setPen(line);
    // Placed first, the centre label always meets an empty list and is always drawn.
    place(QString::number(static_cast<int>(frame_.range)) + QChar(0x00B0),
          QPointF(frame_.centreX + 3, frame_.centreY - 3));
    for (int elevation : SkyRingsOf(frame_.range)) {
        const double ring = r * SkyRadiusShare(elevation, frame_.range);
        painter.setPen(QPen(faint, 1));
        painter.drawEllipse(centre, ring, ring);
        painter.setPen(line);
        place(QString::number(elevation) + QChar(0x00B0), centre + labelDirection * ring + QPointF(2, -2));
    }

    // A tick every 10°, longer every 30°, and a dotted spoke to the centre every 90°.
    for (int az = 0; az < 360; az += 10) {
        const double a = az * std::numbers::pi / 180.0;
        const double inner = az % 30 == 0 ? r * 0.93 : r * 0.97;
        const QPointF direction(std::sin(a), -std::cos(a));
        painter.setPen(QPen(az % 30 == 0 ? line : faint, 1));
        painter.drawLine(centre + direction * inner, centre + direction * r);
        if (az % 90 == 0) {
            painter.setPen(QPen(faint, 1, Qt::DotLine));
            painter.drawLine(centre, centre + direction * inner);
        }
    }

    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(12);
    painter.setFont(bold);
    painter.setPen(line);
    const std::array<std::pair<int, const char*>, 4> compass = {{{0, "N"}, {90, "E"}, {180, "S"}, {270, "W"}}};
    for (const auto& [az, name] : compass) {
        const double a = az * std::numbers::pi / 180.0;
        const QPointF at = centre + QPointF(std::sin(a), -std::cos(a)) * (r + kSkyMargin / 2);
        painter.drawText(QRectF(at.x() - 8, at.y() - 8, 16, 16), Qt::AlignCenter, QLatin1String(name));
    }
}

void SkyView::DrawMarkers(QPainter& painter)
{
    const QPointF centre(frame_.centreX, frame_.centreY);
    if (scatterAzimuth_) {
        if (const auto rim = SkyPointOf(frame_, *scatterAzimuth_, 0)) {
            const QPointF at(rim->x, rim->y);
            painter.setPen(QPen(kScatterColour, 2, Qt::DashLine));
            painter.drawLine(centre, at);
            // A wedge outside the rim, pointing in.
            const QPointF out = (at - centre) / frame_.radius;
            const QPointF side(-out.y(), out.x());
            QPainterPath wedge;
            wedge.moveTo(at);
            wedge.lineTo(at + out * 10 + side * 5);
            wedge.lineTo(at + out * 10 - side * 5);
            wedge.closeSubpath();
            painter.fillPath(wedge, kScatterColour);
        }
    }

    // Only the line here, under the aircraft; its label is drawn after them.
    DrawDxDirection(painter, false);

    const QColor text = palette().color(QPalette::Text);
    QColor dimmed = text;
    dimmed.setAlpha(kSkyDimmedAlpha);
    const QFontMetricsF metrics(painter.font());
    const double labelDrop = metrics.height() / 2;
    int chosenIndex = -1;
    // Squares and text are drawn without antialiasing, which is turned back on for the rings and
    // lines that follow.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t k = 0; k < placement_.drawn.size(); ++k) {
        const SkyPoint& p = placement_.drawn[k];
        // drawn holds only placed points; drawnIndex maps each one back to its aircraft index.
        const auto i = static_cast<std::size_t>(placement_.drawnIndex[k]);
        if (aircraft_[i].number == chosen_) {
            chosenIndex = placement_.drawnIndex[k]; // drawn last, on top
            continue;
        }
        // Dimmed when placement puts it below the horizon or the horizon profile hides it.
        const QColor& colour = p.belowHorizon || aircraft_[i].hidden ? dimmed : text;
        painter.fillRect(QRectF(p.x - kSkyPointRadius, p.y - kSkyPointRadius, 2 * kSkyPointRadius, 2 * kSkyPointRadius), colour);
        double labelGap = kSkyPointRadius;
        if (bothEnds_.contains(aircraft_[i].number)) {
            painter.setPen(QPen(ringColour(aircraft_[i].number), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(p.x, p.y), kSkyBothEndsRadius, kSkyBothEndsRadius);
            // The label moves out past the ring, so the ring does not cross it.
            labelGap = kSkyBothEndsRadius + 1;
        }
        painter.setPen(colour);
        painter.drawStaticText(QPointF(p.x + labelGap + 2, p.y - labelDrop), labels_[i]);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (chosenIndex >= 0) {
        // chosenIndex came from drawnIndex, so it indexes points and that aircraft was placed.
        const SkyPoint& p = *placement_.points[static_cast<std::size_t>(chosenIndex)];
        const QPointF at(p.x, p.y);
        QColor colour = kChosenColour;
        if (p.belowHorizon || aircraft_[static_cast<std::size_t>(chosenIndex)].hidden)
            colour.setAlpha(160);
        painter.setPen(QPen(colour, 2));
        painter.setBrush(colour);
        painter.drawEllipse(at, kSkyChosenRadius - 2, kSkyChosenRadius - 2);
        painter.setBrush(Qt::NoBrush);
        // Its outer ring in the DX colour when both stations see it.
        if (bothEnds_.contains(aircraft_[static_cast<std::size_t>(chosenIndex)].number))
            painter.setPen(QPen(ringColour(aircraft_[static_cast<std::size_t>(chosenIndex)].number), 2));
        // Without both ends the pen still holds the chosen colour set above, so the outer ring
        // matches the dot.
        painter.drawEllipse(at, kSkyChosenRadius + 3, kSkyChosenRadius + 3);
        painter.setPen(QPen(colour, 2));
        QFont bold = painter.font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(at + QPointF(kSkyChosenRadius + 5, metrics.ascent() / 2),
                         aircraft_[static_cast<std::size_t>(chosenIndex)].callSign);
    }

    if (rotator_) {
        if (const auto p = SkyPointOf(frame_, rotator_->azimuth, rotator_->elevation)) {
            const QPointF at(p->x, p->y);
            painter.setPen(QPen(kRotatorColour, 2));
            painter.drawEllipse(at, 8, 8);
            painter.drawLine(at - QPointF(12, 0), at + QPointF(12, 0));
            painter.drawLine(at - QPointF(0, 12), at + QPointF(0, 12));
        }
    }

    DrawDxDirection(painter, true);
    DrawMarginLegend(painter);

    // A 22-pixel dotted box around the keyboard's aircraft, shown only with focus and only when
    // that aircraft is placed.
    if (hasFocus() && current_ >= 0) {
        if (const auto at = pointOf(current_)) {
            painter.setPen(QPen(text, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(at->x() - 11, at->y() - 11, 22, 22));
        }
    }
}

void SkyView::DrawDxDirection(QPainter& painter, bool label)
{
    if (!dxAzimuth_)
        return;
    const auto rim = SkyPointOf(frame_, *dxAzimuth_, 0);
    if (!rim)
        return;
    const QPointF centre(frame_.centreX, frame_.centreY);
    const QPointF at(rim->x, rim->y);
    if (!label) {
        painter.setPen(QPen(kDxColour, 2));
        painter.drawLine(centre, at);
        return;
    }
    // Inside the rim, clear of the scatter point's wedge outside it, and on
    // the line's left: the aircraft's names run to the right of them.
    const QPointF out = (at - centre) / frame_.radius;
    // out turned a quarter turn. For a DX station due north, the label's box sits 16 pixels inside
    // the rim and 14 pixels to the left of the line.
    const QPointF left(out.y(), -out.x());
    const QPointF middle = at - out * 16 + left * 14;
    painter.save();
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    const QRectF box(middle.x() - 12, middle.y() - 8, 24, 16);
    // Over the markers, on the picture's own background, so it stays legible.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(kDxColour);
    painter.drawText(box, Qt::AlignCenter, QLatin1String(kSkyDxLabel));
    painter.restore();
}

void SkyView::DrawMarginLegend(QPainter& painter)
{
    if (!marginShading_)
        return;
    // The bottom left corner, outside the horizon ring's widest part.
    painter.save();
    painter.setFont(font());
    const QFontMetricsF metrics(painter.font());
    // Each row is at least one ring's diameter plus 4 pixels tall.
    const double line = std::max(metrics.height(), 2 * kSkyBothEndsRadius + 4);
    const double count = static_cast<double>(std::size(kMarginShades));
    // With n shades the title starts at height − 6 − line·(n + 1), so the last row ends 6 pixels
    // above the bottom.
    QPointF at(6, height() - 6 - line * (count + 1));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRectF(at.x(), at.y(), width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     QLatin1String(kMarginLegendTitle));
    painter.setBrush(Qt::NoBrush);
    for (const MarginShadeStyle& style : kMarginShades) {
        at.ry() += line;
        const QPointF ring(at.x() + kSkyBothEndsRadius + 1, at.y() + line / 2);
        painter.setPen(QPen(QColor(style.red, style.green, style.blue), 2));
        painter.drawEllipse(ring, kSkyBothEndsRadius, kSkyBothEndsRadius);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRectF(at.x() + 2 * kSkyBothEndsRadius + 6, at.y(), width(), line),
                         Qt::AlignLeft | Qt::AlignVCenter, QLatin1String(style.legend));
    }
    painter.restore();
}

void SkyView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
    // Without a positive radius only the blank background is shown.
    if (frame_.radius > 0)
        DrawMarkers(painter);
}

void SkyView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pixmap and the points depend on the size, so both are rebuilt.
    Relayout();
}

void SkyView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours and fonts are baked into the pixmap, so a palette or font change needs a new
    // background.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        Relayout();
}

void SkyView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    // Only a left click within kSkyClickReach of a drawn aircraft chooses; a miss does nothing.
    if (const auto index = placement_.AircraftAt(at.x(), at.y(), kSkyClickReach))
        choose(*index);
}

void SkyView::keyPressEvent(QKeyEvent* event)
{
    if (count() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = count() - 1;
    switch (event->key()) {
    case Qt::Key_Right:
    // With no keyboard position, any arrow goes to the first aircraft; at either end the position
    // stays put instead of wrapping round.
    case Qt::Key_Down: setCurrent(current_ < 0 ? 0 : std::min(current_ + 1, last)); break;
    case Qt::Key_Left:
    case Qt::Key_Up: setCurrent(current_ < 0 ? 0 : std::max(current_ - 1, 0)); break;
    case Qt::Key_Home: setCurrent(0); break;
    case Qt::Key_End: setCurrent(last); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // With no keyboard position, Enter chooses the first aircraft.
    case Qt::Key_Space: choose(current_ < 0 ? 0 : current_); break;
    // Unhandled keys go to QWidget unaccepted, so they can reach the window's shortcuts.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void SkyView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (current_ < 0 && count() > 0) {
        // Start on the followed aircraft when there is one.
        int start = 0;
        // Start stays 0 when no aircraft has the chosen number.
        for (int i = 0; i < count(); ++i) {
            if (aircraft_[static_cast<std::size_t>(i)].number == chosen_)
                start = i;
        }
        current_ = start;
    }
    if (current_ >= 0)
        setCurrent(current_);
    update();
}
