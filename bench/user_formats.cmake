korr_benchmark(user_formats DEPS analysis_logs)
