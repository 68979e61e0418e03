# What `cmake --install` lays out under the prefix (GNUInstallDirs), and the Debian packages
# CPack builds from it:
#
#   lib/libnovixemu.so.<release>   the library; its soname is libnovixemu.so, the link beside it,
#                                  which is what a program built against it loads
#   lib/libnovixemu-window.so      the SDL2 window module, loaded only when a window is asked for
#   include/novixemu.h             the library's interface
#   include/novixemu/              the chip's headers for programs (chip.h and what it includes)
#   lib/pkgconfig/novixemu.pc      pkg-config --cflags --libs novixemu
#   lib/cmake/novixemu/            find_package(novixemu): novixemu::novixemu, novixemu::tool and
#                                  novixemu_add_screen_test()
#   bin/novixemu                   the command-line tool (settings, version, compare, new, ...)
#   bin/gauges                     the demo; outside the system's folders it finds the library
#                                  through its RPATH, $ORIGIN/../lib
#   share/doc/<package>/copyright  each package's licences
#   share/doc/libnovixemu-dev/     the emulator's README, REFERENCE.md, the examples' sources and
#                                  the template project (examples/template)
#
# Components, one Debian package each: runtime (libnovixemu: the library a program loads),
# dev (libnovixemu-dev: headers, pkg-config and CMake files, the tool, the documents and
# examples), window (novixemu-window: the module, the only part that needs SDL2) and demo
# (veltra-gauges). On Windows the DLL goes to bin/ with its import library in lib/, and the
# examples are installed built (component examples) beside the DLL.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The release comes from the header, which is what a program compiles against; its string and
# its three numbers must agree.
file(READ ${PROJECT_SOURCE_DIR}/emulator/include/novixemu.h novixemu_header)
foreach(part MAJOR MINOR PATCH)
    string(REGEX MATCH "#define NOVIXEMU_VERSION_${part} ([0-9]+)" found "${novixemu_header}")
    set(novixemu_${part} ${CMAKE_MATCH_1})
endforeach()
string(REGEX MATCH "#define NOVIXEMU_VERSION_STRING \"([^\"]*)\"" found "${novixemu_header}")
set(NOVIXEMU_RELEASE ${novixemu_MAJOR}.${novixemu_MINOR}.${novixemu_PATCH})
if(NOT CMAKE_MATCH_1 STREQUAL NOVIXEMU_RELEASE)
    message(FATAL_ERROR "emulator/include/novixemu.h: NOVIXEMU_VERSION_STRING \"${CMAKE_MATCH_1}\" "
                        "does not agree with NOVIXEMU_VERSION_MAJOR, _MINOR and _PATCH "
                        "(${NOVIXEMU_RELEASE})")
endif()

set(novixemu_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/novixemu)
set(novixemu_doc_root ${CMAKE_INSTALL_DATAROOTDIR}/doc)
set(novixemu_doc_dir ${novixemu_doc_root}/libnovixemu-dev)
set(novixemu_install_staging ${CMAKE_CURRENT_BINARY_DIR}/novixemu-install)
# Who answers for the packages: their Maintainer field and the copyright files' contact.
set(NOVIXEMU_PACKAGE_CONTACT "Veltra gauges demo maintainers <maintainers@veltra-demo.invalid>"
    CACHE STRING "The packages' maintainer: name <address>")

