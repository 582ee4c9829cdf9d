# Texture tests make their images with the image maker's sources and a recording device;
# the package tests run the built packer.
file(GLOB image_maker_srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/image/*.cpp")
list(FILTER image_maker_srcs EXCLUDE REGEX "/main\\.cpp$")
target_sources(${exe} PRIVATE ${image_maker_srcs})
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tools/image")
target_link_libraries(${exe} PRIVATE qm_gfx)
add_dependencies(${exe} qm-pack qm-image)
target_link_libraries(${exe} PRIVATE PNG::PNG JPEG::JPEG)
# The splash test runs the real program on the demo data through the engine tests' runner.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/engine/ProgramRun.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/engine")
add_dependencies(${exe} quenmire demo_data qm_splash_image)
# The shader package tests build their packages with the package builder, and the full
# package beside the program is read as it is.
add_dependencies(${exe} qm-shaderpack shader_package)
# The render core draws its overlay through the user interface's implementation.
target_link_libraries(${exe} PRIVATE qm_ui)
