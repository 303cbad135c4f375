#include "query_address.h"

#include "format_fixed.h"

namespace {

constexpr int kEdgeWidth = 4;
constexpr int kEdgeDecimals = 4;

BoundedText<10> EdgeText(double value)
{
    return FormatFixed(value, kEdgeWidth, kEdgeDecimals);
}

} // namespace

QueryBox QueryBoxOf(const StationState& state)
{
    QueryBox box;
    box.latMin = EdgeText(state.ScatterLat - state.ScatterRadius);
    box.latMax = EdgeText(state.ScatterLat + state.ScatterRadius);
    box.lonMin = EdgeText(state.ScatterLon - state.ScatterRadius);
    box.lonMax = EdgeText(state.ScatterLon + state.ScatterRadius);
    return box;
}

std::string BuildQueryUrl(const StationState& state)
{
    const QueryBox box = QueryBoxOf(state);
    return state.QueryBase + "lamin=" + box.latMin.str() + "&lomin=" + box.lonMin.str() +
           "&lamax=" + box.latMax.str() + "&lomax=" + box.lonMax.str();
}
