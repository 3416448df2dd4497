korr_fuzzer(formula_a2l DEPS ecu_formula ecu_model)
