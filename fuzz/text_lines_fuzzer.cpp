// The text helpers that every cut of the poll, the follower and the track
// choice is made of: line lists (SplitLines/ListText round trip), bounded
// texts, and the 1-based find/take/remove rules, each against a plain model.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "bounded_text.h"
#include "fuzz_check.h"
#include "text_list.h"
#include "text_position.h"

namespace {

void CheckLines(std::string_view text)
{
    const TextList lines = SplitLines(text);
    const std::string_view live = text.substr(0, text.find('\0'));

    // Nothing but the line ends is lost, and no line holds one.
    std::string joined;
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
        joined += line;
    }
    std::string withoutEnds;
    std::size_t ends = 0;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (live[i] == '\r' || live[i] == '\n') {
            if (!(live[i] == '\n' && i > 0 && live[i - 1] == '\r'))
                ++ends;
        } else {
            withoutEnds += live[i];
        }
    }
    FUZZ_CHECK(joined == withoutEnds);
    // One line per line end, plus a last line that has none.
    const bool openLast = !live.empty() && live.back() != '\r' && live.back() != '\n';
    FUZZ_CHECK(lines.size() == ends + (openLast ? 1 : 0));

    const std::string whole = ListText(lines);
    FUZZ_CHECK(whole.size() == joined.size() + 2 * lines.size());
    FUZZ_CHECK(SplitLines(whole) == lines);
    FUZZ_CHECK(ListText(SplitLines(whole)) == whole);
}

template <std::size_t N>
void CheckBounded(std::string_view a, std::string_view b)
{
    BoundedText<N> t = a;
    FUZZ_CHECK(t.size() <= N);
    FUZZ_CHECK(t.str() == a.substr(0, N));
    t += b;
    FUZZ_CHECK(t.size() <= N);
    FUZZ_CHECK(t.str() == (std::string(a) + std::string(b)).substr(0, N));
    // Equal to a plain text only when the whole of it is held.
    FUZZ_CHECK((t == a) == (a.size() <= N && t.str() == a));
}

long long ModelFind(std::string_view text, std::string_view what)
{
    for (std::size_t i = 0; i + what.size() <= text.size(); ++i)
        if (text.compare(i, what.size(), what) == 0)
            return static_cast<long long>(i) + 1;
    return 0;
}

void CheckPositions(std::string_view text, std::string_view marker, long long start, long long count)
{
    const long long size = static_cast<long long>(text.size());
    FUZZ_CHECK(static_cast<long long>(FindPos(text, marker)) == ModelFind(text, marker));

    // TakePart: start below 1 counts as 1; stops at the end.
    std::string take;
    for (long long p = start < 1 ? 1 : start, n = 0; count > 0 && p <= size && n < count; ++p, ++n)
        take += text[static_cast<std::size_t>(p - 1)];
    FUZZ_CHECK(TakePart(text, start, count) == take);

    // RemovePart: nothing for a start outside the text or a count below 1.
    std::string removed(text);
    if (start >= 1 && start <= size && count > 0) {
        removed.clear();
        for (long long p = 1; p <= size; ++p)
            if (p < start || p - start >= count)
                removed += text[static_cast<std::size_t>(p - 1)];
    }
    std::string s(text);
    RemovePart(s, start, count);
    FUZZ_CHECK(s == removed);
    // A view loses its front or its back, and refuses a cut in its middle.
    std::string_view v = text;
    const bool middle = removed.size() < text.size() && start > 1 && start - 1 + count < size;
    try {
        RemovePart(v, start, count);
        FUZZ_CHECK(!middle && v == removed);
    } catch (const std::invalid_argument&) {
        FUZZ_CHECK(middle && v == text);
    }

    const long long at = ModelFind(text, marker);
    FUZZ_CHECK(TextBefore(text, marker) == (at == 0 ? std::string_view() : text.substr(0, static_cast<std::size_t>(at - 1))));
    std::string through(text);
    RemoveThrough(through, marker);
    std::string_view throughView = text;
    RemoveThrough(throughView, marker);
    const std::string expected = at == 0 || marker.empty() ? std::string(text)
                                                           : std::string(text.substr(static_cast<std::size_t>(at - 1) + marker.size()));
    FUZZ_CHECK(through == expected);
    FUZZ_CHECK(throughView == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto start = in.ConsumeIntegralInRange<long long>(-3, 70);
    const auto count = in.ConsumeIntegralInRange<long long>(-3, 70);
    const std::string marker = in.ConsumeRandomLengthString(4);
    const std::string other = in.ConsumeRandomLengthString(64);
    const std::string text = in.ConsumeRemainingBytesAsString();

    CheckLines(text);
    CheckBounded<1>(text, other);
    CheckBounded<8>(text, other);
    CheckBounded<50>(text, other);
    CheckPositions(text, marker, start, count);
    return 0;
}
