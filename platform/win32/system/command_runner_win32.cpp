#include "command_runner.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "argument_text.h"
#include "command_line.h"
#include "handle.h"
#include "message_queue.h"
#include "overlapped_pipe.h"
#include "program_search.h"
#include "start_retry.h"
#include "wide_text.h"

// CreateProcessW without a shell: the arguments reach the child as given,
// the child and everything it starts run in a job that dies with them, and
// the pipes are overlapped so that one thread waits on the child, its
// output and the message queue together.

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kCancelCheck{50};
// After the child has ended, what it wrote is read up to the end of the
// pipes, for at most this long (a handle that leaked into an unrelated
// process must not hold the runner).
constexpr milliseconds kDrainAfterExit{1000};
// A stopped child has ended by then; the job is closed in any case.
constexpr DWORD kStopWaitMs = 5000;

bool Cancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

// The job: closing it kills whatever is left in it.
Handle MakeJob()
{
    Handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job)
        return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // DIE_ON_UNHANDLED_EXCEPTION: a crash ends the child instead of leaving
    // it behind an error box nobody sees.
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        job.Close();
    return job;
}

// Only the three standard handles are inherited, even when another thread
// starts a process at the same time.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles))
    {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        initialized_ = true;
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr))
            list_ = list;
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;
    ~InheritedHandles()
    {
        if (initialized_)
            DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()));
    }

    // Nothing where the system has no such list.
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<char> storage_;
    bool initialized_ = false;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// Starts the child suspended, puts it into the job and lets it run. Its
// process handle, or the error of the step that failed (the child then
// never ran).
StartAttempt StartInJob(const std::wstring& executable, std::wstring commandLine, HANDLE input, HANDLE output,
                  HANDLE errors, HANDLE job)
{
    std::vector<HANDLE> inherited{input, output};
    if (errors != output)
        inherited.push_back(errors);
    InheritedHandles handles(inherited);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    // No console window, and a window program starts hidden too.
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = errors;
    DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT;
    if (handles.List() != nullptr) {
        startup.lpAttributeList = handles.List();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    } else {
        startup.StartupInfo.cb = sizeof startup.StartupInfo;
    }
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line.
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                        &startup.StartupInfo, &started))
        return {Handle(), GetLastError()};
    Handle process(started.hProcess);
    Handle thread(started.hThread);
    if (!AssignProcessToJobObject(job, process.get()) || ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        const DWORD error = GetLastError();
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), kStopWaitMs);
        return {Handle(), error};
    }
    return {std::move(process), ERROR_SUCCESS};
}

// An exit status that is an exception's code (an NTSTATUS error, a break
// point, a misaligned access) means the child was killed by it.
bool IsExceptionCode(DWORD code)
{
    return (code & 0xC0000000u) == 0xC0000000u || code == 0x80000003u || code == 0x80000002u;
}

TextList LinesOf(const std::string& bytes) { return SplitLines(std::string_view(bytes)); }

} // namespace

