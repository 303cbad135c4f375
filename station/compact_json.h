#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text with the blanks, tabs and line ends outside JSON strings removed:
// the compact form the state-vector service sends, from an answer that a
// proxy or a tool passed on indented or spread over lines.
//
// None when there is nothing to remove (the text is compact already) or
// when the text does not look like JSON, so that it is read as it stands:
// past blanks it must open with "{" or "[" and end with the bracket that
// closes that first one; brackets outside strings must pair up in number;
// and every string must close without a control character inside it (a line
// end inside a string means the text was not JSON, or was cut). Escapes
// inside strings are honoured; nothing else is checked.
std::optional<std::string> CompactedJson(std::string_view text);

// The same in the text's own buffer, which keeps its capacity: true when
// blanks were removed; false, the text untouched, where CompactedJson gives
// none.
bool CompactJsonInPlace(std::string& text);
