# Our own code builds with warnings as errors; third-party headers come in as system includes.
function(vessaro_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor
        -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
        -Wconversion -Wno-sign-conversion)
endfunction()
