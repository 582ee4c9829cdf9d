# Sound data is made by qm-ogg; the reference decode uses vorbisfile; the program test
# runs the real program on the demo data and its shader package.
add_dependencies(${exe} qm-ogg quenmire demo_data shader_package)
target_sources(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/engine/ProgramRun.cpp")
target_link_libraries(${exe} PRIVATE qm_dsound PkgConfig::VORBISFILE)
# The script API tests start a script host from packaged sources, as the script tests do.
target_sources(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/script/ScriptFixture.cpp")
target_include_directories(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/script")
# Movie textures: test movies by qm-movie, textures on the recording device.
add_dependencies(${exe} qm-movie qm-image)
target_link_libraries(${exe} PRIVATE qm_gfx qm_movie)
