# The shader assembler is a tool, not part of the engine: its sources (all but its main)
# are compiled into the tests that assemble shaders.
file(GLOB shaderasm_srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/shaderasm/*.cpp")
list(FILTER shaderasm_srcs EXCLUDE REGEX "/main\\.cpp$")
target_sources(${exe} PRIVATE ${shaderasm_srcs})
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tools/shaderasm")
target_link_libraries(${exe} PRIVATE qm_gfx)
target_link_libraries(${exe} PRIVATE PNG::PNG)
# The present tests read the window and its swap interval.
target_link_libraries(${exe} PRIVATE PkgConfig::SDL2)
