korr_benchmark(frame_commands DEPS app_frame app_session app_mediator app_settings app_docking
    app_views ecu_install ecu_transactions ecu_model core_models_model gui_widgets gui_graphics
    korr_wx_gui)