# The library. On Linux it is installed under its release and reached through the link named
# by its soname; a later release replaces the file the link points to.
if(WIN32)
    install(TARGETS novixemu
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
    set(novixemu_imported_properties
        "IMPORTED_LOCATION \"\${PACKAGE_PREFIX_DIR}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:novixemu>\"
        IMPORTED_IMPLIB \"\${PACKAGE_PREFIX_DIR}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_LINKER_FILE_NAME:novixemu>\"")
else()
    set(novixemu_release_file libnovixemu.so.${NOVIXEMU_RELEASE})
    install(FILES $<TARGET_FILE:novixemu> DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RENAME ${novixemu_release_file} COMPONENT runtime)
    file(MAKE_DIRECTORY ${novixemu_install_staging})
    file(CREATE_LINK ${novixemu_release_file} ${novixemu_install_staging}/libnovixemu.so SYMBOLIC)
    install(FILES ${novixemu_install_staging}/libnovixemu.so DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT runtime)
    # What install(TARGETS) does for --strip and for packages, which strip what they ship.
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/${novixemu_release_file}\")
        endif()
        " COMPONENT runtime)
    set(novixemu_imported_properties
        "IMPORTED_LOCATION \"\${PACKAGE_PREFIX_DIR}/${CMAKE_INSTALL_LIBDIR}/libnovixemu.so\"
        IMPORTED_SONAME libnovixemu.so")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/emulator/include/novixemu.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/emulator/include/novixemu
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev FILES_MATCHING PATTERN "*.h")
# The tool; a prefix outside the system's library folders needs no RPATH, it links the
# emulator's objects itself.
install(TARGETS novixemu_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dev)

# The library loads the module from its own folder: lib/ on Linux, bin/ beside the DLL on
# Windows.
if(TARGET novixemu_window)
    if(WIN32)
        set(novixemu_window_dir ${CMAKE_INSTALL_BINDIR})
    else()
        set(novixemu_window_dir ${CMAKE_INSTALL_LIBDIR})
    endif()
    install(TARGETS novixemu_window LIBRARY DESTINATION ${novixemu_window_dir} COMPONENT window)
endif()

# pkg-config. The prefix is written when the file is installed, so it is the one the files
# really went to (--prefix, or /usr in a package); the file is written straight into place, so
# two installs from one build folder never share it. On Windows a zip may be unpacked anywhere:
# there the prefix is found from the file's own place. A library folder outside the system's
# (an install to /opt/novixemu, say) goes into the link line as the program's RPATH too, so a
# program built with `pkg-config --libs` finds the library without LD_LIBRARY_PATH.
if(WIN32)
    set(novixemu_pc_prefix "\\\${pcfiledir}/../..")
    set(novixemu_system_library_folders "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")
else()
    set(novixemu_pc_prefix "\${CMAKE_INSTALL_PREFIX}")
    set(novixemu_system_library_folders ${CMAKE_C_IMPLICIT_LINK_DIRECTORIES})
endif()
install(CODE "
    set(NOVIXEMU_PC_PREFIX \"${novixemu_pc_prefix}\")
    set(NOVIXEMU_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(NOVIXEMU_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(NOVIXEMU_RELEASE \"${NOVIXEMU_RELEASE}\")
    set(NOVIXEMU_PC_RPATH \"\")
    set(system_library_folders \"${novixemu_system_library_folders}\")
    list(FIND system_library_folders \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}\" system)
    if(system EQUAL -1)
        set(NOVIXEMU_PC_RPATH \"-Wl,-rpath,\\\${libdir} \")
    endif()
    set(novixemu_pc \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/novixemu.pc\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${novixemu_pc}\")
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/novixemu.pc.in\" \"\$ENV{DESTDIR}\${novixemu_pc}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${novixemu_pc}\")
    " COMPONENT dev)

# The CMake package finds its files relative to itself, so an installed tree may be moved. It
# brings novixemu_add_screen_test() (novixemu-screen-test.cmake) and the script each screen
# test runs.
if(WIN32)
    set(novixemu_tool_file novixemu.exe)
else()
    set(novixemu_tool_file novixemu)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/novixemu-config.cmake.in
    ${novixemu_install_staging}/novixemu-config.cmake.genex
    INSTALL_DESTINATION ${novixemu_cmake_dir}
    PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_BINDIR)
file(GENERATE OUTPUT ${novixemu_install_staging}/novixemu-config.cmake
    INPUT ${novixemu_install_staging}/novixemu-config.cmake.genex)
write_basic_package_version_file(${novixemu_install_staging}/novixemu-config-version.cmake
    VERSION ${NOVIXEMU_RELEASE} COMPATIBILITY SameMajorVersion)
install(FILES ${novixemu_install_staging}/novixemu-config.cmake
    ${novixemu_install_staging}/novixemu-config-version.cmake
    ${CMAKE_CURRENT_LIST_DIR}/novixemu-screen-test.cmake
    ${CMAKE_CURRENT_LIST_DIR}/novixemu-run-screen-test.cmake
    DESTINATION ${novixemu_cmake_dir} COMPONENT dev)

# The demo. A prefix among the system's library folders needs no RPATH.
install(TARGETS gauges RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT demo)
if(NOT WIN32 AND NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    file(RELATIVE_PATH novixemu_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR}
         ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(gauges PROPERTIES INSTALL_RPATH "$ORIGIN/${novixemu_bin_to_lib}")
endif()

# Licences: each package carries share/doc/<package>/copyright (cmake/copyright.cmake), and the
# project's LICENSE beside the documents.
include(${CMAKE_CURRENT_LIST_DIR}/copyright.cmake)
novixemu_write_copyright(${novixemu_install_staging}/copyright "${NOVIXEMU_PACKAGE_CONTACT}")
set(novixemu_package_docs libnovixemu:runtime libnovixemu-dev:dev veltra-gauges:demo)
if(TARGET novixemu_window)
    list(APPEND novixemu_package_docs novixemu-window:window)
endif()
# Each Debian package also carries the release's changelog (cmake/changelog), compressed as
# Debian's tools do it: gzip -9n, no name and no time inside.
if(NOT WIN32)
    execute_process(COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/changelog
        OUTPUT_FILE ${novixemu_install_staging}/changelog.gz RESULT_VARIABLE gzipped)
    if(NOT gzipped EQUAL 0)
        message(FATAL_ERROR "cmake/changelog: gzip -9n failed (${gzipped})")
    endif()
endif()
foreach(package_doc IN LISTS novixemu_package_docs)
    string(REPLACE ":" ";" package_doc ${package_doc})
    list(GET package_doc 0 package)
    list(GET package_doc 1 component)
    install(FILES ${novixemu_install_staging}/copyright
        DESTINATION ${novixemu_doc_root}/${package} COMPONENT ${component})
    if(NOT WIN32)
        install(FILES ${novixemu_install_staging}/changelog.gz
            DESTINATION ${novixemu_doc_root}/${package} COMPONENT ${component})
    endif()
endforeach()

# Documents, examples and the template project, with the headers.
install(FILES ${PROJECT_SOURCE_DIR}/emulator/README.md ${PROJECT_SOURCE_DIR}/emulator/REFERENCE.md
    ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${novixemu_doc_dir} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/examples/hello.c ${PROJECT_SOURCE_DIR}/examples/touch_paint.c
    ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt
    DESTINATION ${novixemu_doc_dir}/examples COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/template
    DESTINATION ${novixemu_doc_dir}/examples COMPONENT dev
    PATTERN build EXCLUDE PATTERN "*_err.png" EXCLUDE PATTERN "*_diff.png" EXCLUDE)
if(WIN32)
    install(TARGETS example_hello example_touch_paint
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT examples)
    # The DLL carries its dependencies linked in statically, so their licences travel with it.
    if(DEFINED GAUGES_WINDOWS_DEPS AND EXISTS ${GAUGES_WINDOWS_DEPS}/licences)
        install(DIRECTORY ${GAUGES_WINDOWS_DEPS}/licences/
            DESTINATION ${novixemu_doc_root}/libnovixemu/licences COMPONENT runtime)
    endif()
endif()

# Packages: `cpack` in a build folder (`./setup.sh package` for a release build for /usr).
set(CPACK_PACKAGE_NAME novixemu)
set(CPACK_PACKAGE_VERSION ${NOVIXEMU_RELEASE})
set(CPACK_PACKAGE_VENDOR "the Veltra gauges demo authors")
set(CPACK_PACKAGE_CONTACT "${NOVIXEMU_PACKAGE_CONTACT}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Debian packages on Linux, one per component; a Windows build packs its install into one zip.
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME novixemu-${NOVIXEMU_RELEASE}-windows-${CMAKE_SYSTEM_PROCESSOR})
else()
    set(CPACK_GENERATOR DEB)
    # Files are laid out under DESTDIR with the real prefix, so the pkg-config file names /usr.
    set(CPACK_SET_DESTDIR ON)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_INSTALL_PREFIX /usr)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev demo)
if(TARGET novixemu_window)
    list(APPEND CPACK_COMPONENTS_ALL window)
endif()
if(WIN32)
    list(APPEND CPACK_COMPONENTS_ALL examples)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack asks dpkg for the machine's architecture; a 32-bit build on a 64-bit machine is i386.
if(CMAKE_LIBRARY_ARCHITECTURE STREQUAL "i386-linux-gnu")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
endif()
# dpkg-shlibdeps names the Debian packages of the system libraries each binary needs; it finds
# our own library in the build folder, and the dependency on its package is declared below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
get_target_property(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS novixemu BINARY_DIR)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# Each package's summary line, then what it holds.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "emulator of the Veltra display controller
The library runs a program for the Veltra display controller on a PC;
the program drives the emulated chip over its serial bus, and the
emulator shows its 480 x 272 panel headless or, with novixemu-window,
in a window.")
set(CPACK_DEBIAN_DEV_DESCRIPTION "emulator of the Veltra display controller - development files
Everything to write a program of one's own for the Veltra display
controller and test its screens: the headers (the library's novixemu.h
and the chip's registers, commands and display-list words in
novixemu/chip.h), pkg-config and CMake package files with
novixemu_add_screen_test(), the novixemu tool (settings, compare, new),
the reference and the examples, with a template project, in
/usr/share/doc/libnovixemu-dev.")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "SDL2 window for the Veltra display controller emulator
The window front end of libnovixemu, loaded only when a run asks for a
window: it shows the panel and takes the mouse as the touch. Headless
runs do without it.")
set(CPACK_DEBIAN_DEMO_DESCRIPTION "gauges demo for the Veltra display controller
An interactive demonstration program for the chip, run on its emulator:
touch calibration, the chip's logo, a title screen and two arc gauges.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libnovixemu)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libnovixemu-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME novixemu-window)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME veltra-gauges)
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION misc)
# The one package of earlier releases, novixemu, held the files both now hold.
foreach(component RUNTIME DEV)
    set(CPACK_DEBIAN_${component}_PACKAGE_BREAKS novixemu)
    set(CPACK_DEBIAN_${component}_PACKAGE_REPLACES novixemu)
endforeach()
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "cmake, pkg-config")
# The library, in the system's library folder, lets dpkg's trigger run ldconfig.
file(WRITE ${novixemu_install_staging}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${novixemu_install_staging}/triggers)
if(TARGET novixemu_window)
    # Headless runs need no SDL2; a window does.
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS novixemu-window)
    set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS novixemu-window)
endif()
include(CPack)
cpack_add_component(runtime DISPLAY_NAME "libnovixemu"
    DESCRIPTION "The emulator library a program loads")
cpack_add_component(dev DISPLAY_NAME "libnovixemu-dev" DEPENDS runtime
    DESCRIPTION "Headers, pkg-config and CMake files, the novixemu tool, documents and examples")
cpack_add_component(window DISPLAY_NAME "window module" DEPENDS runtime
    DESCRIPTION "The SDL2 window front end of the emulator, loaded when a window is asked for")
cpack_add_component(demo DISPLAY_NAME "gauges demo" DEPENDS runtime
    DESCRIPTION "The gauges demo program running on the emulator")
