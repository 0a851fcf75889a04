# The Windows edition's build pieces (see the top-level CMakeLists.txt): Win32 settings,
# GoogleTest from Debian's sources, the program's icon and the version resource of every .exe.

# The Win32 API as the programs use it: the W functions are called by name, with UTF-16 paths.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# ctest keeps one Wine session for all the tests it runs (see cmake/wine-run).
file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
  "set(CTEST_CUSTOM_PRE_TEST \"${CMAKE_SOURCE_DIR}/cmake/wine-run --session-start ${CMAKE_BINARY_DIR}\")\n"
  "set(CTEST_CUSTOM_POST_TEST \"${CMAKE_SOURCE_DIR}/cmake/wine-run --session-end ${CMAKE_BINARY_DIR}\")\n")

# GoogleTest is not packaged for MinGW: it is built from Debian's sources (libgtest-dev puts
# them in /usr/src/googletest), and find_package(GTest) in tests/ finds this build. Tests are
# listed when ctest runs (PRE_TEST), so that the build never starts Wine to list them.
function(zarn_windows_googletest)
  include(FetchContent)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(FETCHCONTENT_SOURCE_DIR_GTEST /usr/src/googletest CACHE PATH
      "GoogleTest's sources (Debian's libgtest-dev)")
  FetchContent_Declare(GTest SOURCE_DIR /usr/src/googletest OVERRIDE_FIND_PACKAGE)
  # GoogleTest's own code is not ours to keep warning-free.
  set(saved_options ${COMPILE_OPTIONS})
  set_property(DIRECTORY PROPERTY COMPILE_OPTIONS "")
  FetchContent_MakeAvailable(GTest)
  set_property(DIRECTORY PROPERTY COMPILE_OPTIONS ${saved_options})
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST PARENT_SCOPE)
endfunction()

# The program's icon as Windows wants it: one .ico holding the Linux artwork rendered at every
# size of ZARN_ICON_SIZES (32-bit BMP entries, the 256-pixel one as PNG), made at build time
# from release/ID.svg. ZARN_WINDOWS_ICON names the file; the programs of
# ZARN_WINDOWS_ICON_PROGRAMS carry it as ICON resource 1 (see zarn_add_version_resources), which
# Explorer, the Start-menu entry and the window's class (LoadIcon(instance, MAKEINTRESOURCE(1)))
# show. Target zarn_windows_icon builds it.
find_program(ZARN_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ZARN_IMAGEMAGICK_CONVERT NAMES magick convert REQUIRED)
set(ZARN_WINDOWS_ICON ${CMAKE_BINARY_DIR}/icon/ZarnResTextEdit.ico)
set(ZARN_WINDOWS_ICON_PROGRAMS ZarnResTextEdit restext)
block()
  set(svg ${CMAKE_SOURCE_DIR}/release/${ZARN_APP_ID}.svg)
  set(render "")
  set(pngs "")
  foreach(size IN LISTS ZARN_ICON_SIZES)
    set(png ${CMAKE_BINARY_DIR}/icon/${size}.png)
    list(APPEND render COMMAND ${ZARN_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg})
    list(APPEND pngs ${png})
  endforeach()
  # -strip: no time stamps in the PNG entry, so that the same artwork gives the same bytes.
  add_custom_command(
    OUTPUT ${ZARN_WINDOWS_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icon
    ${render}
    COMMAND ${ZARN_IMAGEMAGICK_CONVERT} ${pngs} -strip ${ZARN_WINDOWS_ICON}
    DEPENDS ${svg}
    COMMENT "Making the program's icon ZarnResTextEdit.ico"
    VERBATIM)
endblock()
add_custom_target(zarn_windows_icon DEPENDS ${ZARN_WINDOWS_ICON})

# Every .exe carries a version resource (FILEVERSION and PRODUCTVERSION from the project
# version, strings in U.S. English, code page 1252), which restext --version reads back.
function(zarn_add_version_resources)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(executables "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        list(APPEND executables ${target})
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()

  string(REPLACE "." "," ZARN_VERSION_COMMAS ${PROJECT_VERSION})
  set(ZARN_VERSION ${PROJECT_VERSION})
  foreach(target IN LISTS executables)
    get_target_property(ZARN_FILE_DESCRIPTION ${target} ZARN_FILE_DESCRIPTION)
    if(NOT ZARN_FILE_DESCRIPTION)
      set(ZARN_FILE_DESCRIPTION "Zarn RES Text Editor: ${target}")
    endif()
    set(ZARN_EXE_NAME ${target})
    set(ZARN_ICON_RESOURCE "")
    set(rc ${CMAKE_BINARY_DIR}/version-resources/${target}.rc)
    if(target IN_LIST ZARN_WINDOWS_ICON_PROGRAMS)
      set(ZARN_ICON_RESOURCE "1 ICON \"${ZARN_WINDOWS_ICON}\"")
      add_dependencies(${target} zarn_windows_icon)
      set_source_files_properties(${rc} TARGET_DIRECTORY ${target}
                                  PROPERTIES OBJECT_DEPENDS ${ZARN_WINDOWS_ICON})
    endif()
    configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
  endforeach()
endfunction()
