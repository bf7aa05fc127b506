#include "engine/manifest/elf.h"

#include "engine/manifest/hash_error.h"
#include "support/owned.h"

#include <gelf.h>

namespace mirkelvm {
namespace {

/// Fixed by the appraisal scheme, whatever alignment a file asks for.
constexpr std::uint64_t page_size = 4096;

/// The kernel runs no file with a larger table. The bound also limits how often one page can be hashed.
constexpr std::uint64_t largest_program_header_table = 65536;

[[noreturn]] void refuse(std::string_view fault) {
    support::fail("malformed ELF file: {}", fault);
}

bool fits(std::uint64_t offset, std::uint64_t length, std::uint64_t file_size) {
    return offset <= file_size && length <= file_size - offset;
}

bool has_elf_magic(const support::Descriptor& file, std::uint64_t file_size) {
    std::string start;
    file.stream_range_to(0, std::min<std::uint64_t>(file_size, SELFMAG),
                         [&](std::string_view piece) { start += piece; });
    return start == ELFMAG;
}

// libelf passes over what a cut-off file lacks, which would give a digest of too few segments.
void check_tables(Elf* elf, const GElf_Ehdr& header, std::uint64_t file_size) {
    const std::uint64_t table_size = std::uint64_t{header.e_phnum} * header.e_phentsize;
    if (header.e_phnum != 0) {
        if (header.e_phentsize != gelf_fsize(elf, ELF_T_PHDR, 1, EV_CURRENT) ||
            table_size > largest_program_header_table) {
            refuse("the program header table has an invalid size");
        }
        if (!fits(header.e_phoff, table_size, file_size)) {
            refuse("the program header table is cut off");
        }
    }
    if (header.e_shoff != 0 && !fits(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize, file_size)) {
        refuse("the section header table is cut off");
    }
}

ByteRange pages_of(const GElf_Phdr& segment, std::uint64_t file_size) {
    // The last page must be whole, so the segment has to end within the whole pages of the file.
    if (!fits(segment.p_offset, segment.p_filesz, file_size / page_size * page_size)) {
        throw HashError(HashError::ElfParsing, "the pages of an executable segment reach beyond the end of the file");
    }
    const std::uint64_t start = segment.p_offset / page_size * page_size;
    const std::uint64_t end = (segment.p_offset + segment.p_filesz + page_size - 1) / page_size * page_size;
    return {start, end - start};
}

} // namespace

std::vector<ByteRange> executable_ranges(const support::Descriptor& file) {
    const auto file_size = static_cast<std::uint64_t>(file.status().st_size);
    if (!has_elf_magic(file, file_size)) {
        throw HashError(HashError::ElfParsing, "file is not in ELF format");
    }

    elf_version(EV_CURRENT);
    const support::Owned<Elf, elf_end> elf(elf_begin(file.get(), ELF_C_READ, nullptr));
    GElf_Ehdr header;
    if (!elf || gelf_getehdr(elf.get(), &header) == nullptr) {
        refuse("the header is cut off or invalid");
    }
    check_tables(elf.get(), header, file_size);

    std::vector<ByteRange> ranges;
    for (int index = 0; index < header.e_phnum; ++index) {
        GElf_Phdr segment;
        if (gelf_getphdr(elf.get(), index, &segment) == nullptr) {
            refuse(elf_errmsg(-1));
        }
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0 && segment.p_filesz != 0) {
            ranges.push_back(pages_of(segment, file_size));
        }
    }
    return ranges;
}

} // namespace mirkelvm
