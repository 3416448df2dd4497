korr_fuzzer(name_patterns DEPS ecu_model)
