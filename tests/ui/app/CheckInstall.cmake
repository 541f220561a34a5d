# cmake --install into a fresh prefix: the program, its desktop entry that opens files
# (%F) and the shared-mime-info types of patient and lesson files.
set(prefix "${BUILD_DIR}/install-check")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
    --component Unspecified RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file bin/quorvan share/applications/quorvan.desktop share/mime/packages/quorvan.xml
        share/icons/hicolor/scalable/apps/quorvan.svg)
    if(NOT EXISTS "${prefix}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(READ "${prefix}/share/applications/quorvan.desktop" desktop)
foreach(line "Exec=quorvan %F"
        "MimeType=application/x-quorvan-document;application/x-quorvan-lesson;"
        "Type=Application")
    string(FIND "${desktop}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "quorvan.desktop lacks \"${line}\"")
    endif()
endforeach()
file(READ "${prefix}/share/mime/packages/quorvan.xml" mime)
foreach(part "type=\"application/x-quorvan-document\"" "<glob pattern=\"*.ptn\"/>"
        "<comment>Quorvan Document</comment>" "type=\"application/x-quorvan-lesson\""
        "<glob pattern=\"*.qlesson\"/>" "<comment>Quorvan Lesson</comment>")
    string(FIND "${mime}" "${part}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "quorvan.xml lacks ${part}")
    endif()
endforeach()
file(REMOVE_RECURSE "${prefix}")
