korr_benchmark(audit_paint DEPS app_audit gui_graphics korr_wx_gui korr_agg)
