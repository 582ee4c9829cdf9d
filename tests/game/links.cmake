# The options program test runs the real program on the demo data through the engine tests' runner.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/engine/ProgramRun.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/engine")
add_dependencies(${exe} quenmire demo_data shader_package)
# The volume test plays a sound made by qm-ogg on the audio tests' memory output.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/audio/AudioFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/audio")
target_link_libraries(${exe} PRIVATE qm_dsound PkgConfig::VORBISFILE)
add_dependencies(${exe} qm-ogg)
# The waypoint and trigger tests build scenes on the scene tests' fixture and run qm-mkdata.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene/SceneFixture.cpp"
               "${PROJECT_SOURCE_DIR}/tests/scene/SceneDataFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene")
target_link_libraries(${exe} PRIVATE qm_camera qm_pathfind)
add_dependencies(${exe} qm-mkdata)
# The world and trigger script tests start a script host as the script tests do.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/script/ScriptFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/script")
# The save-state mutator of the fuzz harnesses is tested here.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/fuzz/support/SaveStateMutator.cpp")
