korr_fuzzer(zr80m_header DEPS analysis_logger ecu_model)
