# The adapter's font tables, generated at build time from console-data's PSF fonts.
set(SSTV_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Directory of the console-data PSF fonts")
set(SSTV_FONT_8X16 ${SSTV_CONSOLE_FONTS}/default8x16.psf.gz)
set(SSTV_FONT_8X8 ${SSTV_CONSOLE_FONTS}/cp865-8x8.psf.gz)
set(SSTV_FONT_8X8_FALLBACK ${SSTV_CONSOLE_FONTS}/cp850-8x8.psf.gz)
foreach(font ${SSTV_FONT_8X16} ${SSTV_FONT_8X8} ${SSTV_FONT_8X8_FALLBACK})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Console font ${font} not found; install the console-data package")
  endif()
endforeach()

add_executable(fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen.cpp)
target_include_directories(fontgen PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(fontgen PRIVATE ${SSTV_WARNINGS})
target_link_libraries(fontgen PRIVATE ZLIB::ZLIB)

set(SSTV_FONT_TABLES ${CMAKE_BINARY_DIR}/generated/font_tables.cpp)
add_custom_command(
  OUTPUT ${SSTV_FONT_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND fontgen ${SSTV_FONT_TABLES} ${SSTV_FONT_8X16} ${SSTV_FONT_8X8} ${SSTV_FONT_8X8_FALLBACK}
  DEPENDS fontgen ${SSTV_FONT_8X16} ${SSTV_FONT_8X8} ${SSTV_FONT_8X8_FALLBACK}
  COMMENT "Generating the font tables"
  VERBATIM)
list(APPEND SSTV_GENERATED_SOURCES ${SSTV_FONT_TABLES})
