korr_benchmark(find_search DEPS app_calibration_tools app_calmodel ecu_calibration ecu_model
    core_runtime_threads)
