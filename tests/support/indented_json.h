#pragma once

#include <string>
#include <string_view>

// A compact JSON text laid out as a tool saves it: a line per value, indented
// by `width` blanks a level, and a blank after each ":". Strings, escapes
// included, are copied as they are. For tests: written without the program's
// own compaction, so that each checks the other.
inline std::string IndentedJson(std::string_view compact, int width = 4)
{
    std::string out;
    int depth = 0;
    auto newLine = [&] {
        out += '\n';
        out.append(static_cast<std::size_t>(depth * width), ' ');
    };
    bool inString = false;
    for (std::size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < compact.size())
                out += compact[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            out += c;
            break;
        case '{':
        case '[':
            out += c;
            ++depth;
            newLine();
            break;
        case '}':
        case ']':
            --depth;
            newLine();
            out += c;
            break;
        case ',':
            out += c;
            newLine();
            break;
        case ':':
            out += ": ";
            break;
        default:
            out += c;
        }
    }
    return out;
}
