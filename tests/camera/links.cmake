# The action-point tests place models over the model tests' resources and fixtures.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene/SceneDataFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene" "${PROJECT_SOURCE_DIR}/tests/model")
