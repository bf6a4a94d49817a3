# Draws the manifest's PNG icons from the program's SVG icon into OUT:
# randomsong-192.png, randomsong-512.png, and randomsong-maskable-512.png,
# the icon inside the circle that every mask shape keeps (80 % of the side
# across) on BACKGROUND. RSVG names rsvg-convert, else CONVERT ImageMagick's
# convert.
#   cmake -DSVG=icon.svg -DOUT=dir -DBACKGROUND=#rrggbb [-DRSVG=..] [-DCONVERT=..] -P icons.cmake
set(page 512)
# The icon's rounded square reaches 151.5 of its 256 units from its centre
# (the corners' arcs): drawn at 346 px that is 204.7 px, within the mask's
# 204.8 px radius.
set(inner 346)
math(EXPR margin "(${page} - ${inner}) / 2")
file(MAKE_DIRECTORY ${OUT})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "icon not drawn (${status}): ${ARGN}")
  endif()
endfunction()

if(RSVG)
  foreach(size 192 512)
    run(${RSVG} -w ${size} -h ${size} -o ${OUT}/randomsong-${size}.png ${SVG})
  endforeach()
  run(${RSVG} -w ${inner} -h ${inner} --page-width ${page} --page-height ${page} --left ${margin}
      --top ${margin} -b ${BACKGROUND} -o ${OUT}/randomsong-maskable-512.png ${SVG})
elseif(CONVERT)
  foreach(size 192 512)
    run(${CONVERT} -background none -density 384 ${SVG} -resize ${size}x${size} ${OUT}/randomsong-${size}.png)
  endforeach()
  run(${CONVERT} -background ${BACKGROUND} -density 384 ${SVG} -resize ${inner}x${inner}
      -gravity center -extent ${page}x${page} ${OUT}/randomsong-maskable-512.png)
else()
  message(FATAL_ERROR "neither rsvg-convert nor /usr/bin/convert: apt-get install librsvg2-bin")
endif()
