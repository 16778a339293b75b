# SVG output of the picture, for the headless render tool.
add_library(camview_picture_io STATIC ${CMAKE_CURRENT_LIST_DIR}/svg_writer.cpp)
target_link_libraries(camview_picture_io PUBLIC camview_raster camview_files)
