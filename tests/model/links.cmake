# The data tool test runs the built model tool and packer over the scene tests' package
# fixture.
add_dependencies(${exe} qm-mkdata qm-pack)
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene/SceneDataFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene")
