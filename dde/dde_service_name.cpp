/*
 * Derives the bus name from the executable path in two steps: the service name first, then that
 * name made legal as a bus-name element.
 */
#include "dde_service_name.h"

#include <algorithm>

namespace {

constexpr std::string_view kBusPrefix = "dde.";
constexpr std::size_t kMaxBusNameLength = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool FitsBusName(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_' || c == '-';
}

} // namespace

std::string DdeServiceName(std::string_view executablePath)
{
    std::string_view name = executablePath;
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // "/opt/tool/server.sh" gives "server"; "/opt/tool/.rc" gives "".
    return std::string(name.substr(0, name.find('.')));
}

std::string DdeBusName(std::string_view serviceName)
{
    std::string busName(kBusPrefix);
    // An empty name gives "dde._", and "7zip" gives "dde._7zip".
    if (serviceName.empty() || IsDigit(serviceName.front()))
        busName += '_';
    for (char c : serviceName)
        busName += FitsBusName(c) ? c : '_';
    // The name is cut at 255 characters even if the cut falls inside the service name.
    busName.resize(std::min(busName.size(), kMaxBusNameLength));
    return busName;
}
