# The pictures and the setup banner, drawn by our own code (FreeType text, libjpeg output).
target_sources(assetgen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/banner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/font.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jpeg_write.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pictures_iris.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pictures_lettering.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pictures_sparkle.cpp)
