korr_fuzzer(date_parse DEPS core_runtime_time)
