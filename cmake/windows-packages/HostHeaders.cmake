# Header-only libraries from the build machine's Debian packages, offered to the Windows build
# through a folder that holds only their own headers: putting /usr/include itself on the path
# would let the host's C library headers shadow mingw-w64's.
function(dovadude_host_headers target subdir)
    if(TARGET ${target})
        return()
    endif()
    set(dir ${CMAKE_BINARY_DIR}/host-headers)
    if(NOT EXISTS ${dir}/${subdir})
        file(MAKE_DIRECTORY ${dir})
        file(CREATE_LINK /usr/include/${subdir} ${dir}/${subdir} SYMBOLIC)
    endif()
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${dir})
endfunction()
