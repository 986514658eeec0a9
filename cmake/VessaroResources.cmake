pkg_get_variable(GLIB_COMPILE_RESOURCES gio-2.0 glib_compile_resources)
if(NOT GLIB_COMPILE_RESOURCES)
    find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
endif()

# Compiles every file under `dir` into a GResource bundle under `prefix`, as C source that
# registers itself through <c_name>_register_resource(). `depends` names what produces `dir`.
function(vessaro_add_resource target c_name dir prefix)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    set(xml "${CMAKE_CURRENT_BINARY_DIR}/${target}.gresource.xml")
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}.c")
    add_custom_command(
        OUTPUT "${source}"
        COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DPREFIX=${prefix} -DOUTPUT=${xml}
                -P ${PROJECT_SOURCE_DIR}/cmake/GResourceXml.cmake
        COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${dir} --target=${source} --generate-source
                --c-name=${c_name} --manual-register ${xml}
        DEPENDS ${ARG_DEPENDS} ${PROJECT_SOURCE_DIR}/cmake/GResourceXml.cmake
        COMMENT "Compiling ${target} into the executable"
        VERBATIM)
    add_library(${target} OBJECT "${source}")
    target_link_libraries(${target} PRIVATE PkgConfig::GLIB)
endfunction()
