korr_benchmark(sample_cache DEPS analysis_logs)
