#include "list_control.h"

#include <utility>

void ListControl::Replace(std::vector<std::string> lines)
{
    lines_ = std::move(lines);
    stale_ = true;
}

void ListControl::Append(std::string line)
{
    lines_.push_back(std::move(line));
    stale_ = true;
}

void ListControl::Show()
{
    if (!stale_ || !control_)
        return;
    std::string text;
    std::size_t length = 0;
    for (const std::string& line : lines_)
        length += line.size() + 2;
    text.reserve(length);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        const std::size_t start = text.size();
        text += lines_[i];
        // One line, one control line: a line end inside a line would shift
        // every line position after it, and a zero byte would end the text.
        for (std::size_t at = start; at < text.size(); ++at) {
            if (text[at] == '\r' || text[at] == '\n' || text[at] == '\0')
                text[at] = '?';
        }
    }
    const LRESULT firstVisible = SendMessageA(control_, EM_GETFIRSTVISIBLELINE, 0, 0);
    SetWindowTextA(control_, text.c_str());
    if (firstVisible > 0)
        SendMessageA(control_, EM_LINESCROLL, 0, firstVisible);
    stale_ = false;
}
