korr_benchmark(async_script DEPS app_scripting korr_v8 korr_wx_gui)
