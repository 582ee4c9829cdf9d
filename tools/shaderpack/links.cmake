# The package builder assembles its templates with the shader assembler's sources.
file(GLOB shaderasm_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/shaderasm/*.cpp")
list(FILTER shaderasm_srcs EXCLUDE REGEX "/main\\.cpp$")
target_sources(${tool} PRIVATE ${shaderasm_srcs})
target_include_directories(${tool} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/shaderasm")

# The shader package beside the program, made from the templates as the demo data is.
file(GLOB shader_templates CONFIGURE_DEPENDS "${dir}/templates/*.asm")
set(shader_package "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/shaders.0035")
add_custom_command(OUTPUT "${shader_package}"
  COMMAND ${tool} "${dir}/templates" "${shader_package}"
  DEPENDS ${tool} ${shader_templates} VERBATIM)
add_custom_target(shader_package ALL DEPENDS "${shader_package}")
