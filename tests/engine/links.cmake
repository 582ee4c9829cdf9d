add_dependencies(${exe} quenmire quenmire_probe demo_data shader_package) # the tests run the real program on the demo data

# The program with a test-only script class, for the lifetime test of script handles.
add_executable(quenmire_probe "${dir}/probe/LifetimeProbe.cpp")
target_link_libraries(quenmire_probe PRIVATE ${all_libs})
add_dependencies(${exe} qm-mkdata) # the scene program test makes its scenes with the data tool
add_dependencies(${exe} qm-savedump) # the save program test checks its saves with it
# The model command test places models over the model tests' fixtures.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene/SceneDataFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene" "${PROJECT_SOURCE_DIR}/tests/model")
# The in-process engine test cuts a save short with the fuzz harnesses' save-state mutator.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/fuzz/support/SaveStateMutator.cpp")
