/*
 * Builds small ELF files in memory, for both classes and byte orders, and checks which page ranges
 * executable_ranges finds in them. The builder writes a header and a program header table, and can
 * spoil the header or cut the file short for the refusals. A last test runs the function in a
 * forked child to bound its memory use on a large sparse file.
 */
#include "checks.h"
#include "engine/manifest/elf.h"
#include "support/temporary.h"

#include <elf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fstream>

namespace mirkelvm {
namespace {

// One row of the program header table. Offset and size alone describe a loadable, executable
// segment, the kind that is measured.
struct Segment {
    std::uint64_t offset;
    std::uint64_t size;
    std::uint32_t flags = PF_R | PF_X;
    std::uint32_t type = PT_LOAD;
};

// Gives the value whose bytes in memory stand in the wanted order. On a little-endian host the
// 16-bit number 1 becomes 0x0100 for a big-endian file, and is stored as 00 01.
template <std::endian order, class T>
T in_order(T value) {
    auto bytes = std::bit_cast<std::array<char, sizeof value>>(value);
    if (order != std::endian::native) {
        std::ranges::reverse(bytes);
    }
    return std::bit_cast<T>(bytes);
}

// The result is the header, the table right behind it, and zeros up to file_size. `spoil` sees the
// header after its fields were put in the order of the file, so what it assigns is written as it
// is, without conversion.
template <class Header = Elf64_Ehdr, class ProgramHeader = Elf64_Phdr, std::endian order = std::endian::little>
std::string elf(std::size_t file_size, const std::vector<Segment>& segments, void (*spoil)(Header&) = nullptr) {
    Header header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = std::same_as<Header, Elf64_Ehdr> ? ELFCLASS64 : ELFCLASS32;
    header.e_ident[EI_DATA] = order == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_phoff = in_order<order>(decltype(header.e_phoff){sizeof header});
    header.e_phentsize = in_order<order>(decltype(header.e_phentsize){sizeof(ProgramHeader)});
    header.e_phnum = in_order<order>(static_cast<decltype(header.e_phnum)>(segments.size()));
    if (spoil != nullptr) {
        spoil(header);
    }

    std::string file(reinterpret_cast<const char*>(&header), sizeof header);
    for (const Segment& segment : segments) {
        ProgramHeader entry{};
        entry.p_type = in_order<order>(segment.type);
        entry.p_flags = in_order<order>(segment.flags);
        entry.p_offset = in_order<order>(static_cast<decltype(entry.p_offset)>(segment.offset));
        entry.p_filesz = in_order<order>(static_cast<decltype(entry.p_filesz)>(segment.size));
        file.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    // This pads or cuts. A 64-bit header takes 64 bytes and an entry 56, so a size of 130 with two
    // segments leaves 10 bytes of the second entry.
    file.resize(file_size);
    return file;
}

std::string ranges_of(const std::string& content) {
    const support::TemporaryFile scratch(support::temporary_location());
    scratch.file().write_all(content);
    std::string text;
    // Ranges are printed in hexadecimal with an exclusive end, in the order in which they are
    // returned.
    for (const auto& [offset, length] : executable_ranges(scratch.file())) {
        text += fmt::format("[{:x},{:x})", offset, offset + length);
    }
    return text;
}

TEST(Elf, GivesThePagesOfExecutableSegmentsInTableOrder) {
    // The first segment covers the bytes 2FFF and 3000, so it takes two pages. The second is not
    // executable, the fourth is not loadable and the fifth is empty; these are skipped, even where
    // they reach past the end of the file. The third and the last give the same page, which stays
    // listed twice.
    const std::vector<Segment> segments{{0x2FFF, 2}, {0, 0x9000, PF_R}, {0x1234, 0x10}, {0, 1, PF_X, PT_GNU_STACK},
                                        {0x9000, 0}, {0x1000, 0x1000}};
    const std::string pages = "[2000,4000)[1000,2000)[1000,2000)";
    expect_outcomes(ranges_of, {
                                   {elf(0x4000, segments), pages},
                                   {elf<Elf32_Ehdr, Elf32_Phdr>(0x4000, segments), pages},
                                   {elf<Elf64_Ehdr, Elf64_Phdr, std::endian::big>(0x4000, segments), pages},
                                   {elf<Elf32_Ehdr, Elf32_Phdr, std::endian::big>(0x4000, segments), pages},
                                   {elf(64, {}), ""},
                               });
}

TEST(Elf, RefusesWhatItCannotMeasureWhole) {
    // The whole page must lie in the file, not just the segment: 4096 + 500 is within 5000 bytes,
    // but the page ends at 8192. In the other case offset plus size would wrap around to 3995 and
    // look small enough.
    const std::string beyond = "error while parsing ELF file: the pages of an executable segment reach beyond";
    // One byte at offset 0 stands for the page up to 4096, hence the file size in most of the
    // cases below. The table of 2000 entries ends at 64 + 2000 * 56 = 112064, inside its file of
    // 131072 bytes, so it is refused for its size and not as cut off.
    const std::vector<Segment> code{{0, 1}};
    expect_refusals(ranges_of, {
                                   {"#!/bin/sh\n", "error while parsing ELF file: file is not in ELF format"},
                                   {"", "file is not in ELF format"},
                                   {elf(5000, {{4096, 500}}), beyond},
                                   {elf(8192, {{4096, UINT64_MAX - 100}}), beyond},
                                   {elf(40, code), "the header is cut off"},
                                   {elf<Elf32_Ehdr, Elf32_Phdr>(50, code), "the header is cut off"},
                                   {elf(
                                        4096, code, +[](Elf64_Ehdr& header) { header.e_ident[EI_CLASS] = 3; }),
                                    "the header is cut off or invalid"},
                                   {elf(
                                        4096, code, +[](Elf64_Ehdr& header) { header.e_ident[EI_DATA] = 0; }),
                                    "the header is cut off or invalid"},
                                   {elf(
                                        4096, code, +[](Elf64_Ehdr& header) { header.e_ident[EI_VERSION] = 2; }),
                                    "the header is cut off or invalid"},
                                   {elf(130, {{0, 0}, {0, 1}}), "the program header table is cut off"},
                                   {elf(0x20000, std::vector<Segment>(2000, code[0])), "invalid size"},
                                   {elf(
                                        4096, code, +[](Elf64_Ehdr& header) { header.e_phentsize = 1; }),
                                    "invalid size"},
                                   {elf(
                                        4096, code, +[](Elf64_Ehdr& header) { header.e_phoff = 0; }),
                                    "malformed ELF file: file has no program header"},
                                   {elf(
                                        4096, code, +[](Elf64_Ehdr& header) { header.e_shoff = 8192; }),
                                    "section header table is cut off"},
                               });
}

/// A field of /proc/self/status, in KiB.
std::size_t memory_status(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            // stoul skips the blanks after the colon and stops before the unit.
            return std::stoul(line.substr(field.size() + 1));
        }
    }
    throw std::runtime_error("no " + field + " in /proc/self/status");
}

/// How far, in KiB, the resident memory rises above where it stood while `step` runs. A child runs it, with its
/// peak reset first, so that nothing the tests did before counts.
std::size_t peak_growth_of(auto step) {
    int pipe_ends[2];
    EXPECT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    // The child leaves through _exit on every path below, so no destructor of the parent's objects
    // runs in it; one would remove the scratch file while the parent still needs it.
    if (child == 0) {
        // Brings the peak down to what is resident now.
        std::ofstream reset("/proc/self/clear_refs");
        // The flush matters: the reset must have reached the kernel before the resident size is
        // read.
        if (!(reset << "5" << std::flush)) {
            ::_exit(2);
        }
        const std::size_t before = memory_status("VmRSS");
        error_of(step);
        const std::size_t growth = memory_status("VmHWM") - before;
        ::_exit(::write(pipe_ends[1], &growth, sizeof growth) == sizeof growth ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    // If the child ends without writing, the read returns 0 and this value stays, which fails any
    // upper bound. The parent has closed its own writing end by then, or the read would wait
    // forever.
    std::size_t growth = SIZE_MAX;
    EXPECT_EQ(::read(pipe_ends[0], &growth, sizeof growth), sizeof growth);
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    return growth;
}

TEST(Elf, ReadsNoMoreThanTheProgramHeadersOfAHugeFile) {
    // A million section headers, counted in section 0 as the extended numbering does, fill a file of 64 MiB.
    constexpr std::uint64_t table = 4096;
    std::string start = elf(
        table, {{0, 1000}}, +[](Elf64_Ehdr& header) {
            header.e_shoff = table;
            header.e_shentsize = sizeof(Elf64_Shdr);
            header.e_shnum = 0;
        });
    Elf64_Shdr first{};
    // A million headers of 64 bytes are 64,000,000 bytes. With the 4096 before them they fit in
    // the 64 MiB below, so the table is not refused as cut off.
    first.sh_size = 1'000'000;
    start.append(reinterpret_cast<const char*>(&first), sizeof first);

    const support::TemporaryFile scratch(support::temporary_location());
    scratch.file().write_all(start);
    // Extending the file leaves a hole that reads as zeros, so the size costs hardly any disk
    // space.
    ASSERT_EQ(::ftruncate(scratch.file().get(), std::int64_t{64} << 20), 0);

    // The limit is 40 MiB, counted in KiB, while the section headers alone would take about 61
    // MiB.
    EXPECT_LT(peak_growth_of([&] { executable_ranges(scratch.file()); }), 40U << 10);
    // The child discards both result and error of the step, so this second call shows that it
    // succeeds.
    const std::vector<ByteRange> ranges = executable_ranges(scratch.file());
    ASSERT_EQ(ranges.size(), 1U);
    EXPECT_EQ(ranges[0].offset, 0U);
    EXPECT_EQ(ranges[0].length, 4096U);
}

} // namespace
} // namespace mirkelvm
