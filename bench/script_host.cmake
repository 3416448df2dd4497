korr_benchmark(script_host DEPS app_scripting korr_v8)
