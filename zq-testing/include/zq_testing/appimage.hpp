#pragma once
// Update packages shaped as the updater expects them, or deliberately not: an ELF header of this
// machine's architecture with the AppImage type-2 mark, followed by any body.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zq_testing {

// The ELF machine number of the running test program, read from its own executable.
std::uint16_t native_elf_machine();
// An architecture that is not this one.
std::uint16_t foreign_elf_machine();

struct PackageShape {
    std::uint16_t machine = native_elf_machine();
    std::uint16_t type = 2;  // ET_EXEC
    bool appimage_mark = true;
};

// A full-size ELF header of the running program's class and byte order, then `body`.
std::vector<std::uint8_t> appimage_package(std::string_view body, const PackageShape& shape = {});

// Puts the AppImage type-2 mark into an ELF file's bytes (as the AppImage tools do).
void mark_as_appimage(std::vector<std::uint8_t>& elf);

}  // namespace zq_testing
