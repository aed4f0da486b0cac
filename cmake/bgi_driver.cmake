# The IBM 8514 graphics driver file, written into the build directory. The program reads it from
# its current directory.
add_executable(bgidriver ${CMAKE_SOURCE_DIR}/tools/bgidriver.cpp)
target_include_directories(bgidriver PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(bgidriver PRIVATE ${SSTV_WARNINGS})

set(SSTV_IBM8514_DRIVER_FILE ${CMAKE_BINARY_DIR}/IBM8514.BGI)
add_custom_command(
  OUTPUT ${SSTV_IBM8514_DRIVER_FILE}
  COMMAND bgidriver ${SSTV_IBM8514_DRIVER_FILE} IBM8514
  DEPENDS bgidriver
  COMMENT "Writing the IBM 8514 driver file"
  VERBATIM)
add_custom_target(ibm8514_driver ALL DEPENDS ${SSTV_IBM8514_DRIVER_FILE})
# Whatever links the library gets the file beside it; the library target exists only later.
cmake_language(DEFER CALL add_dependencies sstv_core ibm8514_driver)
