#pragma once

#include <simdjson.h>

#include <string>

// The answer as the JSON parser wants it: readable a little past its end.
// A text joined by JoinAnswerLines already has the room and is not copied.
class PaddedJson {
public:
    explicit PaddedJson(const std::string& text)
    {
        if (text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING) {
            view_ = simdjson::padded_string_view(text.data(), text.size(), text.capacity());
        } else {
            copy_ = simdjson::padded_string(text);
            view_ = copy_;
        }
    }
    PaddedJson(const PaddedJson&) = delete;
    PaddedJson& operator=(const PaddedJson&) = delete;

    simdjson::padded_string_view view() const { return view_; }

private:
    simdjson::padded_string copy_;
    simdjson::padded_string_view view_;
};
