korr_fuzzer(number_text DEPS gui_widgets korr_wx_gui)
