#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text_list.h"

// The DDE item's text as clients receive it in CF_TEXT: the item's lines,
// each followed by CR LF, then a zero byte that the data includes.
class DdeItem {
public:
    // Pokes are served on the window's thread, and every poked line costs
    // a list entry; a text of nothing but line ends (10 MB of CRs took 7 s
    // and 550 MB) would freeze the window. Far beyond any real item text.
    static constexpr std::size_t kMaxPokedText = 64 * 1024;

    DdeItem(); // one empty line, as the window creates it

    // A publication: the item's lines become this one text.
    void SetText(std::string_view text);
    // A client's poke: its bytes up to the first zero byte, split into lines
    // by the text-list rules. False, and nothing changes, when that text is
    // longer than kMaxPokedText.
    bool Poke(std::string_view data);

    const std::string& Data() const { return data_; }

private:
    void Assign(const TextList& lines);

    std::string data_;
};
