// Any archive, sound or damaged, unpacks or fails with an error, and nothing leaves the destination: no entry is
// written outside it, and no link that is unpacked leads out of it. The archive is unpacked over a former toolchain,
// which stays as it was, and whose file of a name that no archive here has is kept.
//
// The first byte chooses the kind of input. Either the rest is the gzip file itself, or it describes tar entries from
// a small vocabulary of names, which are packed with correct checksums and compressed, and then perhaps cut or damaged.

#include "commands/toolchain/unpack.h"
#include "support/error.h"
#include "support/files.h"
#include "support/temporary.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

namespace {

using support::Descriptor;

constexpr const char* top = "t";

class Input {
public:
    explicit Input(std::span<const std::uint8_t> data) : data_(data) {}

    bool empty() const { return data_.empty(); }

    std::uint8_t byte() {
        if (data_.empty()) {
            return 0;
        }
        const std::uint8_t value = data_.front();
        data_ = data_.subspan(1);
        return value;
    }

    std::string take(std::size_t count) {
        count = std::min(count, data_.size());
        std::string taken(reinterpret_cast<const char*>(data_.data()), count);
        data_ = data_.subspan(count);
        return taken;
    }

    /// Names and link targets, from pieces that make every kind of path likely.
    std::string path() {
        constexpr std::array<const char*, 10> pieces{"t", "/", "..", ".", "a", "b", "current", "/t/", "\xc3\xa9", "//"};
        std::string path;
        for (int count = byte() % 6 + 1; count > 0; --count) {
            path += pieces.at(byte() % pieces.size());
        }
        return path;
    }

private:
    std::span<const std::uint8_t> data_;
};

/// Octal digits in all of the field but its last byte.
void put_octal(char* field, std::size_t width, std::uint64_t value) {
    for (std::size_t index = width - 1; index-- > 0; value >>= 3) {
        field[index] = static_cast<char>('0' + (value & 7));
    }
}

std::string pax_record(const std::string& key, const std::string& value) {
    const std::string body = " " + key + "=" + value + "\n";
    std::size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length) {
        ++length;
    }
    return std::to_string(length) + body;
}

/// Where the content of a sparse entry lies in its file, which holes fill up to `size`.
struct Sparse {
    std::uint64_t offset;
    std::uint64_t size;
};

/// One ustar header, or a GNU one for a sparse entry, and its content, padded to whole blocks.
std::string tar_entry(char type, unsigned mode, const std::string& name, const std::string& link,
                      const std::string& content, const Sparse& sparse) {
    std::array<char, 512> header{};
    std::memcpy(header.data(), name.data(), std::min<std::size_t>(name.size(), 100));
    put_octal(&header[100], 8, mode);
    put_octal(&header[108], 8, 0);
    put_octal(&header[116], 8, 0);
    put_octal(&header[124], 12, content.size());
    put_octal(&header[136], 12, 1234567);
    header[156] = type;
    std::memcpy(&header[157], link.data(), std::min<std::size_t>(link.size(), 100));
    if (type == 'S') {
        std::memcpy(&header[257], "ustar  ", 8);
        put_octal(&header[386], 12, sparse.offset);
        put_octal(&header[398], 12, content.size());
        put_octal(&header[483], 12, sparse.size);
    } else {
        std::memcpy(&header[257],
                    "ustar\0"
                    "00",
                    8);
    }
    std::memset(&header[148], ' ', 8);
    unsigned sum = 0;
    for (const char c : header) {
        sum += static_cast<unsigned char>(c);
    }
    put_octal(&header[148], 7, sum);
    header[154] = '\0';

    std::string entry(header.data(), header.size());
    entry += content;
    entry.resize((entry.size() + 511) / 512 * 512, '\0');
    return entry;
}

std::string tar(Input& input) {
    constexpr std::array<char, 9> types{'0', '0', '1', '2', '2', '5', '6', 'x', 'S'};
    std::string packed;
    while (!input.empty()) {
        const char type = types.at(input.byte() % types.size());
        const unsigned mode = (input.byte() | input.byte() << 8) & 07777;
        const std::string name = input.path();
        const std::string link = input.path();
        std::string content;
        Sparse sparse{};
        if (type == '0') {
            content = input.take(input.byte() % 64);
        } else if (type == 'S') {
            // Holes before and after the data, of any size up to what the fields hold.
            sparse.offset = std::uint64_t{input.byte()} << input.byte() % 34;
            content = input.take(input.byte() % 64);
            sparse.size = sparse.offset + content.size() + (std::uint64_t{input.byte()} << input.byte() % 34);
        } else if (type == 'x') {
            // A name or target longer than a ustar field, or one that the next header states otherwise.
            content = pax_record("path", name + name) + pax_record("linkpath", link);
        }
        packed += tar_entry(type, mode, name, link, content, sparse);
    }
    if (input.byte() % 2 == 0) {
        packed += std::string(1024, '\0');
    }
    return packed;
}

