#!/usr/bin/env python3
"""Checks that the emulator's layers are as emulator/DESIGN.md draws them.

DESIGN.md holds the picture once, machine-readable, in a fenced block of kind `layers`: one line
per layer folder, the folder and then what its files may include besides their own folder, either
a folder or one header of it ("core/chip_face.h"), and `include` for the public header. This script
fails, naming each disagreement, when
- a file of the emulator includes what its layer's line does not allow (the layer of a file is the
  longest layer folder its path starts with), or includes with a path that climbs ("../");
- a file of the emulator lies in no layer folder;
- the build's layer targets (novixemu_layer() in the CMake files, which give each layer its own
  include root) and DESIGN.md's lines differ.
Usage: check_layers.py EMULATOR_FOLDER
"""
import os
import re
import sys

# Not part of any layer: the public header, which every layer may reach through `include`, and the
# fuzzer, which looks inside as a test does.
OUTSIDE = ("include/", "fuzz/")
SOURCE = re.compile(r"\.(h|cpp)$")
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r"^\s*#\s*include\s+<(novixemu(?:\.h|/[^>]+))>", re.M)


def design_layers(design_path):
    text = open(design_path, encoding="utf-8").read()
    block = re.search(r"^```layers\n(.*?)^```", text, re.M | re.S)
    if not block:
        sys.exit(f"{design_path}: no ```layers block")
    layers = {}
    for line in block.group(1).splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            folder, *sees = line.split()
            layers[folder] = set(sees)
    return layers


def cmake_layers(emulator):
    calls = {}
    pattern = re.compile(r"novixemu_layer\(([^)]*)\)", re.S)
    for folder, _, files in os.walk(emulator):
        for name in files:
            if name != "CMakeLists.txt":
                continue
            text = open(os.path.join(folder, name), encoding="utf-8").read()
            text = re.sub(r"#[^\n]*", "", text)
            for call in pattern.finditer(text):
                words = call.group(1).split()
                if not words or words[0].startswith("$"):
                    continue  # the function's own definition
                target, layer, rest = words[0], words[1], words[2:]
                sees = {w for w in rest if w not in ("SEES", "PUBLIC_HEADER")}
                if "PUBLIC_HEADER" in rest:
                    sees.add("include")
                calls.setdefault(layer, []).append((target, sees))
    return calls


def layer_of(path, layers):
    best = None
    for folder in layers:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def allowed(include, own, sees):
    if include.startswith(own + "/"):
        return True
    for seen in sees:
        if seen == include or include.startswith(seen + "/"):
            return True
    return False


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    emulator = os.path.abspath(sys.argv[1])
    layers = design_layers(os.path.join(emulator, "DESIGN.md"))
    folders = {f.split("/")[0] for f in layers}
    problems = []

    for folder, calls in sorted(cmake_layers(emulator).items()):
        for target, sees in calls:
            if folder not in layers:
                problems.append(f"CMake: {target} is the layer {folder}, which DESIGN.md lacks")
            elif sees != layers[folder]:
                problems.append(
                    f"CMake: {target} ({folder}) sees {' '.join(sorted(sees)) or '-'}, "
                    f"DESIGN.md says {' '.join(sorted(layers[folder])) or '-'}")
    for folder in layers:
        if folder not in cmake_layers(emulator):
            problems.append(f"DESIGN.md: the layer {folder} has no novixemu_layer() target")

    for folder, _, files in os.walk(emulator):
        for name in sorted(files):
            path = os.path.relpath(os.path.join(folder, name), emulator).replace(os.sep, "/")
            if not SOURCE.search(name) or path.startswith(OUTSIDE) or "/" not in path:
                continue
            own = layer_of(path, layers)
            if own is None:
                problems.append(f"{path}: in no layer of DESIGN.md")
                continue
            text = open(os.path.join(folder, name), encoding="utf-8").read()
            for include in QUOTED.findall(text):
                if ".." in include.split("/"):
                    problems.append(f"{path}: includes \"{include}\", a path that climbs")
                elif "/" in include and include.split("/")[0] in folders:
                    if not allowed(include, own, layers[own]):
                        problems.append(f"{path} ({own}): includes \"{include}\"")
            if ANGLED.search(text) and "include" not in layers[own]:
                problems.append(f"{path} ({own}): includes the public header")

    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} disagreements between the code, its CMake layers and DESIGN.md")
        return 1
    print(f"the code and its build follow DESIGN.md's {len(layers)} layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
