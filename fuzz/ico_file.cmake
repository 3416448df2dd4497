korr_fuzzer(ico_file DEPS gui_graphics korr_wx_gui)
