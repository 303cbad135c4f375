#pragma once

#include <string>
#include <vector>

// The command line CreateProcessW hands the child, built so that the
// child's C runtime (and CommandLineToArgvW) splits it back into exactly
// the arguments given: each one becomes one argument whatever blanks,
// quotes or backslashes it holds. UTF-8 in, UTF-8 out; the caller turns it
// into wide text.

// One argument after the program: bare when it needs nothing, otherwise in
// quotes, with backslashes doubled before a quote and every quote escaped.
std::string QuotedArgument(const std::string& argument);

// The program (always quoted: the runtime reads the first word without
// escapes, and a path holds no quote) followed by the quoted arguments.
std::string CommandLine(const std::string& program, const std::vector<std::string>& arguments);
