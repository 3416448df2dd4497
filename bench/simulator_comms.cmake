korr_benchmark(simulator_comms DEPS app_simulator ecu_comms ecu_model ecu_model_testsupport
    core_runtime_threads korr_wx_base)
