# Fails when a source file under SOURCE_DIR, outside its extended/ folder, names long double or
# writes a floating literal with an L suffix outside a comment. The numeric code computes in
# ExtendedReal (extended/extended_real.h); a stray long double would compile everywhere but be
# a 128-bit type on ARM64 and WebAssembly, and a 64-bit one under MSVC.
#
#   cmake -DSOURCE_DIR=<folder> [-DEXCLUDE=<path>,<path>...] -P no_bare_long_double.cmake
#
# EXCLUDE leaves out more files, given relative to SOURCE_DIR: a file by its path, a folder and
# everything under it by its path and a trailing "/".
if(NOT DEFINED SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<folder> [-DEXCLUDE=<path>,<path>...] "
                        "-P no_bare_long_double.cmake")
endif()

file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.inc")
list(FILTER sources EXCLUDE REGEX "/extended/[^/]*$")
if(DEFINED EXCLUDE)
    string(REPLACE "," ";" excluded "${EXCLUDE}")
    foreach(path ${excluded})
        if(NOT EXISTS "${SOURCE_DIR}/${path}")
            message(FATAL_ERROR "${path}, to be left out, is not under ${SOURCE_DIR}")
        endif()
    endforeach()
    set(kept "")
    foreach(source ${sources})
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        set(keep TRUE)
        foreach(path ${excluded})
            string(FIND "${name}" "${path}" at)
            if(name STREQUAL path OR (path MATCHES "/$" AND at EQUAL 0))
                set(keep FALSE)
            endif()
        endforeach()
        if(keep)
            list(APPEND kept "${source}")
        endif()
    endforeach()
    set(sources ${kept})
endif()
if(NOT sources)
    message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()

set(found "")
foreach(source ${sources})
    file(READ "${source}" text)
    # Block comments, line comments and the contents of string literals are passed over.
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" code "${text}")
    string(REGEX REPLACE "//[^\n]*" "" code "${code}")
    string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" code "${code}")
    # ExtendedConstant(literal, bits...) checks its literal against the bits: the literal is
    # compared where long double is the x87 type and not used elsewhere.
    string(REGEX REPLACE "ExtendedConstant\\([^,]*," "ExtendedConstant(" code "${code}")
    set(hits "")
    string(REGEX MATCHALL "long[ \t\n]+double" names "${code}")
    list(APPEND hits ${names})
    # 1.5L, .5L, 1e-3L, 0x1p-3L (an integer's L suffix, as in 16382L, is not matched).
    string(REGEX MATCHALL "[0-9]\\.[0-9]*[eEpP]?[-+]?[0-9]*[lL]|\\.[0-9]+[eE]?[-+]?[0-9]*[lL]|[0-9][eEpP][-+]?[0-9]+[lL]"
           literals "${code}")
    list(APPEND hits ${literals})
    if(hits)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        list(JOIN hits ", " shown)
        string(APPEND found "\n  ${name}: ${shown}")
    endif()
endforeach()

if(found)
    message(FATAL_ERROR "long double or an L-suffixed literal outside extended/ (write "
                        "ExtendedReal, 1.5_ext or ExtendedConstant):${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} source files checked: no long double outside extended/")
