korr_benchmark(formula_a2l DEPS ecu_formula ecu_model)
