# Fails when a generated file of the chrome differs from what the native tables generate now
# (the command table, the message tables, the records and the release configuration), naming
# every file that differs. Run as:
#   cmake -DGENERATOR=<vessaro-typings> -DEXPECTED_ROOT=<checkout> -DWORK_DIR=<scratch dir>
#         -P CheckTypings.cmake
foreach(variable GENERATOR EXPECTED_ROOT WORK_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckTypings.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${GENERATOR}" "${WORK_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed")
endif()

file(GLOB_RECURSE generated_files RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
if(NOT generated_files)
    message(FATAL_ERROR "${GENERATOR} wrote no files")
endif()
set(stale "")
foreach(relative IN LISTS generated_files)
    file(READ "${WORK_DIR}/${relative}" generated)
    if(EXISTS "${EXPECTED_ROOT}/${relative}")
        file(READ "${EXPECTED_ROOT}/${relative}" committed)
    else()
        set(committed "<missing>")
    endif()
    if(NOT generated STREQUAL committed)
        list(APPEND stale "${relative}")
    endif()
endforeach()
if(stale)
    list(JOIN stale ", " stale_text)
    message(FATAL_ERROR "${stale_text}: does not match the native tables; run `make typings`")
endif()
