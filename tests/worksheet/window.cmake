# Tests of the worksheet window and of its meeting with the results viewer; the Compute tests
# compare the viewer's report with the command line's (talvane_cli).
talvane_add_test(worksheet_window_tests GUI
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/key_characters_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/locale_separator_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/worksheet_layout_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/worksheet_startup_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/worksheet_commands_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/worksheet_compute_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/worksheet_compute_failure_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/worksheet_entry_test.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/fake_desktop_platform.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/qt_test_application.cpp
    LIBS talvane_gui talvane_cli Qt6::Test)
