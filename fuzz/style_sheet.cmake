korr_fuzzer(style_sheet DEPS gui_graphics)
