add_dependencies(${exe} quenmire demo_data) # the tests run the real program on the demo data
