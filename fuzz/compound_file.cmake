korr_fuzzer(compound_file DEPS core_foundation)
