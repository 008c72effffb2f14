include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)
dovadude_host_headers(nlohmann_json::nlohmann_json nlohmann)
