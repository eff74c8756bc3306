# The picture and banner writers of assetgen, built straight into their tests.
set(picture_sources
    ${CMAKE_SOURCE_DIR}/tools/assetgen/banner.cpp
    ${CMAKE_SOURCE_DIR}/tools/assetgen/font.cpp
    ${CMAKE_SOURCE_DIR}/tools/assetgen/jpeg_write.cpp
    ${CMAKE_SOURCE_DIR}/tools/assetgen/pictures.cpp
    ${CMAKE_SOURCE_DIR}/tools/assetgen/pictures_iris.cpp
    ${CMAKE_SOURCE_DIR}/tools/assetgen/pictures_lettering.cpp
    ${CMAKE_SOURCE_DIR}/tools/assetgen/pictures_sparkle.cpp)
plix_test(pictures_tests ${CMAKE_CURRENT_LIST_DIR}/pictures_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pictures_gl_test.cpp
    ${picture_sources})
target_link_libraries(pictures_tests PRIVATE PkgConfig::FREETYPE JPEG::JPEG)
plix_benchmark(pictures_benchmark ${CMAKE_CURRENT_LIST_DIR}/pictures_bench.cpp ${picture_sources})
target_link_libraries(pictures_benchmark PRIVATE PkgConfig::FREETYPE JPEG::JPEG)
