korr_benchmark(format DEPS core_foundation)
