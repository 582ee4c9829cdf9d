# Animation resources are loaded from packages made by the scene tests' package fixture.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene/SceneDataFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene")
# The data tool test runs the animation tool and the packer.
add_dependencies(${exe} qm-mkdata qm-pack)
# The script class test starts a script host from packaged sources, as the script tests do.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/script/ScriptFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/script")
# The model animator is tested on model objects over the model tests' fixture.
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/model")
