# cmake -DCLI=... -DTABLE=... -DEXPECTED=... -DACTUAL=... -P CompareCliCsv.cmake
execute_process(COMMAND ${CLI} csv ${TABLE} -o ${ACTUAL} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dovadude-cli csv failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${ACTUAL} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${ACTUAL} differs from ${EXPECTED}")
endif()
