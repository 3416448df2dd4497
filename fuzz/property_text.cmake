korr_fuzzer(property_text DEPS core_models)
