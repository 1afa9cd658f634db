# Run by CPack on its staging folder before it builds the Debian package:
# manual pages and the changelog go in compressed, as Debian has them, while
# `cmake --install` keeps them plain.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/usr/share/man/*.1")
foreach(page IN LISTS pages ITEMS "${CPACK_TEMPORARY_DIRECTORY}/usr/share/doc/ostrel/changelog")
    # -n: no name or time in the header, so the package is the same each time.
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip ${page} failed")
    endif()
endforeach()
