# The XML engines beside pugixml and libxml2 (baselines of this benchmark only).
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
korr_benchmark(xml DEPS core_foundation_xml core_foundation_streams PkgConfig::PUGIXML PkgConfig::LIBXML2)
