korr_benchmark(signals DEPS core_models)
