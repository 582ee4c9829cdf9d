target_link_libraries(${exe} PRIVATE qm_physx)