RunResult RunCaptured(const RunRequest& request, const std::atomic<bool>* cancel)
{
    RunResult result;
    if (request.input.size() > kMaxRunInput || Cancelled(cancel))
        return result;
    const std::optional<std::wstring> executable = FindProgram(request.program);
    if (!executable)
        return result;
    // The child's C runtime turns its command line into the code page with
    // best-fit mapping, where a fullwidth quotation mark (U+FF02) becomes a
    // '"' that ends an argument early and makes the rest options. So every
    // byte beyond ASCII goes as %XX, whoever asked, the program's own path
    // included (the system starts it by the wide path all the same).
    std::vector<std::string> arguments;
    arguments.reserve(request.arguments.size());
    for (const std::string& argument : request.arguments)
        arguments.push_back(AsciiArgumentText(argument));
    const std::optional<std::wstring> commandLine =
        WideFromUtf8(CommandLine(AsciiArgumentText(Utf8FromWide(*executable)), arguments));
    if (!commandLine)
        return result; // an argument that no command line can carry

    ChildPipe out, err, in;
    Handle nullInput;
    if (!OpenChildPipe(PipeDirection::FromChild, 64 * 1024, out) ||
        !OpenChildPipe(PipeDirection::FromChild, 64 * 1024, err))
        return result;
    if (request.input.empty()) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        nullInput.Reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!nullInput)
            return result;
    } else if (!OpenChildPipe(PipeDirection::ToChild, static_cast<DWORD>(kMaxRunInput), in)) {
        return result;
    }

    // The input goes into the pipe before the child starts; a write that
    // does not complete at once finishes while the child reads.
    std::optional<PipeWriter> writer;
    if (!request.input.empty()) {
        writer.emplace(in.ours.Release(), request.input);
        if (!writer->Start())
            return result;
    }

    const Handle job = MakeJob();
    if (!job)
        return result;
    const Handle process = StartRetrying([&] {
                               return StartInJob(*executable, *commandLine,
                                                 request.input.empty() ? nullInput.get() : in.theirs.get(),
                                                 out.theirs.get(), err.theirs.get(), job.get());
                           }).process;
    if (!process)
        return result;
    // Only the child holds the pipes' other ends now, so reads end with it
    // and with whatever it started.
    in.theirs.Close();
    nullInput.Close();
    out.theirs.Close();
    err.theirs.Close();

    PipeReader output(out.ours.Release(), request.outputLimit);
    PipeReader errors(err.ours.Release(), static_cast<std::int64_t>(kMaxRunErrors));
    output.Start();
    errors.Start();

    const Clock::time_point deadline = Clock::now() + milliseconds(std::max(request.timeoutMs, 0));
    std::optional<Clock::time_point> drainEnd; // set once the child has ended
    RunOutcome stopped = RunOutcome::Cancelled;
    bool ended = false;
    for (;;) {
        if (writer)
            writer->Collect();
        output.Collect();
        errors.Collect();
        if (output.OverLimit()) {
            stopped = RunOutcome::TooLarge;
            break;
        }
        if (!drainEnd && WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
            drainEnd = Clock::now() + kDrainAfterExit;
            // What it started goes too, and with it the last write ends.
            TerminateJobObject(job.get(), 1);
        }
        const Clock::time_point now = Clock::now();
        if (drainEnd && ((!output.Pending() && !errors.Pending()) || now >= *drainEnd)) {
            ended = true;
            break;
        }
        if (!drainEnd) {
            if (Cancelled(cancel))
                break;
            if (now >= deadline) {
                stopped = RunOutcome::TimedOut;
                break;
            }
        }

        std::vector<HANDLE> handles;
        if (!drainEnd)
            handles.push_back(process.get());
        for (const PipeReader* reader : {&output, &errors}) {
            if (reader->Pending())
                handles.push_back(reader->Event());
        }
        if (writer && writer->Pending())
            handles.push_back(writer->Event());
        const Clock::time_point until = drainEnd ? *drainEnd : deadline;
        milliseconds wait = std::chrono::ceil<milliseconds>(until - now);
        if (cancel != nullptr && !drainEnd)
            wait = std::min(wait, kCancelCheck);
        WaitForHandlesOrMessages(handles.data(), static_cast<DWORD>(handles.size()), wait, request.events);
        // The program told to quit stops the child like a cancel.
        if (!DispatchPending(request.events) && !drainEnd)
            break;
    }

    result.outputBytes = output.Total();
    if (!ended) {
        TerminateJobObject(job.get(), 1);
        WaitForSingleObject(process.get(), kStopWaitMs);
        result.outcome = stopped;
        return result;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    result.outcome = IsExceptionCode(code) ? RunOutcome::Crashed : RunOutcome::Exited;
    result.exitCode = static_cast<int>(code);
    result.output = LinesOf(output.Bytes());
    result.errors = LinesOf(errors.Bytes());
    return result;
}
