# libFuzzer targets for the parsers of outside input, built in the clang sanitizer build
# (-DSSTV_FUZZ=ON, as `make asan` configures it) against the same library, which is then compiled
# once with coverage for the fuzzer (fuzzer-no-link) and serves the unit tests as well.
#
# The convention, so that a new target needs no edit here:
#   tools/fuzz/NAME_fuzzer.cpp   defines LLVMFuzzerTestOneInput; it becomes the target fuzz_NAME
#   tools/fuzz/NAME/             its kept cases, one file each: a seed corpus and every input
#                                that once crashed it (name those crash-WHAT), never removed
# ctest then runs fuzz_replay_NAME (every kept case once) and fuzz_run_NAME (fuzzing for
# SSTV_FUZZ_SECONDS; new inputs go to the build tree, a crash is written there as crash-*: copy
# it into tools/fuzz/NAME/ when it is fixed). By hand, for longer:
#   build-clang/fuzz_NAME -max_total_time=600 build-clang/fuzz/NAME tools/fuzz/NAME
option(SSTV_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
set(SSTV_FUZZ_SECONDS 5 CACHE STRING "How long ctest fuzzes each target")
if(SSTV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SSTV_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  enable_testing()
  # Coverage for the fuzzer on the library only (see CMakeLists.txt): the test sources need none.
  set(SSTV_CORE_COVERAGE -fsanitize=fuzzer-no-link)
  file(GLOB SSTV_FUZZERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/fuzz/*_fuzzer.cpp)
  foreach(source ${SSTV_FUZZERS})
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "_fuzzer$" "" name ${name})
    add_executable(fuzz_${name} ${source})
    target_compile_options(fuzz_${name} PRIVATE ${SSTV_WARNINGS} -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE sstv_core)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set(cases ${CMAKE_SOURCE_DIR}/tools/fuzz/${name})
    set(work ${CMAKE_BINARY_DIR}/fuzz/${name})
    file(MAKE_DIRECTORY ${work})
    if(IS_DIRECTORY ${cases})
      add_test(NAME fuzz_replay_${name} COMMAND fuzz_${name} -runs=0 ${cases})
    else()
      set(cases "")
    endif()
    add_test(NAME fuzz_run_${name}
             COMMAND fuzz_${name} -max_total_time=${SSTV_FUZZ_SECONDS} -print_final_stats=1
                     -artifact_prefix=${work}/ ${work} ${cases})
  endforeach()
endif()
