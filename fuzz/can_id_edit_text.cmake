korr_fuzzer(can_id_edit_text DEPS gui_widgets core_ports)
