korr_benchmark(file_hash DEPS core_runtime)
