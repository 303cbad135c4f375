#include "text_list_view.h"

#include <QMouseEvent>

TextListView::TextListView(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
}

void TextListView::mousePressEvent(QMouseEvent* event)
{
    endsDoubleClick_ = false;
    QPlainTextEdit::mousePressEvent(event);
}

void TextListView::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (endsDoubleClick_) {
        endsDoubleClick_ = false;
        return;
    }
    emit clicked();
}

void TextListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    endsDoubleClick_ = true;
    emit doubleClicked();
}
