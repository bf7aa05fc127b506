"""The Kalvo digest of a program, read here from its bytes and not with libelf: one SHA-256 over the pages of each
executable load segment, in the order of the program header table, as the kernel maps them."""

import hashlib
import struct

PAGE = 4096
PT_LOAD = 1
PF_X = 1

# By ELF class: the format of e_phoff and where it lies, where e_phentsize and e_phnum lie, and the layout of a
# program header with the places of p_type, p_flags, p_offset and p_filesz in it.
CLASSES = {
    1: ("I", 0x1C, 0x2A, "IIIIIIII", (0, 6, 1, 4)),
    2: ("Q", 0x20, 0x36, "IIQQQQQQ", (0, 1, 2, 5)),
}


def kalvo_digest(program):
    if program[:4] != b"\x7fELF" or program[4] not in CLASSES or program[5] not in (1, 2):
        raise ValueError("not an ELF file")
    order = "<" if program[5] == 1 else ">"
    offset_format, offset_at, counts_at, header, (p_type, p_flags, p_offset, p_filesz) = CLASSES[program[4]]
    (table,) = struct.unpack_from(order + offset_format, program, offset_at)
    entry_size, entries = struct.unpack_from(order + "HH", program, counts_at)

    digest = hashlib.sha256()
    for index in range(entries):
        fields = struct.unpack_from(order + header, program, table + index * entry_size)
        if fields[p_type] == PT_LOAD and fields[p_flags] & PF_X and fields[p_filesz]:
            start = fields[p_offset] // PAGE * PAGE
            end = -(-(fields[p_offset] + fields[p_filesz]) // PAGE) * PAGE
            if end > len(program):
                raise ValueError(f"program header {index} reaches beyond the file")
            digest.update(program[start:end])
    return digest.hexdigest()
