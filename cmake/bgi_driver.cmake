# The graphics driver files, written into the build directory: the IBM 8514 driver, which has no
# image in the program, and the EGA/VGA driver, which detection (driver 0 in SSTV.CNF) loads
# because the program registers no image for it then. The program reads them from its current
# directory, or from the installed data directory behind it.
add_executable(bgidriver ${CMAKE_SOURCE_DIR}/tools/bgidriver.cpp)
target_include_directories(bgidriver PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(bgidriver PRIVATE ${SSTV_WARNINGS})

set(SSTV_DRIVER_FILES)
foreach(family IN ITEMS IBM8514 EGAVGA)
  set(file ${CMAKE_BINARY_DIR}/${family}.BGI)
  add_custom_command(
    OUTPUT ${file}
    COMMAND bgidriver ${file} ${family}
    DEPENDS bgidriver
    COMMENT "Writing the ${family} driver file"
    VERBATIM)
  list(APPEND SSTV_DRIVER_FILES ${file})
endforeach()
add_custom_target(driver_files ALL DEPENDS ${SSTV_DRIVER_FILES})
# Whatever links the library gets the files beside it; the library target exists only later.
cmake_language(DEFER CALL add_dependencies sstv_core driver_files)
