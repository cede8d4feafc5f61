# Data files compiled into velmora_core as Qt resources.
# Included by the top-level CMakeLists.txt after velmora_core is defined.

# Interface texts, one UTF-8 file per language, read by platform/TextsLibrary.cpp
# from ":/texts/<file>".
set(VELMORA_TEXT_FILES
  ${CMAKE_CURRENT_LIST_DIR}/texts/zh_CN.txt
  ${CMAKE_CURRENT_LIST_DIR}/texts/en.txt
  ${CMAKE_CURRENT_LIST_DIR}/texts/zh_TW.txt)
qt_add_resources(velmora_core "velmora_texts"
  PREFIX "/texts"
  BASE "${CMAKE_CURRENT_LIST_DIR}/texts"
  FILES ${VELMORA_TEXT_FILES})
