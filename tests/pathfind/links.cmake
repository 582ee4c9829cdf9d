# Grid resources load from packages written as the resource tests write them.
target_sources(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/resources/PackageFixture.cpp")
target_include_directories(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/resources")
target_link_libraries(${exe} PRIVATE qm_pathgrid)
# The grid tool's test runs the built data tool and packer.
add_dependencies(${exe} qm-mkdata qm-pack)
