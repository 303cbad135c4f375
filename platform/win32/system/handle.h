/*
 * Owns one kernel handle: it is move-only and closes the handle when destroyed, and it stores
 * INVALID_HANDLE_VALUE as null so that one test covers both failure values.
 */
#pragma once

#include <windows.h>

// A kernel handle closed on every way out.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    ~Handle() { Close(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Reset(HANDLE handle)
    {
        Close();
        handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }
    // Gives the handle up without closing it.
    HANDLE Release()
    {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void Close()
    {
        if (handle_ != nullptr)
            CloseHandle(handle_);
        // Left null afterwards, so that a second Close or the destructor does nothing.
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};
