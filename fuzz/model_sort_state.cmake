korr_fuzzer(model_sort_state DEPS core_models)
