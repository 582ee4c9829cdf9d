# The options program test runs the real program on the demo data through the engine tests' runner.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/engine/ProgramRun.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/engine")
add_dependencies(${exe} quenmire demo_data shader_package)
# The volume test plays a sound made by qm-ogg on the audio tests' memory output.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/audio/AudioFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/audio")
target_link_libraries(${exe} PRIVATE qm_dsound PkgConfig::VORBISFILE)
add_dependencies(${exe} qm-ogg)
