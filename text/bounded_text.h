#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// A text with room for N characters. Assigning a longer text silently keeps
// its first N characters; equality is length plus bytes, case-sensitive.
template <std::size_t N>
class BoundedText {
public:
    static constexpr std::size_t capacity = N;

    BoundedText() = default;
    BoundedText(std::string_view text) : text_(text.substr(0, N)) {}
    BoundedText(const std::string& text) : BoundedText(std::string_view(text)) {}
    // Takes the text's storage over instead of copying it.
    BoundedText(std::string&& text) : text_(std::move(text))
    {
        if (text_.size() > N)
            text_.resize(N);
    }
    BoundedText(const char* text) : BoundedText(std::string_view(text)) {}

    BoundedText& operator=(std::string_view text)
    {
        text_.assign(text.substr(0, N));
        return *this;
    }
    BoundedText& operator=(const std::string& text) { return *this = std::string_view(text); }
    BoundedText& operator=(const char* text) { return *this = std::string_view(text); }

    // Appending keeps the first N characters of the whole.
    BoundedText& operator+=(std::string_view text)
    {
        if (text_.size() < N)
            text_.append(text.substr(0, N - text_.size()));
        return *this;
    }

    const std::string& str() const { return text_; }
    operator std::string_view() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    friend bool operator==(const BoundedText& a, const BoundedText& b) { return a.text_ == b.text_; }
    // Comparing with a plain text compares the whole of it: "ABC1" never
    // equals a bounded text of 3 that holds "ABC".
    friend bool operator==(const BoundedText& a, std::string_view b) { return a.text_ == b; }
    friend bool operator==(const BoundedText& a, const std::string& b) { return a.text_ == b; }
    friend bool operator==(const BoundedText& a, const char* b) { return a.text_ == b; }

private:
    std::string text_;
};
