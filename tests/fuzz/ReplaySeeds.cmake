# Replays the seed inputs of one fuzz target and checks that the seeds folder is left as it was.
#   cmake -DPROGRAM=fuzz_x -DSEEDS=tests/fuzz/seeds/fuzz_x -P ReplaySeeds.cmake
# The program is given the seed files one by one, never the folder: a libFuzzer program takes a folder
# as a corpus, fuzzes it without end and writes new inputs into it.
function(list_seeds out)
  file(GLOB_RECURSE _files LIST_DIRECTORIES false "${SEEDS}/*")
  list(SORT _files)
  set(_listing "")
  foreach(_file ${_files})
    file(SHA256 "${_file}" _hash)
    list(APPEND _listing "${_file} ${_hash}")
  endforeach()
  set(${out} "${_listing}" PARENT_SCOPE)
  set(${out}_FILES "${_files}" PARENT_SCOPE)
endfunction()

list_seeds(before)
if(NOT before_FILES)
  message(FATAL_ERROR "no seed inputs in ${SEEDS}")
endif()
execute_process(COMMAND "${PROGRAM}" ${before_FILES} RESULT_VARIABLE result)
list_seeds(after)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed on a seed input: ${result}")
endif()
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the seeds folder ${SEEDS} changed during the replay")
endif()