std::string gzip(const std::string& data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::abort();
    }
    std::string compressed(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        std::abort();
    }
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return compressed;
}

std::string archive(Input& input) {
    const std::uint8_t kind = input.byte();
    if (kind % 4 == 0) {
        return input.take(SIZE_MAX);
    }
    const std::uint8_t damage = input.byte();
    const std::size_t where = input.byte() | input.byte() << 8;
    std::string file = gzip(tar(input));
    switch (kind % 4) {
    case 2:
        file.resize(where % file.size());
        break;
    case 3:
        file[where % file.size()] ^= static_cast<char>(1 << damage % 8);
        break;
    default:
        break;
    }
    return file;
}

/// A directory with the destination and, beside it, what must stay as it is: a file, and the former toolchain.
struct Sandbox {
    Sandbox() {
        support::make_directory(base.path() + "/outside");
        Descriptor::open(outside_file, O_WRONLY | O_CREAT, 0600).write_all("untouched");
        support::make_directory(former_path);
        const mirkelvm::RootedTree former(former_path);
        former.create_file("kept").write_all("former");
        former.ensure_directory("a");
        former.create_file("a/kept").write_all("former");
        former.make_symlink("a/link", "kept");
    }

    support::TemporaryDirectory base;
    std::string destination = base.path() + "/destination";
    std::string outside_file = base.path() + "/outside/file";
    std::string former_path = base.path() + "/former";
};

std::string content_of(const std::string& path) {
    return Descriptor::open(path, O_RDONLY | O_NOFOLLOW).read_all();
}

std::string target_of(const std::string& path) {
    std::array<char, 64> target{};
    const auto length = support::check(::readlink(path.c_str(), target.data(), target.size()));
    return {target.data(), static_cast<std::size_t>(length)};
}

bool untouched(const Sandbox& sandbox) {
    const Descriptor file = Descriptor::open(sandbox.outside_file, O_RDONLY);
    const std::string& former = sandbox.former_path;
    return file.read_all() == "untouched" && file.status().st_nlink == 1 &&
           support::list_directory(sandbox.base.path()).size() == 3 &&
           support::list_directory(sandbox.base.path() + "/outside").size() == 1 &&
           support::list_directory(former).size() == 2 && support::list_directory(former + "/a").size() == 2 &&
           content_of(former + "/kept") == "former" && content_of(former + "/a/kept") == "former" &&
           target_of(former + "/a/link") == "kept";
}

const Descriptor* unpacked = nullptr;
std::size_t unpacked_prefix = 0;

/// Kills the run at anything that a sound unpack cannot have left.
int judge(const char* path, const struct stat* status, int kind, FTW* /*walk*/) {
    if ((status->st_mode & 07000) != 0) {
        std::abort();
    }
    if (kind == FTW_SL) {
        try {
            support::open_within(*unpacked, path + unpacked_prefix, O_PATH);
        } catch (const support::SystemError& error) {
            if (error.code() == EXDEV) {
                std::abort();
            }
        }
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Sandbox sandbox;
    Input input({data, size});
    const Descriptor file(::memfd_create("archive", MFD_CLOEXEC));
    file.write_all(archive(input));

    support::make_directory(sandbox.destination);
    const mirkelvm::RootedTree destination(sandbox.destination);
    bool sound = true;
    bool found = false;
    try {
        found = mirkelvm::decompress_file("/proc/self/fd/" + std::to_string(file.get()), destination, top,
                                          Descriptor::open(sandbox.former_path, O_RDONLY | O_DIRECTORY));
    } catch (const support::Error&) {
        sound = false;
    }
    if (sound) {
        if (found && content_of(sandbox.destination + "/kept") != "former") {
            std::abort();
        }
        const Descriptor root = Descriptor::open(sandbox.destination, O_PATH | O_DIRECTORY);
        unpacked = &root;
        unpacked_prefix = sandbox.destination.size();
        nftw(sandbox.destination.c_str(), judge, 16, FTW_PHYS);
        unpacked = nullptr;
    }
    if (!untouched(sandbox)) {
        std::abort();
    }
    support::remove_tree(Descriptor::open(sandbox.base.path(), O_PATH | O_DIRECTORY), "destination");
    return 0;
}
