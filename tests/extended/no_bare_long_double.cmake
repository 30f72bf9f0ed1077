# Fails when a source file under SOURCE_DIR, outside its extended/ folder, names long double or
# writes a floating literal with an L suffix outside a comment. The numeric code computes in
# ExtendedReal (extended/extended_real.h); a stray long double would compile everywhere but be
# a 128-bit type on ARM64 and WebAssembly, and a 64-bit one under MSVC.
#
#   cmake -DSOURCE_DIR=<folder> -P no_bare_long_double.cmake
if(NOT DEFINED SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<folder> -P no_bare_long_double.cmake")
endif()

file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.inc")
list(FILTER sources EXCLUDE REGEX "/extended/[^/]*$")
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
    message(FATAL_ERROR "long double or an L-suffixed literal outside src/extended (write "
                        "ExtendedReal, 1.5_ext or ExtendedConstant):${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} source files checked: no long double outside extended/")
