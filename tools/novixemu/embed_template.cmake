# Writes template_files.cpp: the files of the template project (examples/template) as byte
# arrays, which `novixemu new` writes out, so the tool needs no data folder of its own.
#   cmake -DSOURCE=<template folder> -DOUTPUT=<file.cpp> -DFILES=<a|b|...> -P embed_template.cmake
cmake_minimum_required(VERSION 3.21)

string(REPLACE "|" ";" FILES "${FILES}")
set(text "// Generated from examples/template by tools/novixemu/embed_template.cmake.\n")
string(APPEND text "#include \"template_files.h\"\n\nnamespace novixemu_tool {\nnamespace {\n\n")
set(rows "")
set(index 0)
foreach(file IN LISTS FILES)
    file(READ ${SOURCE}/${file} hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # Lines of 16 bytes, for the compiler's sake.
    string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
    string(APPEND text "const unsigned char FILE_${index}[] = {\n    ${bytes}0};\n\n")
    string(APPEND rows "    {\"${file}\", FILE_${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()
string(APPEND text "}  // namespace\n\nconst TemplateFile TEMPLATE_FILES[] = {\n${rows}};\n")
string(APPEND text "const size_t TEMPLATE_FILE_COUNT = ${index};\n\n}  // namespace novixemu_tool\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
