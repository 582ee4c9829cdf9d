# The engine's input library is qm_input (src/input); this folder tests the platform layer.
target_link_libraries(${exe} PRIVATE qm_dinput)
