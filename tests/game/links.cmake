# The options program test runs the real program on the demo data through the engine tests' runner.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/engine/ProgramRun.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/engine")
add_dependencies(${exe} quenmire demo_data shader_package)
