korr_benchmark(ecu_model DEPS ecu_model)
