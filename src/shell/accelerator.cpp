/*
 * Splits an accelerator at its plus signs, collects modifier tags in the order met, then
 * translates the key and puts it after them.
 */
#include "shell/accelerator.h"

#include <cctype>

namespace vessaro::shell {

std::string gtk_accelerator(std::string_view accelerator) {
    std::string modifiers;
    std::string key;
    size_t start = 0;
    while (start <= accelerator.size()) {
        size_t end = accelerator.find('+', start);
        // A trailing "+" is the plus key itself.
        if (end == start && end + 1 == accelerator.size()) {
            // In "Ctrl++" the second part starts at 5, where the next plus is also found, and the
            // size is 6; taking the rest makes the key "+".
            end = std::string_view::npos;
        }
        const std::string_view part = accelerator.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "CmdOrCtrl" || part == "CommandOrControl" || part == "Ctrl" ||
            part == "Control" || part == "Cmd" || part == "Command") {
            modifiers += "<Primary>";
        } else if (part == "Shift") {
            modifiers += "<Shift>";
        } else if (part == "Alt" || part == "Option") {
            modifiers += "<Alt>";
        } else {
            key = part;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    if (key == "[") {
        key = "bracketleft";
    } else if (key == "]") {
        key = "bracketright";
    } else if (key == "+") {
        key = "plus";
    } else if (key == "-") {
        key = "minus";
    } else if (key == "=") {
        key = "equal";
    } else if (key == "PageUp") {
        key = "Page_Up";
    } else if (key == "PageDown") {
        key = "Page_Down";
    } else if (key.size() == 1) {
        // Names such as F5 are longer than one character and keep their case. The cast is needed
        // because `std::tolower` is undefined for a negative `char`.
        key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    }
    // Modifiers alone give nothing: "Ctrl+Shift" returns the empty text.
    return key.empty() ? std::string() : modifiers + key;
}

}  // namespace vessaro::shell
