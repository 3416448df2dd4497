# The channel list following 1,000 simulated channels at 24 ticks a second
# (update and repaint of the visible rows) beside a plain paint of the same
# texts and bars.
korr_benchmark(channel_list DEPS app_item_lists app_calmodel ecu_model core_foundation_base korr_wx_gui)
