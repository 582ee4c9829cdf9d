# The shader package tests build their packages with the package builder, and the full
# package beside the program is read as it is.
add_dependencies(${exe} qm-shaderpack shader_package)
