# The data tool test runs the built scene data tool and packer.
add_dependencies(${exe} qm-mkdata qm-pack)
