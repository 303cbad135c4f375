/*
 * Keeps the item's text as ready-to-send CF_TEXT bytes, which Assign rebuilds on every change.
 */
#include "dde_item.h"

DdeItem::DdeItem() { Assign(TextList{std::string()}); }

void DdeItem::SetText(std::string_view text) { Assign(TextList{std::string(text)}); }

bool DdeItem::Poke(std::string_view data)
{
    // For "ab\0cd" only "ab" is kept, and the size limit applies after this cut.
    const std::string_view text = data.substr(0, data.find('\0'));
    if (text.size() > kMaxPokedText)
        return false;
    Assign(SplitLines(text));
    return true;
}

void DdeItem::Assign(const TextList& lines)
{
    data_ = ListText(lines);
    data_ += '\0';
}
