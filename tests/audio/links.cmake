# Sound data is made by qm-ogg; the reference decode uses vorbisfile; the program test
# runs the real program on the demo data.
add_dependencies(${exe} qm-ogg quenmire demo_data)
target_sources(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/engine/ProgramRun.cpp")
target_link_libraries(${exe} PRIVATE qm_dsound PkgConfig::VORBISFILE)
