korr_fuzzer(ecu_descriptions DEPS ecu_model)
