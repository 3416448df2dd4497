korr_fuzzer(name_list_data DEPS gui_widgets korr_wx_gui)
