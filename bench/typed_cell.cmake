korr_benchmark(typed_cell DEPS app_grids app_calmodel_testsupport app_simulator_testsupport
    core_runtime_threads korr_wx_gui)
# The simulator host's helpers wait with the tests' event pump.
target_sources(bench_typed_cell PRIVATE ${PROJECT_SOURCE_DIR}/testing/TestSupport.cpp)
