#pragma once

// Whether a text is anywhere in this process's writable memory: the heap,
// freed blocks included, the stacks and the data of every module. For the
// tests that check that a secret's copies are wiped. The pattern comes
// masked (each byte XOR kPatternMask), so that the test's own pattern is no
// match; the secret itself is made from it only where it is used.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#include <cstdint>
#include <fstream>
#endif

inline constexpr unsigned char kPatternMask = 0x5A;

// A text masked at compile time: the plain literal is not kept.
template <std::size_t N>
struct MaskedText {
    char bytes[N - 1] = {};
    std::string_view View() const { return {bytes, N - 1}; }
};

template <std::size_t N>
consteval MaskedText<N> MaskText(const char (&plain)[N])
{
    MaskedText<N> masked;
    for (std::size_t i = 0; i + 1 < N; ++i)
        masked.bytes[i] = static_cast<char>(static_cast<unsigned char>(plain[i]) ^ kPatternMask);
    return masked;
}

// The plain text, for where it is used; the caller wipes it.
inline std::string Unmasked(std::string_view masked)
{
    std::string plain(masked);
    for (char& c : plain)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ kPatternMask);
    return plain;
}

// The sanitizers keep freed memory aside and map shadow memory as large as
// the address space: no scan there.
#if defined(__SANITIZE_ADDRESS__)
#define AVISTREL_MEMORY_SCAN 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AVISTREL_MEMORY_SCAN 0
#endif
#endif
#ifndef AVISTREL_MEMORY_SCAN
#define AVISTREL_MEMORY_SCAN 1
#endif

namespace memory_scan_detail {

inline bool RegionHolds(const unsigned char* begin, std::size_t size, std::string_view masked)
{
    if (masked.empty() || size < masked.size())
        return false;
    const auto first = static_cast<unsigned char>(masked[0]) ^ kPatternMask;
    for (std::size_t at = 0; at + masked.size() <= size; ++at) {
        if (begin[at] != first)
            continue;
        std::size_t i = 1;
        while (i < masked.size() && begin[at + i] == (static_cast<unsigned char>(masked[i]) ^ kPatternMask))
            ++i;
        if (i == masked.size())
            return true;
    }
    return false;
}

} // namespace memory_scan_detail

inline bool MemoryHolds(std::string_view masked)
{
#ifdef _WIN32
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    auto* at = static_cast<unsigned char*>(system.lpMinimumApplicationAddress);
    auto* const end = static_cast<unsigned char*>(system.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION region{};
    while (at < end && VirtualQuery(at, &region, sizeof region) == sizeof region) {
        constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (region.State == MEM_COMMIT && (region.Protect & kWritable) != 0 && (region.Protect & PAGE_GUARD) == 0 &&
            memory_scan_detail::RegionHolds(static_cast<const unsigned char*>(region.BaseAddress), region.RegionSize,
                                            masked))
            return true;
        at = static_cast<unsigned char*>(region.BaseAddress) + region.RegionSize;
    }
    return false;
#else
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char permissions[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, permissions) != 3)
            continue;
        if (permissions[0] != 'r' || permissions[1] != 'w' || line.find("[vvar") != std::string::npos ||
            line.find("[vsyscall]") != std::string::npos)
            continue;
        if (memory_scan_detail::RegionHolds(reinterpret_cast<const unsigned char*>(begin), end - begin, masked))
            return true;
    }
    return false;
#endif
}
