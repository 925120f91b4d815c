# The warnings every target of the project is built with, set per target by trasfo_warnings().
# Warnings stop the build only with TRASFO_WERROR (./test.sh and the presets turn it on), so a
# newer compiler with a new warning does not stop a user's build.
option(TRASFO_WERROR "Treat warnings as errors" OFF)

set(trasfo_warning_options -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wmissing-declarations)
# g++ 12 at -O3 reports overlapping copies inside std::string that cannot happen (its bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND trasfo_warning_options -Wno-restrict)
endif()
if(TRASFO_WERROR)
    list(APPEND trasfo_warning_options -Werror)
endif()

function(trasfo_warnings)
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE ${trasfo_warning_options})
    endforeach()
endfunction()
