add_dependencies(${exe} quenmire demo_data shader_package) # the tests run the real program on the demo data
