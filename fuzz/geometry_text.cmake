korr_fuzzer(geometry_text DEPS gui_widgets)
