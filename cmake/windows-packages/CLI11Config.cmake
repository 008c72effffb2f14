include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)
dovadude_host_headers(CLI11::CLI11 CLI)
