# Installs the build tree into a scratch DESTDIR as a package would (prefix /usr), then checks
# that exactly the expected files land there, each the one from the repository or the build,
# and that the desktop entry and the metainfo pass the desktop's own validators.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH_DIR=... -P install_test.cmake
cmake_minimum_required(VERSION 3.25)

set(root ${SCRATCH_DIR}/root)
set(share ${root}/usr/share)
file(REMOVE_RECURSE ${SCRATCH_DIR})

set(ENV{DESTDIR} ${root})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

# Installed file (under the root) and the file it must be a copy of.
set(expected
    usr/bin/krellix ${BUILD_DIR}/krellix
    usr/bin/krellix-demo ${BUILD_DIR}/krellix-demo
    usr/share/krellix/english.lng ${SOURCE_DIR}/resources/lang/english.lng
    usr/share/krellix/french.lng ${SOURCE_DIR}/resources/lang/french.lng
    usr/share/applications/io.github.krellix.Krellix.desktop
    ${SOURCE_DIR}/resources/io.github.krellix.Krellix.desktop
    usr/share/metainfo/io.github.krellix.Krellix.metainfo.xml
    ${BUILD_DIR}/resources/io.github.krellix.Krellix.metainfo.xml)
foreach(size 16 32 48 128)
    list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/krellix.png
        ${SOURCE_DIR}/resources/icons/krellix-${size}.png)
endforeach()

set(failures "")
set(expected_names "")
while(expected)
    list(POP_FRONT expected name original)
    list(APPEND expected_names ${name})
    if(NOT EXISTS ${root}/${name})
        string(APPEND failures "missing: ${name}\n")
        continue()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${root}/${name} ${original}
        RESULT_VARIABLE differs)
    if(differs)
        string(APPEND failures "not a copy of ${original}: ${name}\n")
    endif()
endwhile()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
foreach(name IN LISTS installed)
    if(NOT name IN_LIST expected_names)
        string(APPEND failures "unexpected: ${name}\n")
    endif()
endforeach()

# The validators come with tools/setup.sh; without them only the layout is checked.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    execute_process(
        COMMAND ${DESKTOP_FILE_VALIDATE} ${share}/applications/io.github.krellix.Krellix.desktop
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # Its warnings are mistakes too, though they leave the exit code at 0.
    if(NOT result EQUAL 0 OR output MATCHES "error:|warning:")
        string(APPEND failures "desktop-file-validate:\n${output}")
    endif()
else()
    message(STATUS "desktop-file-validate not found: the desktop entry was not validated")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --explain
        ${share}/metainfo/io.github.krellix.Krellix.metainfo.xml
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        string(APPEND failures "appstreamcli validate:\n${output}")
    endif()
else()
    message(STATUS "appstreamcli not found: the metainfo was not validated")
endif()

if(failures)
    message(FATAL_ERROR "The install is not as expected:\n${failures}")
endif()
file(REMOVE_RECURSE ${SCRATCH_DIR})
