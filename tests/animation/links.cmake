# Animation resources are loaded from packages made by the scene tests' package fixture.
target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene/SceneDataFixture.cpp")
target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/scene")
