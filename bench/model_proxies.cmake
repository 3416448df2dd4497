korr_benchmark(model_proxies DEPS core_models)
