# libFuzzer targets for the parsers of outside input; outside the normal build and test run.
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DSSTV_FUZZ=ON
#   cmake --build build-fuzz --target fuzz_config_record && build-fuzz/fuzz_config_record -runs=1000000
option(SSTV_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(SSTV_FUZZ)
  set(SSTV_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  add_executable(fuzz_config_record ${CMAKE_SOURCE_DIR}/tools/fuzz/config_record_fuzzer.cpp
                                    ${CMAKE_SOURCE_DIR}/src/config/config_record.cpp)
  target_include_directories(fuzz_config_record PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(fuzz_config_record PRIVATE ${SSTV_WARNINGS} ${SSTV_FUZZ_FLAGS})
  target_link_options(fuzz_config_record PRIVATE ${SSTV_FUZZ_FLAGS})
  set_target_properties(fuzz_config_record PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
endif()
