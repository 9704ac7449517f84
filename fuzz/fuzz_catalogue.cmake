zrv_add_fuzzer(fuzz_catalogue SOURCES fuzz_catalogue.cpp LIBS zrv_device)
