#include "overlapped_pipe.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

namespace {

constexpr DWORD kReadChunk = 64 * 1024;

// A name no other pipe has: this process, a counter, the time.
std::wstring UniquePipeName()
{
    static std::atomic<unsigned> counter{0};
    return L"\\\\.\\pipe\\avistrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount64());
}

} // namespace

bool OpenChildPipe(PipeDirection direction, DWORD buffer, ChildPipe& pipe)
{
    const std::wstring name = UniquePipeName();
    const bool fromChild = direction == PipeDirection::FromChild;
    // One instance, made by us before the child's end is opened: nobody
    // else can take the pipe or listen in.
    pipe.ours.Reset(CreateNamedPipeW(
        name.c_str(),
        (fromChild ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND) | FILE_FLAG_OVERLAPPED |
            FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        fromChild ? 0 : buffer, fromChild ? buffer : 0, 0, nullptr));
    if (!pipe.ours)
        return false;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The access of CreatePipe's ends, which some programs rely on.
    const DWORD access = fromChild ? GENERIC_WRITE | FILE_READ_ATTRIBUTES : GENERIC_READ | FILE_WRITE_ATTRIBUTES;
    pipe.theirs.Reset(CreateFileW(name.c_str(), access, 0, &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    return static_cast<bool>(pipe.theirs);
}

PipeReader::PipeReader(HANDLE pipe, std::int64_t limit)
    : pipe_(pipe), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), buffer_(kReadChunk),
      limit_(std::max<std::int64_t>(0, limit))
{
}

PipeReader::~PipeReader()
{
    if (pending_) {
        DWORD count = 0;
        CancelIoEx(pipe_.get(), &overlapped_);
        GetOverlappedResult(pipe_.get(), &overlapped_, &count, TRUE);
    }
}

bool PipeReader::Start()
{
    if (!pipe_ || !event_)
        return false;
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_.get();
    // Completed at once or later, the result is taken in Collect, after the
    // wait: so each chunk passes the runner's checks of the bound and the
    // time.
    if (ReadFile(pipe_.get(), buffer_.data(), kReadChunk, nullptr, &overlapped_) ||
        GetLastError() == ERROR_IO_PENDING) {
        pending_ = true;
        return true;
    }
    pending_ = false; // the end of the pipe, or a broken one
    return false;
}

void PipeReader::Collect()
{
    if (!pending_)
        return;
    DWORD count = 0;
    if (GetOverlappedResult(pipe_.get(), &overlapped_, &count, FALSE)) {
        pending_ = false;
        Take(count);
        Start();
        return;
    }
    if (GetLastError() == ERROR_IO_INCOMPLETE)
        return;
    pending_ = false;
}

void PipeReader::Take(DWORD count)
{
    total_ += count;
    const std::int64_t room = std::max<std::int64_t>(0, limit_ - static_cast<std::int64_t>(bytes_.size()));
    bytes_.append(buffer_.data(), static_cast<std::size_t>(std::min<std::int64_t>(count, room)));
}

PipeWriter::PipeWriter(HANDLE pipe, std::string input)
    : pipe_(pipe), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), input_(std::move(input))
{
}

PipeWriter::~PipeWriter()
{
    if (pending_) {
        DWORD count = 0;
        CancelIoEx(pipe_.get(), &overlapped_);
        GetOverlappedResult(pipe_.get(), &overlapped_, &count, TRUE);
    }
}

bool PipeWriter::Start()
{
    if (!pipe_ || !event_)
        return false;
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_.get();
    if (WriteFile(pipe_.get(), input_.data(), static_cast<DWORD>(input_.size()), nullptr, &overlapped_) ||
        GetLastError() == ERROR_IO_PENDING) {
        pending_ = true;
        return true;
    }
    return false;
}

void PipeWriter::Collect()
{
    if (!pending_)
        return;
    DWORD count = 0;
    if (!GetOverlappedResult(pipe_.get(), &overlapped_, &count, FALSE) && GetLastError() == ERROR_IO_INCOMPLETE)
        return;
    // Written, or the child closed its end: either way ours closes now, and
    // with it the child's input ends.
    pending_ = false;
    pipe_.Close();
}
