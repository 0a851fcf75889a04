# The one way to register a test (included when ZARN_BUILD_TESTS is on):
#
#   zarn_add_test(GTEST TARGET [TIMEOUT SECONDS])
#       A GoogleTest program: each of its cases becomes a test of its own, named Suite.Case
#       (Suite/Case.Param/N for parameterized ones), so that ctest runs them in parallel and a
#       failure names its case. The cases are listed after the program is built (in the Windows
#       edition when ctest starts, so that the build never starts Wine).
#
#   zarn_add_test(NAME NAME COMMAND PROGRAM [ARGS...] [ENVIRONMENT VAR=VALUE...]
#                 [TIMEOUT SECONDS] [SKIP_RETURN_CODE CODE] [WORKING_DIRECTORY DIR])
#       Any other test: a Qt Test program, a script, a GoogleTest program run with arguments
#       of its own. A target's name as PROGRAM runs its executable (under Wine in the Windows
#       edition). SKIP_RETURN_CODE is the exit status that reports the test as skipped.
#
# Tests under tests/ run with the HOME, XDG folders and TMPDIR that tests/CMakeLists.txt gives
# them.
include(GoogleTest)

function(zarn_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "GTEST;NAME;TIMEOUT;SKIP_RETURN_CODE;WORKING_DIRECTORY"
                        "COMMAND;ENVIRONMENT")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zarn_add_test: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()

  if(arg_GTEST)
    if(arg_NAME OR arg_COMMAND OR arg_ENVIRONMENT OR arg_SKIP_RETURN_CODE OR arg_WORKING_DIRECTORY)
      message(FATAL_ERROR "zarn_add_test(GTEST ${arg_GTEST}): only TIMEOUT goes with GTEST; "
                          "a GoogleTest program that needs more is a NAME ... COMMAND test")
    endif()
    set(properties "")
    if(arg_TIMEOUT)
      set(properties PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
    gtest_discover_tests(${arg_GTEST} DISCOVERY_TIMEOUT 60 ${properties})
    return()
  endif()

  if(NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "zarn_add_test: give GTEST TARGET, or NAME and COMMAND")
  endif()
  if(arg_WORKING_DIRECTORY)
    add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  else()
    add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  endif()
  if(arg_ENVIRONMENT)
    set_property(TEST ${arg_NAME} PROPERTY ENVIRONMENT ${arg_ENVIRONMENT})
  endif()
  foreach(property TIMEOUT SKIP_RETURN_CODE)
    if(arg_${property})
      set_property(TEST ${arg_NAME} PROPERTY ${property} ${arg_${property}})
    endif()
  endforeach()
endfunction()
