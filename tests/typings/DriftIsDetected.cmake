# Shows that the drift check fails when the chrome's copy of a generated file says something
# the native tables do not: each case edits one name or type in a fresh copy of the generated
# files and expects CheckTypings.cmake to refuse the copy, naming the edited file. An unedited
# copy passes. Run as:
#   cmake -DGENERATOR=<vessaro-typings> -DCHECK_SCRIPT=<CheckTypings.cmake> -DWORK_DIR=<scratch>
#         -P DriftIsDetected.cmake

set(fresh "${WORK_DIR}/fresh")
set(copy "${WORK_DIR}/copy")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${fresh}")
execute_process(COMMAND "${GENERATOR}" "${fresh}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed")
endif()
set(failures "")

# Runs the drift check against `copy`; sets `check_status` and `check_output`.
function(run_check)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -DGENERATOR=${GENERATOR} -DEXPECTED_ROOT=${copy}
                -DWORK_DIR=${WORK_DIR}/check -P "${CHECK_SCRIPT}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(check_status "${status}" PARENT_SCOPE)
    set(check_output "${output}" PARENT_SCOPE)
endfunction()

function(fresh_copy)
    file(REMOVE_RECURSE "${copy}")
    file(COPY "${fresh}/" DESTINATION "${copy}")
endfunction()

# One case: in `relative`, the chrome's copy says `to` where the tables generate `from`.
function(drift_case relative from to)
    fresh_copy()
    file(READ "${copy}/${relative}" text)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
        set(failures "${failures}\n${relative} has no \"${from}\" to edit" PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "${from}" "${to}" edited "${text}")
    file(WRITE "${copy}/${relative}" "${edited}")
    run_check()
    string(FIND "${check_output}" "${relative}: does not match the native tables" named)
    if(check_status EQUAL 0)
        set(failures "${failures}\nthe drift check accepts \"${to}\" for \"${from}\" in ${relative}"
            PARENT_SCOPE)
    elseif(named EQUAL -1)
        set(failures "${failures}\nthe drift check failed without naming ${relative}:\n${check_output}"
            PARENT_SCOPE)
    endif()
endfunction()

fresh_copy()
run_check()
if(NOT check_status EQUAL 0)
    message(FATAL_ERROR "the drift check refuses an unedited copy:\n${check_output}")
endif()

set(messages "chrome/src/shell/messages.generated.ts")
set(records "chrome/src/shell/records.generated.ts")
# An event renamed, or its payload changed.
drift_case(${messages} "'tab://adopt': AdoptTabSeed;" "'tab://adopted': AdoptTabSeed;")
drift_case(${messages} "'tab://adopt': AdoptTabSeed;" "'tab://adopt': string;")
# A service renamed, its argument renamed, its result changed.
drift_case(${messages} "'window.set_title': {" "'window.setTitle': {")
drift_case(${messages} "{ args: { title: string }" "{ args: { name: string }")
drift_case(${messages} "result: UpdateInfo | null }" "result: UpdateInfo }")
# A menu action id renamed.
drift_case(${messages} "  'hard_reload',\n" "  'force_reload',\n")
# A record member renamed, a phase dropped from a closed set.
drift_case(${records} "  targetLabel: string;" "  target: string;")
drift_case(${records} "'loading' | 'ready' | 'error'" "'loading' | 'ready'")
# A command's result type, the release configuration.
drift_case("chrome/src/shell/commands.generated.ts" "result: WindowInfo[];" "result: string[];")
drift_case("chrome/src/service/config.generated.ts" "serviceDomain: 'vessaro.com'"
           "serviceDomain: 'vessaro.test'")

# A generated file the chrome lacks altogether.
fresh_copy()
file(REMOVE "${copy}/${messages}")
run_check()
if(check_status EQUAL 0)
    set(failures "${failures}\nthe drift check accepts a missing ${messages}")
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
