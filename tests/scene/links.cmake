# The data tool test runs the built scene data tool and packer.
add_dependencies(${exe} qm-mkdata qm-pack)
# The scene's sounds play on the audio tests' memory sound system.
target_sources(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/audio/AudioFixture.cpp")
target_include_directories(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/audio")
target_link_libraries(${exe} PRIVATE qm_dsound PkgConfig::VORBISFILE)
add_dependencies(${exe} qm-ogg)
# The scene tests build scene parts from the seams of the subsystems above the scene.
target_link_libraries(${exe} PRIVATE qm_camera qm_pathfind qm_game)
# The light's pass test draws through the render tests' material fixture on OpenGL.
file(GLOB scene_image_maker_srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/image/*.cpp")
list(FILTER scene_image_maker_srcs EXCLUDE REGEX "/main\\.cpp$")
target_sources(${exe} PRIVATE ${scene_image_maker_srcs} "${CMAKE_CURRENT_SOURCE_DIR}/render/MaterialFixture.cpp"
               "${CMAKE_CURRENT_SOURCE_DIR}/render/TextureFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tools/image" "${CMAKE_CURRENT_SOURCE_DIR}/render")
target_link_libraries(${exe} PRIVATE qm_gfx PNG::PNG JPEG::JPEG)
add_dependencies(${exe} qm-shaderpack shader_package)
# The light's script class runs in a script host started as the script tests start theirs.
target_sources(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/script/ScriptFixture.cpp")
target_include_directories(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/script")
# The particle context's walk counts the allocations it makes.
target_sources(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/pathfind/AllocationCounter.cpp")
target_include_directories(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/pathfind")
