#include "checks.h"
#include "engine/manifest/elf.h"
#include "support/temporary.h"

#include <elf.h>

#include <cstring>

namespace mirkelvm {
namespace {

struct Segment {
    std::uint64_t offset;
    std::uint64_t size;
    std::uint32_t flags = PF_R | PF_X;
    std::uint32_t type = PT_LOAD;
};

template <class Header = Elf64_Ehdr, class ProgramHeader = Elf64_Phdr>
std::string elf(std::size_t file_size, const std::vector<Segment>& segments, void (*spoil)(Header&) = nullptr) {
    Header header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = std::same_as<Header, Elf64_Ehdr> ? ELFCLASS64 : ELFCLASS32;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_phoff = sizeof header;
    header.e_phentsize = sizeof(ProgramHeader);
    header.e_phnum = segments.size();
    if (spoil != nullptr) {
        spoil(header);
    }

    std::string file(reinterpret_cast<const char*>(&header), sizeof header);
    for (const Segment& segment : segments) {
        ProgramHeader entry{};
        entry.p_type = segment.type;
        entry.p_flags = segment.flags;
        entry.p_offset = segment.offset;
        entry.p_filesz = segment.size;
        file.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    file.resize(file_size);
    return file;
}

std::string ranges_of(const std::string& content) {
    const support::TemporaryFile scratch(support::temporary_location());
    scratch.file().write_all(content);
    std::string text;
    for (const auto& [offset, length] : executable_ranges(scratch.file())) {
        text += fmt::format("[{:x},{:x})", offset, offset + length);
    }
    return text;
}

TEST(Elf, GivesThePagesOfExecutableSegmentsInTableOrder) {
    const std::vector<Segment> segments{{0x2FFF, 2}, {0, 0x9000, PF_R}, {0x1234, 0x10}, {0, 1, PF_X, PT_GNU_STACK},
                                        {0x9000, 0}, {0x1000, 0x1000}};
    const std::string pages = "[2000,4000)[1000,2000)[1000,2000)";
    expect_outcomes(ranges_of, {
                                   {elf(0x4000, segments), pages},
                                   {elf<Elf32_Ehdr, Elf32_Phdr>(0x4000, segments), pages},
                                   {elf(64, {}), ""},
                               });
}

TEST(Elf, RefusesWhatItCannotMeasureWhole) {
    const std::string beyond = "error while parsing ELF file: the pages of an executable segment reach beyond";
    const std::vector<Segment> code{{0, 1}};
    expect_refusals(ranges_of, {
                                   {"#!/bin/sh\n", "error while parsing ELF file: file is not in ELF format"},
                                   {"", "file is not in ELF format"},
                                   {elf(5000, {{4096, 500}}), beyond},
                                   {elf(8192, {{4096, UINT64_MAX - 100}}), beyond},
                                   {elf(40, code), "the header is cut off"},
                                   {elf(130, {{0, 0}, {0, 1}}), "the program header table is cut off"},
                                   {elf(0x20000, std::vector<Segment>(2000, code[0])), "invalid size"},
                                   {elf(
                                        4096, code, +[](Elf64_Ehdr& header) { header.e_phentsize = 1; }),
                                    "invalid size"},
                                   {elf(
                                        4096, code, +[](Elf64_Ehdr& header) { header.e_phoff = 0; }),
                                    "malformed ELF file"},
                                   {elf(
                                        4096, code, +[](Elf64_Ehdr& header) { header.e_shoff = 8192; }),
                                    "section header table is cut off"},
                               });
}

} // namespace
} // namespace mirkelvm
