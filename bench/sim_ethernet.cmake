korr_benchmark(sim_ethernet DEPS app_simulator ecu_comms ecu_model core_runtime_threads platform_udp Boost::headers korr_wx_base
    app_simulator_testsupport)
