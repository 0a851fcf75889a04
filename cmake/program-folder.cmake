# The rest of the ready program folder beside the executables: an empty export folder, the
# palette (a palette the user put there is kept) and the sample containers, all written by
# resgen, and (on Linux) po-keep-moved, so that the README's examples run there as in the
# release folder. The Windows edition runs resgen under Wine (CMAKE_CROSSCOMPILING_EMULATOR); it
# writes the same bytes as on Linux. Targets that need the folder depend on `program_folder`.
function(zarn_stage_program_folder)
  file(MAKE_DIRECTORY ${ZARN_PROGRAM_FOLDER}/dat ${ZARN_PROGRAM_FOLDER}/samples)
  add_custom_command(
    OUTPUT ${ZARN_PROGRAM_FOLDER}/samples/gametext.res ${ZARN_PROGRAM_FOLDER}/samples/gamepic.res
    COMMAND resgen text ${ZARN_PROGRAM_FOLDER}/samples/gametext.res
    COMMAND resgen pic ${ZARN_PROGRAM_FOLDER}/samples/gamepic.res
    DEPENDS resgen
    COMMENT "Writing the sample containers"
    VERBATIM)
  set(scripts "")
  if(NOT ZARN_WINDOWS_EDITION)
    set(scripts COMMAND ${CMAKE_COMMAND} -E copy_if_different
                ${PROJECT_SOURCE_DIR}/scripts/po-keep-moved ${ZARN_PROGRAM_FOLDER}/)
  endif()
  add_custom_target(program_folder ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZARN_PROGRAM_FOLDER}/dat
    COMMAND resgen palette ${ZARN_PROGRAM_FOLDER}/palette.bin --keep
    ${scripts}
    DEPENDS ${ZARN_PROGRAM_FOLDER}/samples/gametext.res ${ZARN_PROGRAM_FOLDER}/samples/gamepic.res
    COMMENT "Staging the program folder"
    VERBATIM)
endfunction()
