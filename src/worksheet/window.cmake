# The worksheet window, part of the Qt library talvane_gui (src/platform), and the desktop
# program built from it.
target_sources(talvane_gui PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/compute_command.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/displayed_lines.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/displayed_lines.h
    ${CMAKE_CURRENT_SOURCE_DIR}/entry_behaviour.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/frm_template.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/frm_template.h
    ${CMAKE_CURRENT_SOURCE_DIR}/key_characters.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/key_characters.h
    ${CMAKE_CURRENT_SOURCE_DIR}/locale_separator.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/locale_separator.h)
target_include_directories(talvane_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(talvane ${CMAKE_CURRENT_SOURCE_DIR}/talvane_main.cpp)
target_link_libraries(talvane PRIVATE talvane_gui)
