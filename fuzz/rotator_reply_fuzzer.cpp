// What a rotctld, or anything listening where one should, can send back, and
// the "Rotator" setting as typed: the line reader never holds more than its
// cap and loses nothing else, the reply reader's answers are consistent, a
// usable address reads back the same, and a limited aim is always one a
// rotator can take.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "aim_rules.h"
#include "fuzz_check.h"
#include "rotator_address.h"
#include "rotctld_protocol.h"

namespace {

void CheckReplies(FuzzedDataProvider& in, std::string_view bytes)
{
    LineReader reader;
    ReplyCollector reply(in.ConsumeBool() ? ReplyCollector::Expect::Position : ReplyCollector::Expect::Report);
    std::string seen;
    bool failed = false;
    std::size_t at = 0;
    while (at < bytes.size() && !failed) {
        const std::size_t piece = in.ConsumeIntegralInRange<std::size_t>(1, 600);
        const std::string_view part = bytes.substr(at, piece);
        at += part.size();
        failed = !reader.Add(part);
        while (const auto line = reader.NextLine()) {
            FUZZ_CHECK(line->size() <= LineReader::kMaxLineBytes);
            FUZZ_CHECK(line->find('\n') == std::string::npos);
            seen += *line;
            seen += '\n';
            const ReplyCollector::Status status = reply.Add(*line);
            if (status == ReplyCollector::Status::Done) {
                FUZZ_CHECK(std::isfinite(reply.Azimuth()) && std::isfinite(reply.Elevation()));
            }
        }
    }
    FUZZ_CHECK(failed == reader.Failed());
    if (!failed) {
        // Every whole line came out as sent, a CR before its LF dropped.
        std::string expected;
        const std::string_view whole = bytes.substr(0, bytes.rfind('\n') == std::string_view::npos ? 0 : bytes.rfind('\n') + 1);
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (whole[i] == '\r' && i + 1 < whole.size() && whole[i + 1] == '\n')
                continue;
            expected += whole[i];
        }
        FUZZ_CHECK(seen == expected);
    }
}

void CheckAddress(std::string_view text)
{
    const RotatorAddress address = ParseRotatorAddress(text);
    if (!address.ok())
        return;
    FUZZ_CHECK(!address.host.empty() && address.port >= 1);
    const RotatorAddress again = ParseRotatorAddress(address.Shown());
    FUZZ_CHECK(again.ok() && again.host == address.host && again.port == address.port);
}

void CheckAim(std::string_view value, double minElevation)
{
    const auto angles = AnglesOfPublishedValue(value);
    if (!angles)
        return;
    const auto aim = LimitAim(angles->azimuth, angles->elevation, AimLimits{minElevation, 1.0});
    FUZZ_CHECK(aim.has_value());
    FUZZ_CHECK(aim->azimuth >= 0 && aim->azimuth < 360);
    FUZZ_CHECK(aim->elevation >= 0 && aim->elevation <= 90);
    const std::string command = SetPositionCommand(aim->azimuth, aim->elevation);
    FUZZ_CHECK(command.size() <= 20 && command.back() == '\n');
    FUZZ_CHECK(command.find('-') == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const double minElevation = in.ConsumeFloatingPointInRange<double>(-10, 100);
    const std::string setting = in.ConsumeRandomLengthString(80);
    const std::string bytes = in.ConsumeRandomLengthString(size);
    CheckAddress(setting);
    CheckAim(setting, minElevation);
    CheckReplies(in, bytes);
    return 0;
}
