# The trace log's lines per second from eight threads, beside spdlog's
# basic_file_sink_mt (the baseline of this benchmark only).
korr_benchmark(trace_log DEPS core_foundation_base spdlog::spdlog)
