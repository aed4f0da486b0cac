# The sample recording for the README's examples: the test card in the 24-second colour mode.
set(SSTV_SAMPLE_RECORDING ${CMAKE_BINARY_DIR}/sample.wav)
add_custom_command(
  OUTPUT ${SSTV_SAMPLE_RECORDING}
  COMMAND $<TARGET_FILE:sstv> encode ${CMAKE_SOURCE_DIR}/examples/testcard.png
          ${SSTV_SAMPLE_RECORDING} --mode C
  DEPENDS sstv ${CMAKE_SOURCE_DIR}/examples/testcard.png
  COMMENT "Encoding the sample recording"
  VERBATIM)
add_custom_target(sstv_sample ALL DEPENDS ${SSTV_SAMPLE_RECORDING})
