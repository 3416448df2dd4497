korr_fuzzer(xml_doc DEPS core_foundation)
