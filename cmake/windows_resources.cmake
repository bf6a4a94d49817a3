# The manifest and version resource that every Windows program file of the
# project carries, filled from the project's version:
#   rs_add_program_resources(TARGET DESCRIPTION [COMMON_CONTROLS])
# COMMON_CONTROLS asks for version 6 of the common controls, whose buttons
# take the system's visual style; a console program has no use for them.
# The version as the four numbers Windows shows, missing ones 0: 2.0 is 2.0.0.0.
set(RS_VERSION_PARTS ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR}
    ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
list(LENGTH RS_VERSION_PARTS rs_count)
while(rs_count LESS 4)
  list(APPEND RS_VERSION_PARTS 0)
  math(EXPR rs_count "${rs_count} + 1")
endwhile()
list(JOIN RS_VERSION_PARTS "." RS_VERSION_QUAD)
list(JOIN RS_VERSION_PARTS "," RS_VERSION_COMMAS)

set(RS_COMMON_CONTROLS_DEPENDENCY [=[
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
]=])

function(rs_add_program_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "COMMON_CONTROLS" "" "")
  set(RS_PROGRAM_NAME ${target})
  set(RS_FILE_DESCRIPTION ${description})
  set(RS_MANIFEST_DEPENDENCIES "")
  if(arg_COMMON_CONTROLS)
    set(RS_MANIFEST_DEPENDENCIES ${RS_COMMON_CONTROLS_DEPENDENCY})
  endif()
  set(RS_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/shell/program.manifest.in ${RS_MANIFEST_FILE} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/shell/version.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  # The resource compiler does not see that the manifest is an input.
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc APPEND
               PROPERTY OBJECT_DEPENDS ${RS_MANIFEST_FILE})
endfunction()
