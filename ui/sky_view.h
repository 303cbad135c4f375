#pragma once

#include <QPixmap>
#include <QPointF>
#include <QStaticText>
#include <QString>
#include <QHash>
#include <QSet>
#include <QWidget>
#include <optional>
#include <vector>

#include "margin_shade.h"
#include "sky_mapping.h"

// A ring's elevation label as drawn: its text and the box its ink takes.
struct SkyRingLabel {
    QString text;
    QRectF box;
};

// One aircraft as the sky view shows it.
struct SkyAircraft {
    int number = 0;     // its track-list number
    QString callSign;
    double azimuth = 0;   // degrees
    double elevation = 0; // degrees
    QString line;       // its track-list line, for screen readers
    bool hidden = false;  // behind the own station's horizon: drawn dimmed
};

// The sky as seen from the station: azimuth around, elevation inward (see
// sky_mapping.h). It takes everything through setters and owns no socket
// and no fetch. The fixed background (rings, ticks, labels) is drawn once
// per size and range into a pixmap; a repaint draws only the markers.
//
// Arrow keys move between the aircraft in track-list order, Enter or a click
// chooses one (aircraftChosen). A screen reader sees each aircraft as an item
// of a list that reads like its track-list line.
class SkyView : public QWidget {
    Q_OBJECT
public:
    explicit SkyView(QWidget* parent = nullptr);

    void setAircraft(std::vector<SkyAircraft> aircraft);
    // The followed aircraft by track-list number; 0 for none.
    void setChosen(int number);
    // Direction of the scatter point; empty when it has none.
    void setScatterAzimuth(std::optional<double> azimuth);
    // Where the antenna points; empty while the rotator is off.
    void setRotator(std::optional<SkyAngles> position);
    // The far end of a two-station path: the direction of the DX station
    // (empty when there is no path) and the track-list numbers of the
    // aircraft that both stations see.
    void setPath(std::optional<double> dxAzimuth, QSet<int> bothEnds);
    // With the link budget on: the shade of each ring by its aircraft's
    // margin, and the legend; off, rings in the DX colour and no legend.
    void setMarginShades(bool on, QHash<int, MarginShade> shades);
    void setRange(SkyRange range);
    // The own station's horizon profile as (azimuth, elevation) pairs around
    // the circle, drawn as a silhouette from the rim; empty for none.
    void setHorizon(std::vector<SkyAngles> outline);
    const std::vector<SkyAngles>& horizon() const { return horizon_; }

    SkyRange range() const { return frame_.range; }
    int count() const { return static_cast<int>(aircraft_.size()); }
    const SkyAircraft& aircraftAt(int index) const { return aircraft_[static_cast<std::size_t>(index)]; }
    int chosen() const { return chosen_; }
    std::optional<SkyAngles> rotator() const { return rotator_; }
    std::optional<double> dxAzimuth() const { return dxAzimuth_; }
    bool seenFromBothEnds(int number) const { return bothEnds_.contains(number); }
    // The ring's colour of an aircraft seen from both ends.
    QColor ringColour(int number) const;
    bool marginLegendShown() const { return marginShading_; }
    // The aircraft the keyboard is on, or -1.
    int current() const { return current_; }
    // Where an aircraft is drawn, in widget pixels; empty when it is not.
    std::optional<QPointF> pointOf(int index) const;
    // Moves the keyboard to an aircraft, telling screen readers.
    void setCurrent(int index);
    // Chooses an aircraft: what a click on it or Enter on it does.
    void choose(int index);

    // The ring labels of the drawn background; one that would touch another
    // is left out, so those drawn can be read.
    const std::vector<SkyRingLabel>& ringLabels() const { return ringLabels_; }
    // The radius of the horizon ring, in pixels.
    double horizonRadius() const { return frame_.radius; }

    QSize sizeHint() const override { return {420, 420}; }
    // Smaller, the labels of the rings near the horizon run into each other.
    QSize minimumSizeHint() const override { return {320, 320}; }

signals:
    void aircraftChosen(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Relayout();
    void PlacePoints();
    void DrawBackground();
    void DrawMarkers(QPainter& painter);
    // The line towards the DX station under the markers, or its label over them.
    void DrawDxDirection(QPainter& painter, bool label);
    void DrawMarginLegend(QPainter& painter);
    void DescribeForReaders();

    std::vector<SkyAircraft> aircraft_;
    std::vector<QStaticText> labels_;
    SkyPlacement placement_;
    int chosen_ = 0;
    int current_ = -1;
    std::optional<double> scatterAzimuth_;
    std::optional<SkyAngles> rotator_;
    std::optional<double> dxAzimuth_;
    QSet<int> bothEnds_;
    std::vector<SkyAngles> horizon_;
    bool marginShading_ = false;
    QHash<int, MarginShade> shades_;
    SkyFrame frame_;
    QPixmap background_;
    std::vector<SkyRingLabel> ringLabels_;
};
