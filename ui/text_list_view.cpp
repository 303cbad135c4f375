/*
 * A read-only, unwrapped QPlainTextEdit. Its mouse handlers track one left press to decide whether
 * the release is a click. A double click sets a flag so that the release ending it emits nothing.
 * Plain Enter, and Space when enabled, emit keyActivated instead of reaching the editor.
 * HighlightLine marks one block with an extra selection.
 */
#include "text_list_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>

#include <utility>

TextListView::TextListView(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Any selection made while a left press is held marks it, so that press's release is no click.
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] {
        if (pressed_ && textCursor().hasSelection())
            selecting_ = true;
    });
}

void TextListView::HighlightLine(int line)
{
    highlighted_ = 0;
    QList<QTextEdit::ExtraSelection> selections;
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (line > 0 && block.isValid()) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(block);
        // Lightened so the line's text stays readable on the background.
        selection.format.setBackground(palette().color(QPalette::Highlight).lighter(160));
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections.append(selection);
        highlighted_ = line;
    }
    // This replaces any earlier highlight; an empty list clears it.
    setExtraSelections(selections);
}

void TextListView::mousePressEvent(QMouseEvent* event)
{
    // A new press clears the flag left by an earlier double click.
    endsDoubleClick_ = false;
    pressed_ = event->button() == Qt::LeftButton;
    selecting_ = false;
    pressAt_ = event->position().toPoint();
    QPlainTextEdit::mousePressEvent(event);
}

void TextListView::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Cleared for the next press, whatever the outcome.
    const bool pressed = std::exchange(pressed_, false);
    // In the sequence press, release, double click, release, the second press produces no
    // mousePressEvent, so the flag survives until this release.
    if (endsDoubleClick_) {
        endsDoubleClick_ = false;
        return;
    }
    const QPoint at = event->position().toPoint();
    // Measured in Manhattan length. With a drag distance of 10, moving 3 px right and 2 px down
    // totals 5 and still counts as a click.
    const bool stayed = (at - pressAt_).manhattanLength() < QApplication::startDragDistance();
    if (pressed && stayed && !selecting_ && viewport()->rect().contains(at))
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

void TextListView::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Space && spaceActivates_))) {
        event->accept();
        emit keyActivated();
        return;
    }
    // Other keys, and Space when it does not activate, keep the editor's handling: cursor moves
    // and paging.
    QPlainTextEdit::keyPressEvent(event);
}
