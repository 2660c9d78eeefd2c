# lanxi_embed(<prefix> NAME FILE [NAME FILE ...])
# Turns each FILE into a byte array reachable as lanxi::embedded::NAME (std::string_view)
# and puts the generated sources into <prefix>_SOURCES. Files are embedded byte for byte.
function(lanxi_embed prefix)
    set(sources)
    set(args ${ARGN})
    list(LENGTH args n)
    math(EXPR last "${n} - 1")
    foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET args ${i} name)
        list(GET args ${j} file)
        set(out ${CMAKE_BINARY_DIR}/generated/embedded_${name}.cpp)
        add_custom_command(
            OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DINPUT=${file} -DOUTPUT=${out}
                    -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
            DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
            COMMENT "Embedding ${file}"
            VERBATIM)
        list(APPEND sources ${out})
    endforeach()
    set(${prefix}_SOURCES ${sources} PARENT_SCOPE)
endfunction()

# lanxi_embed_target(<prefix> NAME TARGET): embeds the file TARGET builds (stripped of what it
# does not need to run) as lanxi::embedded::NAME, again whenever TARGET is rebuilt; the
# generated source goes into <prefix>_SOURCES. The updater library carries the unpacker this
# way, and the reader the updater library.
function(lanxi_embed_target prefix name target)
    set(stripped ${CMAKE_BINARY_DIR}/generated/${name}.bin)
    set(out ${CMAKE_BINARY_DIR}/generated/embedded_${name}.cpp)
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${stripped} $<TARGET_FILE:${target}>
        COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DINPUT=${stripped} -DOUTPUT=${out}
                -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
        DEPENDS ${target} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
        COMMENT "Embedding ${target}"
        VERBATIM)
    set(${prefix}_SOURCES ${out} PARENT_SCOPE)
endfunction()
