# The sample documents of the "Samples" folder are drawn at build time by our
# own generator (src/tools/make_samples) straight into the program folder.
if(TARGET make_samples)
  set(_samples_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Samples)
  set(_samples_stamp ${CMAKE_CURRENT_BINARY_DIR}/sample_documents.stamp)
  add_custom_command(OUTPUT ${_samples_stamp}
    COMMAND make_samples ${_samples_dir}
    COMMAND ${CMAKE_COMMAND} -E touch ${_samples_stamp}
    DEPENDS make_samples
    COMMENT "Drawing the sample documents")
  add_custom_target(sample_documents DEPENDS ${_samples_stamp})
  add_dependencies(program_files sample_documents)
endif()
