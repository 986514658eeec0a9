#pragma once

#include <string_view>

namespace vessaro::shell {

// The text of a compiled-in script of page-scripts/, by file name; empty when there is none.
// The text stays valid for the life of the program.
std::string_view page_script(std::string_view name);

}  // namespace vessaro::shell
