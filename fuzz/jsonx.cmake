korr_fuzzer(jsonx DEPS core_foundation_json)
