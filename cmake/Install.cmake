# `cmake --install build --prefix DIR`: the reader and the command-line tool, the default rule
# files, a desktop entry and the icon. The programs know an installed copy by ../share/lanxi
# beside their folder and then keep their files in the user's data folder, so the layout is
# fixed to bin/ and share/ rather than taken from GNUInstallDirs.
install(TARGETS lanxi-reader lanxi RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/data/rdzw_gz.txt ${CMAKE_SOURCE_DIR}/data/kanshuzhan_gz.txt
        DESTINATION share/lanxi/data)
install(FILES ${CMAKE_SOURCE_DIR}/resources/lanxi-reader.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/artwork/app_icon.png
        DESTINATION share/icons/hicolor/256x256/apps RENAME lanxi-reader.png)
install(FILES ${CMAKE_SOURCE_DIR}/resources/artwork/app_icon_64.png
        DESTINATION share/icons/hicolor/64x64/apps RENAME lanxi-reader.png)
