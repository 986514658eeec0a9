# Fails when the chrome's generated command typings differ from what the native command table
# generates now. Run as: cmake -DGENERATOR=... -DEXPECTED=... -P CheckTypings.cmake
execute_process(COMMAND ${GENERATOR} OUTPUT_VARIABLE generated RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed")
endif()
file(READ "${EXPECTED}" committed)
if(NOT generated STREQUAL committed)
    message(FATAL_ERROR "${EXPECTED} does not match the native command table; run `make typings`")
endif()
