# quorvan_find_numpy_interpreter(<var>): sets <var> to a Python interpreter that imports
# NumPy, or to an empty string when none does. The interpreter CMake finds first (a
# pyenv or virtual environment's, say) often lacks the Debian packages the scenario
# checks use, so the system's own is tried after it.
function(quorvan_find_numpy_interpreter out)
    set(candidates)
    if(Python3_EXECUTABLE)
        list(APPEND candidates "${Python3_EXECUTABLE}")
    endif()
    list(APPEND candidates /usr/bin/python3)
    foreach(candidate IN LISTS candidates)
        if(EXISTS "${candidate}")
            execute_process(COMMAND "${candidate}" -c "import numpy"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
            if(status EQUAL 0)
                set(${out} "${candidate}" PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()
