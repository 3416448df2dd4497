korr_fuzzer(variant_text DEPS core_foundation)
