# Controllers move models: the model tests' fixture of models over in-memory resources.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene/SceneDataFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene" "${PROJECT_SOURCE_DIR}/tests/model")
