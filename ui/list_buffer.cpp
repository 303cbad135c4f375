#include "list_buffer.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <utility>

#include "window_text.h"

void ListBuffer::Replace(std::vector<std::string> lines)
{
    lines_ = std::move(lines);
    stale_ = true;
}

void ListBuffer::Append(std::string line)
{
    lines_.push_back(std::move(line));
    stale_ = true;
}

void ListBuffer::Show()
{
    if (!stale_)
        return;
    QString text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            text += QChar::LineFeed;
        QString line = ToWindowText(lines_[i]);
        // One line, one block: a separator sent inside a line would show it
        // as two and shift every line position after it.
        line.replace(QChar::ParagraphSeparator, QChar::ReplacementCharacter);
        line.replace(QChar::LineSeparator, QChar::ReplacementCharacter);
        text += line;
    }
    const int vertical = view_.verticalScrollBar()->value();
    const int horizontal = view_.horizontalScrollBar()->value();
    view_.setPlainText(text);
    view_.verticalScrollBar()->setValue(vertical);
    view_.horizontalScrollBar()->setValue(horizontal);
    stale_ = false;
}
