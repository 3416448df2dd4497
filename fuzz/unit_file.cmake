korr_fuzzer(unit_file DEPS core_units)
