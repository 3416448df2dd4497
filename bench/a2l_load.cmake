korr_benchmark(a2l_load DEPS ecu_a2l ecu_a2l_testsupport)
