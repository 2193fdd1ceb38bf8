# widl: an IDL file's interface header and identifiers on both platforms, and on Windows
# its type library. Sets <prefix>_GENERATED_DIR and adds the target <prefix>_idl.
find_program(TELO_WIDL NAMES i686-w64-mingw32-widl widl REQUIRED)
set(TELO_WINE_IDL ${PROJECT_SOURCE_DIR}/build/deps/wine-idl/usr/include/wine/wine/windows)
if(NOT EXISTS ${TELO_WINE_IDL}/oaidl.idl)
  message(FATAL_ERROR "Wine's IDL files are missing from ${TELO_WINE_IDL}: run ./run setup")
endif()
set(TELO_WIDL_FLAGS -I ${TELO_WINE_IDL} -L /usr/lib/i386-linux-gnu/wine/i386-windows)

function(telo_widl prefix idl)
  get_filename_component(name ${idl} NAME_WE)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/generated)
  file(MAKE_DIRECTORY ${gen})
  add_custom_command(
    OUTPUT ${gen}/${name}.h ${gen}/${name}_i.c
    COMMAND ${TELO_WIDL} ${TELO_WIDL_FLAGS} -h -o ${gen}/${name}.h ${idl}
    COMMAND ${TELO_WIDL} ${TELO_WIDL_FLAGS} -u -o ${gen}/${name}_i.c ${idl}
    DEPENDS ${idl}
    COMMENT "widl: ${name} header and identifiers")
  set(outputs ${gen}/${name}.h ${gen}/${name}_i.c)
  if(WIN32)
    add_custom_command(
      OUTPUT ${gen}/${name}.tlb
      COMMAND ${TELO_WIDL} ${TELO_WIDL_FLAGS} -t -o ${gen}/${name}.tlb ${idl}
      DEPENDS ${idl}
      COMMENT "widl: ${name} type library")
    list(APPEND outputs ${gen}/${name}.tlb)
  endif()
  add_custom_target(${prefix}_idl DEPENDS ${outputs})
  # The identifiers file is C; compiling it as C++ gives it the platform's GUID type.
  set_source_files_properties(${gen}/${name}_i.c PROPERTIES LANGUAGE CXX GENERATED TRUE)
  set(${prefix}_GENERATED_DIR ${gen} PARENT_SCOPE)
endfunction()
