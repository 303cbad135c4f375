/*
 * Matches a path against the topic path regardless of letter case.
 */
#include "dde_names.h"

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

bool IsDdeTopicPath(std::string_view path)
{
    const std::string_view topic = kDdeTopicPath;
    if (path.size() != topic.size())
        return false;
    // Only the path's ASCII letters are upper-cased, so "/vok_data" matches; the constant must
    // stay upper case.
    for (std::size_t i = 0; i < path.size(); ++i)
        if (AsciiUpper(path[i]) != topic[i])
            return false;
    return true;
}
