#include "path_link.h"

#include <chrono>

#include "auto_follow.h"
#include "followed_line.h"
#include "budget_dialog.h"
#include "path_dialog.h"
#include "path_settings.h"
#include "predict_options.h"
#include "station.h"

namespace {

// Who a row is from one poll to the next, when the numbers change.
std::string KeyOf(const AircraftRecord& aircraft)
{
    return aircraft.address.empty() ? aircraft.callSign : aircraft.address;
}

} // namespace

PathLink::PathLink(Station& station, StatusIndicators& indicators, HWND owner, Chooser choose)
    : station_(station), indicators_(indicators), owner_(owner)
{
    const PredictOptions predict = ReadPredictOptions(LoadPredictSettings(station_.settings));
    predictMaxSeconds_ = predict.enabled ? predict.maxSeconds : 0;
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    window_.Create(owner, instance);
    window_.OnChoose(std::move(choose));
    window_.OnTick([this] { Tick(); });
    // F2 and F3 mean in the Path window what they mean in the main one.
    window_.OnKey([owner](WPARAM key) {
        if (key != VK_F2 && key != VK_F3)
            return false;
        SendMessageW(owner, WM_KEYDOWN, key, 0);
        return true;
    });
    part_ = indicators_.Add("&DX station...", "Double-click to set up the DX station.", [this] { OpenDialog(); });
    watch_.Configure(LoadPathSettings(station_.settings));
    watch_.ConfigureBox(LoadPathBoxSettings(station_.settings));
    watch_.ConfigureBudget(LoadBudgetSettings(station_.settings));
    Refresh();
}

double PathLink::Now() const
{
    return std::chrono::duration<double>(station_.clock().wall.time_since_epoch()).count();
}

bool PathLink::WithDoppler() const { return watch_.On() && watch_.Options().frequencyMHz > 0; }

void PathLink::Toggle()
{
    if (window_.IsOpen()) {
        window_.Hide();
        return;
    }
    // Brought up to date first, so that it never shows an old list.
    Fill();
    window_.Show(true);
}

void PathLink::Refresh()
{
    watch_.Update(station_.state, station_.aircraft, Now());
    ShowStatus();
    // A hidden window is brought up to date when it is shown.
    if (window_.IsOpen())
        Fill();
}

void PathLink::Fill()
{
    window_.SetStatus(watch_.StatusText());
    const bool withDoppler = WithDoppler();
    std::vector<PathListRow> rows;
    rows.reserve(watch_.Ranked().size());
    for (const PathRow& row : watch_.Ranked())
        rows.push_back({row.aircraft.number, KeyOf(row.aircraft), PathRowTextOf(row, withDoppler)});
    window_.SetRows(std::move(rows), withDoppler);
}

// The followed aircraft's row moved on to this second, as the rotator's
// prediction moves it.
void PathLink::Tick()
{
    const AircraftRecord* followed = FollowedAircraft(station_);
    if (!followed)
        return;
    const std::optional<PathRow> now = watch_.Now(*followed, Now(), predictMaxSeconds_);
    if (now)
        window_.UpdateRow(KeyOf(*followed), PathRowTextOf(*now, WithDoppler()));
}

void PathLink::ShowStatus()
{
    StatusIndicators::Condition condition = StatusIndicators::Condition::Good;
    if (!watch_.On())
        condition = watch_.Options().dx || !watch_.Options().problem.empty() ? StatusIndicators::Condition::Fault
                                                                             : StatusIndicators::Condition::Off;
    indicators_.Set(part_, "DX", watch_.StatusText(), condition);
}

std::vector<SkyAngles> PathLink::HorizonOutline() const
{
    // The sky's scale bends the straight stretches of a sparse profile:
    // points at most a degree apart.
    std::vector<SkyAngles> outline;
    if (const auto& profile = watch_.OwnHorizon().Profile())
        for (const HorizonPoint& p : profile->Outline(1.0))
            outline.push_back({p.azimuth, p.elevation});
    return outline;
}

std::vector<int> PathLink::BothEnds() const
{
    std::vector<int> numbers;
    numbers.reserve(watch_.Ranked().size());
    for (const PathRow& row : watch_.Ranked())
        numbers.push_back(row.aircraft.number);
    return numbers;
}

std::optional<std::vector<std::pair<int, MarginShade>>> PathLink::Shades() const
{
    if (!watch_.BudgetOn())
        return std::nullopt;
    std::vector<std::pair<int, MarginShade>> shades;
    for (const PathRow& row : watch_.Ranked())
        if (const std::optional<MarginShade> shade = ShadeOf(row.figures))
            shades.emplace_back(row.aircraft.number, *shade);
    return shades;
}

std::optional<std::int32_t> PathLink::AutoFollow()
{
    // A tick that arrived inside another poll's wait ran no poll of its own,
    // and a closing window polls no more.
    if (station_.pollInProgress || station_.closing)
        return std::nullopt;
    return AutoFollowAfterPoll(station_, watch_, Now());
}

void PathLink::OpenDialog()
{
    // A second double click while it is open changes nothing.
    if (inDialog_)
        return;
    inDialog_ = true;
    const std::optional<PathSettings> chosen =
        RunPathDialog(owner_, LoadPathSettings(station_.settings), station_.state);
    inDialog_ = false;
    if (!chosen)
        return;
    StorePathSettings(station_.settings, *chosen);
    watch_.Configure(*chosen);
    Refresh();
    if (onChanged)
        onChanged();
}

void PathLink::OpenBudgetDialog()
{
    if (inDialog_)
        return;
    inDialog_ = true;
    const std::optional<BudgetSettings> chosen =
        RunBudgetDialog(owner_, LoadBudgetSettings(station_.settings), LoadPathSettings(station_.settings));
    inDialog_ = false;
    if (!chosen)
        return;
    StoreBudgetSettings(station_.settings, *chosen);
    watch_.ConfigureBudget(*chosen);
    Refresh();
    if (onChanged)
        onChanged();
}
