#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "handle.h"

// A pipe between this program and a child: our end overlapped, so that the
// runner waits on it together with the child and the message queue; the
// child's end inheritable and synchronous, as programs expect of their
// standard handles.
struct ChildPipe {
    Handle ours;
    Handle theirs;
};

enum class PipeDirection { FromChild, ToChild };

// False when either end cannot be made. `buffer` is the size asked for the
// direction the data goes.
bool OpenChildPipe(PipeDirection direction, DWORD buffer, ChildPipe& pipe);

// Reads our end of a FromChild pipe as it fills, keeping up to `limit`
// bytes and counting all of them. One read is outstanding at a time; its
// completion signals event().
class PipeReader {
public:
    // Takes over `pipe`.
    PipeReader(HANDLE pipe, std::int64_t limit);
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    // Cancels an outstanding read and waits for it, so that nothing is
    // written into the buffer once it is gone.
    ~PipeReader();

    // Starts the first read; false when none could be started.
    bool Start();
    // Takes a completed read and starts the next. Call when event() is
    // signalled (or at any time: an unfinished read is left alone).
    void Collect();

    bool Pending() const { return pending_; }
    HANDLE Event() const { return event_.get(); }
    bool OverLimit() const { return total_ > limit_; }
    std::int64_t Total() const { return total_; }
    const std::string& Bytes() const { return bytes_; }

private:
    void Take(DWORD count);

    Handle pipe_;
    Handle event_;
    OVERLAPPED overlapped_{};
    std::vector<char> buffer_;
    bool pending_ = false;
    std::int64_t limit_;
    std::int64_t total_ = 0;
    std::string bytes_;
};

// Writes the whole input into our end of a ToChild pipe and then closes it,
// so that the child reads the input and then the end of it.
class PipeWriter {
public:
    // Takes over `pipe`.
    PipeWriter(HANDLE pipe, std::string input);
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;
    ~PipeWriter();

    // Starts the write; false when it failed at once.
    bool Start();
    // Closes the pipe once the write is done.
    void Collect();

    bool Pending() const { return pending_; }
    HANDLE Event() const { return event_.get(); }

private:
    Handle pipe_;
    Handle event_;
    OVERLAPPED overlapped_{};
    std::string input_;
    bool pending_ = false;
};
