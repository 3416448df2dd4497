korr_fuzzer(splitter_state DEPS gui_widgets)
