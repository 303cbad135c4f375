#pragma once

#include <string>
#include <string_view>

// Positions count from 1; 0 means "not found". The cutting code of the poll,
// the follower and the track choice is written with these, so that it reads
// like the rules it follows.

// Position of the first occurrence of `what` in `text`, or 0.
std::size_t FindPos(std::string_view text, std::string_view what);

// Up to `count` characters from `start`. A start below 1 counts as 1; a count
// of 0 or less, or a start beyond the end, gives the empty text.
std::string_view TakePart(std::string_view text, long long start, long long count);

// Removes up to `count` characters from `start`. Does nothing when the start
// is below 1 or beyond the end, or the count is 0 or less.
void RemovePart(std::string& text, long long start, long long count);
// A view loses its front or its back only; a cut in its middle throws
// std::invalid_argument.
void RemovePart(std::string_view& text, long long start, long long count);

// The text before the first `marker`; empty when there is none.
std::string_view TextBefore(std::string_view text, std::string_view marker);

// Removes everything up to and including the first `marker`; nothing when
// there is none.
void RemoveThrough(std::string& text, std::string_view marker);
void RemoveThrough(std::string_view& text, std::string_view marker);
