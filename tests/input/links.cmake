# The manager runs on the scripted backend of the platform input layer.
target_link_libraries(${exe} PRIVATE qm_dinput)
