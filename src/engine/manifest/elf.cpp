#include "engine/manifest/elf.h"

#include "engine/manifest/hash_error.h"

#include <elf.h>

#include <bit>
#include <concepts>
#include <cstring>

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

/// Up to `length` bytes from `offset`, fewer if the file ends before.
std::string read_range(const support::Descriptor& file, std::uint64_t offset, std::uint64_t length,
                       std::uint64_t file_size) {
    std::string bytes;
    file.stream_range_to(offset, std::min(length, file_size - std::min(offset, file_size)),
                         [&](std::string_view piece) { bytes += piece; });
    return bytes;
}

/// Turns the fields of a file whose byte order may not be the host's.
class ByteOrder {
public:
    explicit ByteOrder(unsigned char encoding)
        : swapped_((encoding == ELFDATA2MSB) != (std::endian::native == std::endian::big)) {}

    template <std::unsigned_integral T>
    std::uint64_t operator()(T field) const {
        if (!swapped_) {
            return field;
        }
        if constexpr (sizeof(T) == 2) {
            return __builtin_bswap16(field);
        } else if constexpr (sizeof(T) == 4) {
            return __builtin_bswap32(field);
        } else {
            return __builtin_bswap64(field);
        }
    }

private:
    bool swapped_;
};

template <class T>
T read_structure(std::string_view bytes, std::size_t offset) {
    T structure;
    std::memcpy(&structure, bytes.data() + offset, sizeof structure);
    return structure;
}

ByteRange pages_of(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
    // The last page must be whole, so the segment has to end within the whole pages of the file.
    if (!fits(offset, size, file_size / page_size * page_size)) {
        throw HashError(HashError::ElfParsing, "the pages of an executable segment reach beyond the end of the file");
    }
    const std::uint64_t start = offset / page_size * page_size;
    const std::uint64_t end = (offset + size + page_size - 1) / page_size * page_size;
    return {start, end - start};
}

template <class FileHeader, class ProgramHeader>
std::vector<ByteRange> executable_ranges_of(const support::Descriptor& file, std::uint64_t file_size,
                                            std::string_view start) {
    if (start.size() < sizeof(FileHeader)) {
        refuse("the header is cut off or invalid");
    }
    const ByteOrder order(start[EI_DATA]);
    const auto header = read_structure<FileHeader>(start, 0);
    const std::uint64_t table_offset = order(header.e_phoff);
    const std::uint64_t count = order(header.e_phnum);
    const std::uint64_t table_size = count * order(header.e_phentsize);
    if (count != 0) {
        if (order(header.e_phentsize) != sizeof(ProgramHeader) || table_size > largest_program_header_table) {
            refuse("the program header table has an invalid size");
        }
        if (!fits(table_offset, table_size, file_size)) {
            refuse("the program header table is cut off");
        }
    }
    // A file with very many sections keeps their count in section 0, and 0 here. Sections matter to no digest, so
    // that count is never read.
    const std::uint64_t section_table_offset = order(header.e_shoff);
    if (section_table_offset != 0 &&
        !fits(section_table_offset, order(header.e_shnum) * order(header.e_shentsize), file_size)) {
        refuse("the section header table is cut off");
    }
    if (count != 0 && table_offset == 0) {
        refuse("file has no program header");
    }

    const std::string table = read_range(file, table_offset, table_size, file_size);
    std::vector<ByteRange> ranges;
    for (std::size_t entry = 0; entry < table.size(); entry += sizeof(ProgramHeader)) {
        const auto segment = read_structure<ProgramHeader>(table, entry);
        if (order(segment.p_type) == PT_LOAD && (order(segment.p_flags) & PF_X) != 0 && order(segment.p_filesz) != 0) {
            ranges.push_back(pages_of(order(segment.p_offset), order(segment.p_filesz), file_size));
        }
    }
    return ranges;
}

} // namespace

std::vector<ByteRange> executable_ranges(const support::Descriptor& file) {
    const auto file_size = static_cast<std::uint64_t>(file.status().st_size);
    const std::string start = read_range(file, 0, sizeof(Elf64_Ehdr), file_size);
    if (!start.starts_with(ELFMAG)) {
        throw HashError(HashError::ElfParsing, "file is not in ELF format");
    }
    const bool is_known = start.size() > EI_VERSION && start[EI_VERSION] == EV_CURRENT &&
                          (start[EI_DATA] == ELFDATA2LSB || start[EI_DATA] == ELFDATA2MSB);
    if (is_known && start[EI_CLASS] == ELFCLASS32) {
        return executable_ranges_of<Elf32_Ehdr, Elf32_Phdr>(file, file_size, start);
    }
    if (is_known && start[EI_CLASS] == ELFCLASS64) {
        return executable_ranges_of<Elf64_Ehdr, Elf64_Phdr>(file, file_size, start);
    }
    refuse("the header is cut off or invalid");
}

} // namespace mirkelvm
