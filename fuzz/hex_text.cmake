korr_fuzzer(hex_text DEPS core_foundation_base)
