zrv_add_fuzzer(fuzz_scanreply SOURCES fuzz_scanreply.cpp LIBS zrv_autodetect)
