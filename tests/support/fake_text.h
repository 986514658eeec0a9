#pragma once

// How the fakes write numbers into their operation logs.

#include <string>

namespace vessaro::test {

// A number without trailing zeros: "12", "0.5".
inline std::string number_text(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

}  // namespace vessaro::test
