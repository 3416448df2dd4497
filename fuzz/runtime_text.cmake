korr_fuzzer(runtime_text DEPS core_runtime)
