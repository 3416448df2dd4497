korr_fuzzer(update_feed DEPS gui_windows)
