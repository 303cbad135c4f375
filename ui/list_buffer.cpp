#include "list_buffer.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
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
    // The keyboard's line stays where it was, so that Enter after a poll
    // still picks the line the operator moved to; the empty list that a
    // poll shows while it fetches does not count.
    if (!view_.document()->isEmpty())
        cursorLine_ = view_.textCursor().blockNumber();
    view_.setPlainText(text);
    if (cursorLine_ > 0) {
        const QTextBlock line = view_.document()->findBlockByNumber(std::min(cursorLine_, view_.blockCount() - 1));
        view_.setTextCursor(QTextCursor(line));
    }
    view_.verticalScrollBar()->setValue(vertical);
    view_.horizontalScrollBar()->setValue(horizontal);
    stale_ = false;
}
