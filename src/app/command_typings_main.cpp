// Prints the chrome's typed wrappers of the native command table.

#include <cstdio>

#include "app/command.h"

int main() {
    const std::string text = vessaro::app::command_typings();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
