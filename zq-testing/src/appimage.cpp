#include "zq_testing/appimage.hpp"

#include <elf.h>

#include <cstring>
#include <fstream>

namespace zq_testing {

namespace {
using Header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
}

std::uint16_t native_elf_machine() {
    std::ifstream self("/proc/self/exe", std::ios::binary);
    Header header{};
    self.read(reinterpret_cast<char*>(&header), sizeof header);
    return header.e_machine;
}

std::uint16_t foreign_elf_machine() {
    return native_elf_machine() == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
}

std::vector<std::uint8_t> appimage_package(std::string_view body, const PackageShape& shape) {
    Header header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    header.e_ident[EI_DATA] = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = shape.type;
    header.e_machine = shape.machine;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof header;
    std::vector<std::uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    if (shape.appimage_mark) mark_as_appimage(bytes);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

void mark_as_appimage(std::vector<std::uint8_t>& elf) {
    if (elf.size() < EI_NIDENT) return;
    elf[8] = 'A';
    elf[9] = 'I';
    elf[10] = 2;
}

}  // namespace zq_testing
