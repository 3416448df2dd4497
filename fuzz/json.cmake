korr_fuzzer(json DEPS core_foundation_json)
