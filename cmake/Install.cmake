# Installing the game: cmake --install (any prefix, DESTDIR for packaging) and the Debian package made
# by cpack -G DEB. An installed game finds its registry in the data folder of its prefix and keeps the
# player's files in the home folder (platform/system/SysDataFolder.h).
set(CMAKE_INSTALL_DOCDIR "share/doc/fizzlo" CACHE PATH "Documentation folder")
include(GNUInstallDirs)

set(FZ_PACKAGE_VERSION 1.0.0)
# The package's maintainer, also named in its changelog and copyright.
set(FZ_PACKAGE_CONTACT "Fizzlo developers <developers@fizzlo.example>")
set(FZ_INSTALL_SHARE ${CMAKE_INSTALL_DATADIR}/fizzlo)
set(FZ_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(FZ_STAGE ${CMAKE_BINARY_DIR}/install-stage)

# The installed program looks for the installed registry relative to its own folder, so that any prefix
# given at install time works.
file(RELATIVE_PATH _share_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/fizzlo)
target_compile_definitions(fz_system PRIVATE FZ_SHARE_FROM_BIN="${_share_from_bin}")

install(TARGETS fizzlo fizzlo_qvga fsguard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The icons of both builds in the hicolor sizes, drawn by mkicon; the manual pages and the Debian
# changelog packed without time stamps.
set(_icons)
foreach(_program fizzlo fizzlo_qvga)
  if(_program STREQUAL fizzlo)
    set(_build vga)
  else()
    set(_build qvga)
  endif()
  foreach(_size 48 64 128 256)
    set(_png ${FZ_STAGE}/icons/${_size}/${_program}.png)
    add_custom_command(OUTPUT ${_png} COMMAND ${CMAKE_COMMAND} -E make_directory ${FZ_STAGE}/icons/${_size}
                       COMMAND mkicon ${_build} ${_size} ${_png} DEPENDS mkicon VERBATIM)
    list(APPEND _icons ${_png})
    install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
  endforeach()
endforeach()
set(_packed)
foreach(_page fizzlo fizzlo_qvga fsguard)
  set(_gz ${FZ_STAGE}/man/${_page}.6.gz)
  add_custom_command(OUTPUT ${_gz} COMMAND ${CMAKE_COMMAND} -E make_directory ${FZ_STAGE}/man
                     COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${FZ_PACKAGING}/man/${_page}.6 ${_gz}
                     DEPENDS ${FZ_PACKAGING}/man/${_page}.6 VERBATIM)
  list(APPEND _packed ${_gz})
  install(FILES ${_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
configure_file(${FZ_PACKAGING}/changelog ${FZ_STAGE}/changelog @ONLY)
configure_file(${FZ_PACKAGING}/copyright ${FZ_STAGE}/copyright @ONLY)
set(_changelog ${FZ_STAGE}/changelog.gz)
add_custom_command(OUTPUT ${_changelog} COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${FZ_STAGE}/changelog ${_changelog}
                   DEPENDS ${FZ_STAGE}/changelog VERBATIM)
add_custom_target(fizzlo_install_files ALL DEPENDS ${_icons} ${_packed} ${_changelog})

foreach(_program fizzlo fizzlo_qvga)
  install(FILES ${CMAKE_BINARY_DIR}/content/${_program}/${_program}_gui.arc
                ${CMAKE_BINARY_DIR}/content/${_program}/${_program}_sound.arc DESTINATION ${FZ_INSTALL_SHARE})
endforeach()
install(FILES README.md ${FZ_STAGE}/copyright ${_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${FZ_PACKAGING}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME fizzlo)
install(DIRECTORY docs/screens DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# At install time, when the prefix is known: the installed registry, naming the archives at the final
# prefix (without DESTDIR), and a menu entry for each build that starts it from there.
fz_game_key(fizzlo _key_fizzlo)
fz_game_key(fizzlo_qvga _key_fizzlo_qvga)
install(CODE "
  set(_key_fizzlo [=[${_key_fizzlo}]=])
  set(_key_fizzlo_qvga [=[${_key_fizzlo_qvga}]=])
  set(_prefix \"\${CMAKE_INSTALL_PREFIX}\")
  foreach(_dir share bin apps)
    if(_dir STREQUAL share)
      set(_rel \"${FZ_INSTALL_SHARE}\")
    elseif(_dir STREQUAL bin)
      set(_rel \"${CMAKE_INSTALL_BINDIR}\")
    else()
      set(_rel \"${CMAKE_INSTALL_DATADIR}/applications\")
    endif()
    if(IS_ABSOLUTE \"\${_rel}\")
      set(_\${_dir} \"\${_rel}\")
    else()
      set(_\${_dir} \"\${_prefix}/\${_rel}\")
    endif()
  endforeach()
  string(RANDOM LENGTH 12 _tag)
  set(_stage \"${FZ_STAGE}/at-install-\${_tag}\")
  file(MAKE_DIRECTORY \"\${_stage}\")
  set(_registry \"\${_stage}/fizzlo-registry.installed\")
  foreach(_program fizzlo fizzlo_qvga)
    execute_process(COMMAND \"$<TARGET_FILE:regseed>\" \"\${_registry}\" \"\${_key_\${_program}}\"
                            \"\${_share}/\${_program}_gui.arc\" \"\${_share}/\${_program}_sound.arc\"
                    RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0)
      message(FATAL_ERROR \"cannot write the installed registry \${_registry}\")
    endif()
    set(FZ_EXEC \"\${_bin}/\${_program}\")
    configure_file(\"${FZ_PACKAGING}/\${_program}.desktop.in\" \"\${_stage}/\${_program}.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${_apps}\" TYPE FILE FILES \"\${_stage}/\${_program}.desktop\")
  endforeach()
  file(INSTALL DESTINATION \"\${_share}\" TYPE FILE FILES \"\${_registry}\")
  # Last: the list of the files this install put in place, itself included, kept with them so that they
  # can be removed whatever was installed or packaged from the build since (cpack rewrites the build's
  # install_manifest.txt). A staged install (DESTDIR) writes none: what packs it removes it.
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(_manifest \"\${_stage}/install_manifest.txt\")
    set(_files \${CMAKE_INSTALL_MANIFEST_FILES} \"\${_share}/install_manifest.txt\")
    list(REMOVE_DUPLICATES _files)
    list(JOIN _files \"\\n\" _text)
    file(WRITE \"\${_manifest}\" \"\${_text}\\n\")
    file(INSTALL DESTINATION \"\${_share}\" TYPE FILE FILES \"\${_manifest}\")
  endif()
  file(REMOVE_RECURSE \"\${_stage}\")
")

# The Debian package: the programs and what they need, at /usr.
set(CPACK_PACKAGE_NAME fizzlo)
set(CPACK_PACKAGE_VERSION ${FZ_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Fizzlo developers")
set(CPACK_PACKAGE_CONTACT "${FZ_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bubble-shooting arcade game for portrait screens")
set(CPACK_PACKAGE_DESCRIPTION
    "Bubbles hang from the branches over a forest pond: shoot bubbles from the\n\
crossbow on the bank, burst groups of three or more of one colour and clear\n\
the field before the branches come down to the rope. Classic and puzzle\n\
modes in three difficulties, high-score tables, music and sounds. The game\n\
comes in two builds, fizzlo (480 x 640) and fizzlo_qvga (240 x 320), each\n\
with its own menu entry.")
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
