korr_fuzzer(tooltip_text DEPS gui_widgets)
