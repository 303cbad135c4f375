#pragma once

#include <QString>
#include <string>
#include <string_view>

// The station works in single-byte texts; the widgets in QString. These two
// are the only crossing between them.

// Valid UTF-8 is shown as UTF-8; anything else is read as Windows-1252, the
// code page the texts were made for (0xB0 is the degree sign).
QString ToWindowText(std::string_view bytes);

// Windows-1252 when every character has a code there, so that the station
// counts one byte per character; otherwise UTF-8, so that nothing is lost.
std::string FromWindowText(const QString& text);
