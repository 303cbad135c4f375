#pragma once

#include <string>

#include "text_list.h"

// curl's output lines joined back into one text with line feeds. Line ends
// are only blanks to JSON, so the text means what was sent.
std::string JoinAnswerLines(const TextList& lines);
