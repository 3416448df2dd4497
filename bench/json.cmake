korr_benchmark(json DEPS core_foundation_json)
