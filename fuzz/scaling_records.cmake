korr_fuzzer(scaling_records DEPS ecu_model)
