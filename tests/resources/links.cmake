# The packer's own test runs the built tool.
add_dependencies(${exe} qm-pack)
