// The template project's files, built into the tool from examples/template
// (embed_template.cmake), for `novixemu new`.
#pragma once

#include <cstddef>

namespace novixemu_tool {

struct TemplateFile {
    const char* path;  // relative to the project's folder, with forward slashes
    const unsigned char* bytes;
    size_t size;
};

extern const TemplateFile TEMPLATE_FILES[];
extern const size_t TEMPLATE_FILE_COUNT;

}  // namespace novixemu_tool
