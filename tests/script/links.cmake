# The tools test runs the built variable compiler and packer.
add_dependencies(${exe} qm-varc qm-pack)
