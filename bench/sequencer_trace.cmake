korr_benchmark(sequencer_trace DEPS app_sequencer_windows app_sequencer app_views app_scripting
    gui_widgets korr_wx_gui)
