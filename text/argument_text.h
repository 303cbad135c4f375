#pragma once

#include <string>
#include <string_view>

// The bytes of a text as they can pass as one argument of a child process:
// valid UTF-8 unchanged, and every byte that is not part of a valid UTF-8
// sequence (or is a zero byte, which would end the argument) as "%XX" in
// upper-case hexadecimal. For an address this is what a server reads anyway.
std::string ArgumentText(std::string_view bytes);

// The same, but plain ASCII: every byte of 0x80 or more, and a zero byte, as
// "%XX". Windows turns a command line into the child's code page with
// best-fit mapping, so a fullwidth quotation mark (U+FF02) in an argument
// could come out as '"' and end it early there.
std::string AsciiArgumentText(std::string_view bytes);
