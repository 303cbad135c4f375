/*
 * Turns the scatter point and radius, or given edges, into four edge texts and joins them after
 * the stored query base to form the state-vector request address. Both BuildQueryUrl overloads
 * pass through QueryBoxOf and QueryUrlOf, so each edge is formatted the same way.
 */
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

QueryBox QueryBoxOf(const BoxEdges& edges)
{
    QueryBox box;
    box.latMin = EdgeText(edges.latMin);
    box.latMax = EdgeText(edges.latMax);
    box.lonMin = EdgeText(edges.lonMin);
    box.lonMax = EdgeText(edges.lonMax);
    return box;
}

QueryBox QueryBoxOf(const StationState& state)
{
    // Each edge is the point plus or minus the radius: latitude 46.0 with radius 0.7 gives 45.3
    // and 46.7, left unclamped.
    return QueryBoxOf(BoxEdges{state.ScatterLat - state.ScatterRadius, state.ScatterLat + state.ScatterRadius,
                               state.ScatterLon - state.ScatterRadius, state.ScatterLon + state.ScatterRadius});
}

namespace {

std::string QueryUrlOf(const std::string& base, const QueryBox& box)
{
    // The address order is lamin, lomin, lamax, lomax, unlike the QueryBox field order.
    return base + "lamin=" + box.latMin.str() + "&lomin=" + box.lonMin.str() +
           "&lamax=" + box.latMax.str() + "&lomax=" + box.lonMax.str();
}

} // namespace

std::string BuildQueryUrl(const StationState& state) { return QueryUrlOf(state.QueryBase, QueryBoxOf(state)); }

std::string BuildQueryUrl(const StationState& state, const BoxEdges& edges)
{
    return QueryUrlOf(state.QueryBase, QueryBoxOf(edges));
}
