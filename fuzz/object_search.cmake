korr_fuzzer(object_search DEPS app_editors korr_wx_gui)
