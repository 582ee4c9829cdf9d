# The action-point tests place models over the model tests' resources and fixtures.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene/SceneDataFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene" "${PROJECT_SOURCE_DIR}/tests/model")
# The OpenGL read-back draws on the platform graphics tests' device fixture.
file(GLOB camera_shaderasm_srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/shaderasm/*.cpp")
list(FILTER camera_shaderasm_srcs EXCLUDE REGEX "/main\\.cpp$")
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/platform/gfx/GlFixture.cpp" ${camera_shaderasm_srcs})
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/platform/gfx" "${PROJECT_SOURCE_DIR}/tools/shaderasm")
target_link_libraries(${exe} PRIVATE qm_gfx)
