/*
 * Keeps the sky window in step with the main window, the station and the rotator. The constructor
 * builds the window and sends F2 on either window, and a double click on the opener panel, to
 * Toggle. It also connects the rotator client and the predictor so that their changes reach the
 * picture. Refresh is the main path: it highlights the followed line, then, only while the window
 * is visible, rebuilds the aircraft from the form's records and pushes the path, horizon and shade
 * state that the setters stored. Remember writes visibility, placement and range back into the
 * settings.
 */
#include "sky_link.h"

#include <QEvent>
#include <QShortcut>

#include "aim_predictor.h"
#include "followed_line.h"
#include "input_hold.h"
#include "look_angles.h"
#include "main_window.h"
#include "polling_control.h"
#include "sky_settings.h"
#include "rotator_client.h"
#include "sky_view.h"
#include "sky_window.h"
#include "text_list_view.h"
#include "window_text.h"

SkyLink::SkyLink(TForm1& form, Station& station, QWidget& opener, TextListView& trackList, RotatorClient& rotator,
                 AimPredictor& predictor)
    : QObject(&form), form_(form), station_(station), opener_(opener), trackList_(trackList), rotator_(rotator),
      predictor_(predictor)
{
    window_ = new SkyWindow(&form);
    // Its clicks choose tracks; during a poll they wait as the main window's do.
    new InputHold(*window_, [this] { return station_.pollInProgress; }, this);

    // Each shortcut is limited to its own window, so F2 toggles from whichever of the two has
    // focus.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), &form, nullptr, nullptr, Qt::WindowShortcut);
    connect(f2, &QShortcut::activated, this, &SkyLink::Toggle);
    auto* f2There = new QShortcut(QKeySequence(Qt::Key_F2), window_, nullptr, nullptr, Qt::WindowShortcut);
    connect(f2There, &QShortcut::activated, this, &SkyLink::Toggle);
    // eventFilter consumes the opener's double click, so the panel itself never receives it.
    opener_.installEventFilter(this);
    opener_.setToolTip(QStringLiteral("Double-click or F2: show or hide the sky view"));

    // The view emits a track number, not an index, so the choice goes the same way as one typed
    // into the number field.
    connect(&window_->view(), &SkyView::aircraftChosen, this, [this](int number) {
        ChooseTrackNumber(station_, number);
        form_.ShowLists();
    });
    // Both signals lead to ShowRotator, which draws the antenna only while the client is Ready.
    connect(&rotator_, &RotatorClient::StatusChanged, this, &SkyLink::ShowRotator);
    connect(&rotator_, &RotatorClient::Answered, this, &SkyLink::ShowRotator);
    // A new prediction redraws at once, so the followed marker moves between polls.
    connect(&predictor_, &AimPredictor::Changed, this, &SkyLink::Refresh);

    const SkySettings kept = LoadSkySettings(station_.settings);
    window_->RestoreRange(kept.range);
    // placed_ takes what RestoreGeometry returns; while it stays false, Remember keeps the stored
    // geometry instead of writing this unplaced one.
    placed_ = window_->RestoreGeometry(kept.geometry);
    // A window kept open is shown without activation, so the main window keeps the keyboard.
    if (kept.open == "1")
        Show(false);
}

SkyLink::~SkyLink()
{
    opener_.removeEventFilter(this);
    // The window is parented to the form but is deleted here, so it goes when the link does.
    delete window_;
}

void SkyLink::Toggle()
{
    if (window_->isVisible())
        window_->hide();
    else
        Show(true);
}

void SkyLink::Show(bool activate)
{
    // Restored at start, it stays behind the main window's focus: keys go
    // to the fields there.
    window_->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    window_->show();
    if (activate) {
        window_->raise();
        window_->activateWindow();
    }
    // Once shown, the window has a real place, so Remember stores its geometry from now on.
    placed_ = true;
    // Refresh skips the picture while the window is hidden, so this brings it up to date.
    Refresh();
}

