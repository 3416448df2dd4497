korr_fuzzer(ecu_var_text DEPS ecu_model)
