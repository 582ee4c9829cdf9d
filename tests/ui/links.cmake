# Overlay tests run scripts on the script fixture, draw on the recording backend and make
# their images with the image maker's sources.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/script/ScriptFixture.cpp")
file(GLOB ui_image_maker_srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/image/*.cpp")
list(FILTER ui_image_maker_srcs EXCLUDE REGEX "/main\\.cpp$")
target_sources(${exe} PRIVATE ${ui_image_maker_srcs})
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tools/image" "${PROJECT_SOURCE_DIR}/tests/script")
target_link_libraries(${exe} PRIVATE qm_gfx PNG::PNG JPEG::JPEG)
# The menu test runs the real program on the demo data through the engine tests' runner.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/engine/ProgramRun.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/engine")
add_dependencies(${exe} quenmire demo_data)
