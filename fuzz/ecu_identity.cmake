korr_fuzzer(ecu_identity DEPS ecu_model)
