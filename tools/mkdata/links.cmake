# The font maker's built-in font shares its shapes with the image maker's atlas.
target_sources(${tool} PRIVATE "${PROJECT_SOURCE_DIR}/tools/image/Font8x8.cpp")
target_include_directories(${tool} PRIVATE "${PROJECT_SOURCE_DIR}/tools/image")
