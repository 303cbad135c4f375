#include "wiped_text.h"

void WipeBytes(void* data, std::size_t size)
{
    // Through a volatile pointer, so that the stores cannot be dropped as
    // dead ones.
    volatile unsigned char* at = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        at[i] = 0;
}

void WipeText(std::string& text)
{
    // Within the capacity the buffer stays where it is.
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size());
    text.clear();
}
