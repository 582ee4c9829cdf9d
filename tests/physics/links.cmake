target_link_libraries(${exe} PRIVATE qm_physx)
# The data tool test runs the built data tool and packer.
add_dependencies(${exe} qm-mkdata qm-pack)
# Scene models with physics models: a model's teleport moves its bodies.
target_link_libraries(${exe} PRIVATE qm_model qm_physics)
# The scene keeps the walk grid's obstacles from its physics scene.
target_link_libraries(${exe} PRIVATE qm_scene)
