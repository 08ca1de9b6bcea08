# Installs the build tree into a scratch DESTDIR as a package would (prefix /usr), then checks
# that exactly the expected files land there, each the one from the repository or the build,
# that the package states its licence and version, and that the desktop entry and the metainfo
# pass the desktop's own validators.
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
    ${BUILD_DIR}/resources/io.github.krellix.Krellix.metainfo.xml
    usr/share/mime/packages/krellix.xml ${SOURCE_DIR}/resources/krellix.xml)
foreach(size 16 32 48 128)
    list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/krellix.png
        ${SOURCE_DIR}/resources/icons/krellix-${size}.png)
endforeach()
list(APPEND expected usr/share/doc/krellix/copyright ${SOURCE_DIR}/resources/doc/copyright)

# Installed compressed, and the file it must decompress to: every manual page of the
# repository, and the changelog.
list(APPEND expected usr/share/doc/krellix/changelog.gz ${SOURCE_DIR}/resources/doc/changelog)
file(GLOB manual_pages ${SOURCE_DIR}/resources/man/*.1)
foreach(page IN LISTS manual_pages)
    get_filename_component(name ${page} NAME)
    list(APPEND expected usr/share/man/man1/${name}.gz ${page})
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
    set(content ${root}/${name})
    if(name MATCHES "\\.gz$")
        # Compressed as Debian wants: the header holds no name (no flags), time stamp 0 and
        # the mark of the best compression.
        file(READ ${content} header LIMIT 9 HEX)
        if(NOT header STREQUAL "1f8b08000000000002")
            string(APPEND failures "not compressed with gzip -9n: ${name} (${header})\n")
        endif()
        set(content ${SCRATCH_DIR}/decompressed)
        execute_process(COMMAND gzip -dc ${root}/${name} OUTPUT_FILE ${content})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${content} ${original}
        RESULT_VARIABLE differs)
    if(differs)
        string(APPEND failures "not a copy of ${original}: ${name}\n")
    endif()
endwhile()

# The licence, as the package and the software centre state it; the changelog's latest entry
# is the version being packaged.
file(STRINGS ${SOURCE_DIR}/resources/doc/copyright licences REGEX "^License: ")
if(NOT "License: GPL-3+" IN_LIST licences)
    string(APPEND failures "the copyright file does not give GPL-3+: ${licences}\n")
endif()
file(READ ${share}/metainfo/io.github.krellix.Krellix.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<project_license>GPL-3.0-or-later</project_license>")
    string(APPEND failures "the metainfo does not give the licence GPL-3.0-or-later\n")
endif()
file(STRINGS ${BUILD_DIR}/CMakeCache.txt version REGEX "^CMAKE_PROJECT_VERSION:")
string(REGEX REPLACE ".*=" "" version "${version}")
file(STRINGS ${SOURCE_DIR}/resources/doc/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^krellix \\(${version}\\) ")
    string(APPEND failures "the changelog's latest entry is not version ${version}: ${latest}\n")
endif()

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

# The file type as the desktop's database takes it: each recording's name maps to it, and the
# desktop entry opens it.
find_program(UPDATE_MIME_DATABASE update-mime-database)
if(UPDATE_MIME_DATABASE)
    set(mime ${SCRATCH_DIR}/mime)
    file(MAKE_DIRECTORY ${mime}/packages)
    file(COPY ${share}/mime/packages/krellix.xml DESTINATION ${mime}/packages)
    execute_process(COMMAND ${UPDATE_MIME_DATABASE} ${mime}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR output MATCHES "[Ww]arning|[Ee]rror")
        string(APPEND failures "update-mime-database:\n${output}")
    endif()
    file(STRINGS ${mime}/globs2 globs REGEX "application/x-enemy-territory-demo")
    foreach(extension dm_84 dm_83 dm_71 dm_68)
        if(NOT "50:application/x-enemy-territory-demo:*.${extension}" IN_LIST globs)
            string(APPEND failures "no file type for *.${extension}: ${globs}\n")
        endif()
    endforeach()
    file(STRINGS ${mime}/globs2 relayGlobs REGEX "application/x-enemy-territory-relay-recording")
    if(NOT "50:application/x-enemy-territory-relay-recording:*.tv_84" IN_LIST relayGlobs)
        string(APPEND failures "no file type for *.tv_84: ${relayGlobs}\n")
    endif()
else()
    message(STATUS "update-mime-database not found: the file type was not checked")
endif()
file(READ ${share}/applications/io.github.krellix.Krellix.desktop entry)
if(NOT entry MATCHES
        "\nMimeType=application/x-enemy-territory-demo;application/x-enemy-territory-relay-recording;\n")
    string(APPEND failures "the desktop entry does not open demos\n")
endif()

if(failures)
    message(FATAL_ERROR "The install is not as expected:\n${failures}")
endif()
file(REMOVE_RECURSE ${SCRATCH_DIR})