void SkyLink::Refresh()
{
    const int followed = FollowedLine(station_);
    trackList_.HighlightLine(followed);
    // A hidden picture is brought up to date when it is shown.
    if (!window_->isVisible())
        return;
    SkyView& view = window_->view();
    view.setChosen(followed);

    // Lines are indexed by track number from 1: number 3 with five lines takes lines[2]; number 0,
    // or one beyond the list, leaves the line empty.
    const std::vector<std::string> lines = form_.TrackLines();
    std::vector<SkyAircraft> shown;
    shown.reserve(form_.Aircraft().size());
    for (const AircraftRecord& record : form_.Aircraft()) {
        SkyAircraft& a = shown.emplace_back();
        a.number = record.number;
        a.callSign = ToWindowText(record.callSign);
        a.azimuth = record.azimuth;
        a.elevation = record.elevation;
        // The followed aircraft where it is now, while that is predicted; the
        // track list keeps the poll's line.
        const auto& predicted = predictor_.Latest();
        // Only an extrapolated prediction for the same call sign replaces the angles, so a
        // prediction left over from another aircraft at this number is ignored.
        if (record.number == followed && predicted && predicted->kind == PredictionKind::Extrapolated &&
            predicted->callSign == record.callSign) {
            a.azimuth = predicted->angles.azimuth;
            a.elevation = predicted->angles.elevation;
        }
        // An empty Behind marks nothing hidden; it is tested against the possibly predicted
        // angles.
        a.hidden = behind_ && behind_(a.azimuth, a.elevation, record.distance);
        if (record.number > 0 && static_cast<std::size_t>(record.number) <= lines.size())
            a.line = ToWindowText(lines[static_cast<std::size_t>(record.number) - 1]);
    }
    view.setAircraft(std::move(shown));

    const StationState& st = station_.state;
    // Recomputed on every refresh; setScatterAzimuth ignores an unchanged value, so the background
    // is redrawn only when the direction moves.
    const TLookAngles scatter = LookAngleValues(st.QthLat, st.QthLon, st.QthAlt, st.ScatterLat, st.ScatterLon, 0);
    view.setScatterAzimuth(scatter.azimuth);
    view.setPath(dxAzimuth_, bothEnds_);
    view.setHorizon(horizon_);
    view.setMarginShades(marginShading_, shades_);
    ShowRotator();
}

void SkyLink::SetPathMarks(std::optional<double> dxAzimuth, QSet<int> bothEnds)
{
    dxAzimuth_ = dxAzimuth;
    bothEnds_ = std::move(bothEnds);
}

void SkyLink::SetHorizon(std::vector<SkyAngles> outline, Behind behind)
{
    horizon_ = std::move(outline);
    behind_ = std::move(behind);
}

void SkyLink::SetMarginShades(bool on, QHash<int, MarginShade> shades)
{
    marginShading_ = on;
    shades_ = std::move(shades);
}

void SkyLink::ShowRotator()
{
    const auto position = rotator_.Position();
    // Without a position, or in any state but Ready, the marker is cleared rather than left at its
    // last place.
    if (rotator_.state() == RotatorClient::State::Ready && position)
        window_->view().setRotator(SkyAngles{position->azimuth, position->elevation});
    else
        window_->view().setRotator(std::nullopt);
}

void SkyLink::Remember()
{
    // Loading first keeps the stored geometry when this run never placed the window.
    SkySettings kept = LoadSkySettings(station_.settings);
    // A one-character "1" or "0", the form the constructor tests for.
    kept.open.assign(1, window_->isVisible() ? '1' : '0');
    // Never shown nor placed: the desktop still chooses the place.
    if (placed_)
        kept.geometry = window_->GeometryText();
    kept.range = window_->RangeText();
    StoreSkySettings(station_.settings, kept);
}

bool SkyLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &opener_ && event->type() == QEvent::MouseButtonDblClick) {
        Toggle();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
