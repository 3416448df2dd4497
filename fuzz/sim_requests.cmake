korr_fuzzer(sim_requests DEPS app_simulator ecu_comms ecu_model core_runtime_threads
    app_simulator_testsupport)
