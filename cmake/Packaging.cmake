# What `cmake --install` puts where on Linux, and the Debian package that CPack makes of it
# (`cpack -G DEB`, run by scripts/package). Everything named after the program's desktop id, so
# that menus, software centres and the window all find the same entry.
include(GNUInstallDirs)

set(DOVADUDE_APP_ID com.dezeziri.Dovadude)
set(DOVADUDE_DEB_VERSION "${PROJECT_VERSION}-1")
set(dovadude_res ${PROJECT_SOURCE_DIR}/res)
set(dovadude_gen ${PROJECT_BINARY_DIR}/res)
set(dovadude_docdir ${CMAKE_INSTALL_DATADIR}/doc/dovadude)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Dates come from SOURCE_DATE_EPOCH when it is set (scripts/package sets the last commit's), so
# that two builds of one commit write the same bytes.
string(TIMESTAMP DOVADUDE_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP DOVADUDE_RELEASE_YEAR "%Y" UTC)
string(TIMESTAMP DOVADUDE_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)

configure_file(${dovadude_res}/${DOVADUDE_APP_ID}.metainfo.xml.in
               ${dovadude_gen}/${DOVADUDE_APP_ID}.metainfo.xml @ONLY)
configure_file(${dovadude_res}/copyright.in ${dovadude_gen}/copyright @ONLY)
configure_file(${dovadude_res}/README-windows.txt.in ${dovadude_gen}/README-windows.txt @ONLY)
# Man pages and changelogs travel compressed, without a name or time in the gzip header.
configure_file(${dovadude_res}/dovadude.1.in ${dovadude_gen}/dovadude.1 @ONLY)
configure_file(${dovadude_res}/changelog.Debian.in ${dovadude_gen}/changelog.Debian @ONLY)
configure_file(${dovadude_res}/changelog ${dovadude_gen}/changelog COPYONLY)
execute_process(COMMAND gzip -9nf dovadude.1 changelog.Debian changelog
                WORKING_DIRECTORY ${dovadude_gen} COMMAND_ERROR_IS_FATAL ANY)

if(TARGET dovadude)
  install(TARGETS dovadude RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${dovadude_res}/${DOVADUDE_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${dovadude_gen}/${DOVADUDE_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The two file types; dpkg's triggers then rebuild the MIME and desktop databases.
  install(FILES ${dovadude_res}/${DOVADUDE_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES ${dovadude_res}/icons/dovadude.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${DOVADUDE_APP_ID}.svg)
  file(GLOB dovadude_pngs ${dovadude_res}/icons/dovadude-*.png)
  foreach(png ${dovadude_pngs})
    string(REGEX REPLACE ".*-([0-9]+)\\.png$" "\\1" size ${png})
    install(FILES ${png}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${DOVADUDE_APP_ID}.png)
  endforeach()
  install(FILES ${dovadude_gen}/dovadude.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(TARGETS dovadude-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The command-line page comes from the program's own --help, so it cannot fall behind it.
find_program(DOVADUDE_HELP2MAN help2man)
if(DOVADUDE_HELP2MAN)
  add_custom_command(
    OUTPUT ${dovadude_gen}/dovadude-cli.1.gz
    COMMAND ${DOVADUDE_HELP2MAN} --no-info --help-option=--help-all
            --include ${dovadude_res}/dovadude-cli.h2m
            --output ${dovadude_gen}/dovadude-cli.1 $<TARGET_FILE:dovadude-cli>
    # The same date form as the viewer's page: help2man writes "Month Year".
    COMMAND sed -i -e "s/^\\(\\.TH [^\"]*\"[^\"]*\" \\)\"[^\"]*\"/\\1\"${DOVADUDE_RELEASE_DATE}\"/"
            ${dovadude_gen}/dovadude-cli.1
    COMMAND gzip -9nf ${dovadude_gen}/dovadude-cli.1
    DEPENDS dovadude-cli ${dovadude_res}/dovadude-cli.h2m
    VERBATIM)
  add_custom_target(dovadude_cli_man ALL DEPENDS ${dovadude_gen}/dovadude-cli.1.gz)
  install(FILES ${dovadude_gen}/dovadude-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Shell completion, where each shell looks for what packages install.
install(FILES ${dovadude_res}/completions/dovadude-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME dovadude-cli)
install(FILES ${dovadude_res}/completions/_dovadude-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${dovadude_res}/completions/dovadude-cli.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

install(FILES ${dovadude_gen}/copyright ${dovadude_gen}/changelog.gz
              ${dovadude_gen}/changelog.Debian.gz
        DESTINATION ${dovadude_docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dovadude)
set(CPACK_PACKAGE_VENDOR Dezeziri)
set(CPACK_PACKAGE_CONTACT "Dezeziri <support@dezeziri.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for AutoCAD plot style tables (.ctb, .stb)")
set(CPACK_PACKAGE_DESCRIPTION
    "Dovadude opens colour-dependent (.ctb) and named (.stb) plot style tables\n"
    "and shows one row per plot style in a list of 13 columns: name,\n"
    "description, colour, dithering, grayscale, pens, screening, linetype,\n"
    "adaptive adjustment, lineweight, line end and line join style. The list\n"
    "can be written as a CSV file.\n"
    ".\n"
    "The package also holds dovadude-cli, which prints the same texts, the CSV\n"
    "file or the whole table as JSON without a display, and says what changed\n"
    "between two tables, for scripts and batch work.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://dezeziri.com/dovadude/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The one dependency that no binary names: Qt loads its X11 and Wayland platform plugins at run
# time, and without them the viewer cannot open its window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# A platform theme lets the viewer follow the desktop's colour scheme (dark or light) and dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-gtk-platformtheme | qt6-xdgdesktopportal-platformtheme")
include(CPack)
