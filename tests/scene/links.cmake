# The data tool test runs the built scene data tool and packer.
add_dependencies(${exe} qm-mkdata qm-pack)
# The scene's sounds play on the audio tests' memory sound system.
target_sources(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/audio/AudioFixture.cpp")
target_include_directories(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/audio")
target_link_libraries(${exe} PRIVATE qm_dsound PkgConfig::VORBISFILE)
add_dependencies(${exe} qm-ogg)
# The scene tests build scene parts from the seams of the subsystems above the scene.
target_link_libraries(${exe} PRIVATE qm_camera qm_pathfind qm_game)
