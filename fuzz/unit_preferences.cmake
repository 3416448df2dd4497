korr_fuzzer(unit_preferences DEPS core_units)
