#pragma once

#include <cstddef>
#include <string>

// Secrets overwritten before their memory goes back to the heap, in a way
// the compiler keeps although nothing reads the bytes afterwards.

void WipeBytes(void* data, std::size_t size);

// Every byte the string's buffer holds, up to its capacity (so also what a
// shorter text or a move left there), then the string is emptied.
void WipeText(std::string& text);

// Wipes the string when the scope ends, however it ends.
class WipedAtEnd {
public:
    explicit WipedAtEnd(std::string& text) : text_(text) {}
    ~WipedAtEnd() { WipeText(text_); }
    WipedAtEnd(const WipedAtEnd&) = delete;
    WipedAtEnd& operator=(const WipedAtEnd&) = delete;

private:
    std::string& text_;
};
