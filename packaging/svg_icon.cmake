# Makes the scalable icon from the render tool's SVG of the picture: the same region as the
# bitmap icons, centred in a square, on the picture's black, without the picture's text
# (unreadable at an icon's size), its lines smoothed rather than snapped to pixels.
# Usage: cmake -DPICTURE=picture.svg -DREGION="X;Y;WIDTH;HEIGHT" -DOUTPUT=icon.svg -P svg_icon.cmake
list(GET REGION 0 x)
list(GET REGION 1 y)
list(GET REGION 2 width)
list(GET REGION 3 height)
if(width GREATER height)
  set(side ${width})
else()
  set(side ${height})
endif()
math(EXPR left "${x} - (${side} - ${width}) / 2")
math(EXPR top "${y} - (${side} - ${height}) / 2")

file(READ ${PICTURE} svg)
string(REGEX REPLACE "<svg ([^>]*) width=\"[0-9]+\" height=\"[0-9]+\" viewBox=\"[^\"]*\""
       "<svg \\1 width=\"${side}\" height=\"${side}\" viewBox=\"${left} ${top} ${side} ${side}\""
       svg "${svg}")
string(REGEX REPLACE "<rect [^>]*/>"
       "<rect x=\"${x}\" y=\"${y}\" width=\"${width}\" height=\"${height}\" fill=\"#000000\"/>"
       svg "${svg}")
string(REGEX REPLACE "<text [^\n]*</text>\n" "" svg "${svg}")
string(REPLACE " shape-rendering=\"crispEdges\"" "" svg "${svg}")
if(NOT svg MATCHES "viewBox=\"${left} ${top} ${side} ${side}\"" OR svg MATCHES "<text ")
  message(FATAL_ERROR "${PICTURE} is not the picture's SVG as the render tool writes it")
endif()
file(WRITE ${OUTPUT} "${svg}")
