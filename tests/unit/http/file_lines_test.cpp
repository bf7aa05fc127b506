#include "checks.h"
#include "http/file_lines.h"
#include "http/pass_phrase.h"
#include "support/descriptor.h"
#include "support/owned.h"
#include "support/temporary.h"

#include <fcntl.h>
#include <openssl/pem.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace http {
namespace {

using testing::ElementsAre;
using testing::Gt;
using testing::Pair;

// A certificate that signed itself, to be read and never trusted, and the same encrypted with an empty pass phrase.
constexpr std::string_view certificate = R"(-----BEGIN CERTIFICATE-----
MIIBjjCCATOgAwIBAgIUQmhg59UJJyYFrQQeqPTzby2nrYAwCgYIKoZIzj0EAwIw
HDEaMBgGA1UEAwwRcmVhZCwgbm90IHRydXN0ZWQwHhcNMjcwMTAzMTQyODQzWhcN
MjcwMTA0MTQyODQzWjAcMRowGAYDVQQDDBFyZWFkLCBub3QgdHJ1c3RlZDBZMBMG
ByqGSM49AgEGCCqGSM49AwEHA0IABJzVpJzsTdGIFs68ag610F5i6lFg6RPGfkZ5
mAhc0VIq1RiuaI55f5ivPNaw4g38QSHCvaLkyW4M6zzSaBk9pEajUzBRMB0GA1Ud
DgQWBBTzjq4HQzdrlUnZqgcTVyceaBvVGjAfBgNVHSMEGDAWgBTzjq4HQzdrlUnZ
qgcTVyceaBvVGjAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0kAMEYCIQCA
t1bXSoumRpLTd838pY+MXSJAv6JzqTd022TIHEtiHQIhAJDv93GmLvlSSyhLBM4V
Ydnn5/jwcmnscmeAA88xlGEH
-----END CERTIFICATE-----
)";
constexpr std::string_view encrypted = R"(-----BEGIN CERTIFICATE-----
Proc-Type: 4,ENCRYPTED
DEK-Info: AES-128-CBC,5E608E0DBFEBEEF6A1A6BD9193086CE4

op7YysFYhdVkeudx9PeEEVshQaDdO3qecnH7m1ampSsdieSwHYIndRcgZCjQ4KZo
Rjgm7PQ7Ir3oiibhRQYnxv0kNjuegtBsTgdnXnAANOZFadRD+Fb0sFl1tX/XGVlv
kDM4Tt+M75B5ZQUbGPhQzF3mNytENoQGeruhFw7FWosMb1IPTCQpZVtpYAV5h2Qy
8aMQIBTLaeM4zHqehwEhTArT55v7q9YEou2g1n6JTX/sDL5XBVtvzyKAn/cC/jco
EhV72Vb9BcH6trQyCol5TUSnFZSxhl6297UgOpKGx0PUSQ4LfoJnajlZ3p0zg4fc
u9cA0ZyEdeu0e2xl2Vur5K7UzRZpU3x1o8x3jVc6xcIBNfpIvt18zwkjS++snNUK
ikTh6NR/fsUOAoVK1WQZXsROVVK2anGRRVInRndxypUg5bEIUG149aLIMdcLOYrT
Y8imaCm9nARg/otov0w/UHS7onEMp+Ez9ErfxOqAIcosHQ+HwvazojAY1dLjjfiu
TQFlincVkordffY6Jh4xdOAybC/d4Qr1LWR7gqc1TG4=
-----END CERTIFICATE-----
)";

/// How often each operation was asked of a BIO, by its `BIO_CB_` number.
using Operations = std::map<int, int>;

long count(BIO* bio, int operation, const char* /*argument*/, std::size_t /*length*/, int /*number*/, long /*value*/,
           int result, std::size_t* /*processed*/) {
    if ((operation & BIO_CB_RETURN) != 0) {
        return result;
    }
    ++(*reinterpret_cast<Operations*>(BIO_get_callback_arg(bio)))[operation];
    return 1;
}

void free_infos(STACK_OF(X509_INFO) * infos) {
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
}

int read_as_a_file(BIO* lines) {
    const support::Owned<STACK_OF(X509_INFO), free_infos> infos(
        PEM_X509_INFO_read_bio(lines, nullptr, empty_pass_phrase, nullptr));
    return infos ? sk_X509_INFO_num(infos.get()) : -1;
}

int read_as_a_directory_entry(BIO* lines) {
    int read = 0;
    while (
        const support::Owned<X509, X509_free> one{PEM_read_bio_X509_AUX(lines, nullptr, empty_pass_phrase, nullptr)}) {
        ++read;
    }
    return read;
}

// What the comment of read_file_lines says of OpenSSL's PEM readers: they ask their source for lines, and for nothing
// else. A BIO that answers every call, a memory BIO, tells which they make, since its callback sees each;
// read_file_lines answers only those, and so an unanswered call would never reach its callback. Over the lines of a
// file they read as much. The text has a line of text, one longer than any that OpenSSL takes at once, and a block with
// a header.
TEST(ReadFileLines, AnswerAllThatThePemReadersOfOpenSslAskOfTheirSource) {
    const std::string text = "text\n" + std::string(certificate) + std::string(1000, 'x') + "\n" +
                             std::string(encrypted) + std::string(certificate);
    const support::TemporaryDirectory directory;
    const std::string path = directory.path() + "/roots.pem";
    support::write_all(support::Descriptor::open(path, O_WRONLY | O_CREAT, 0600).get(), text);

    for (const auto read : {read_as_a_file, read_as_a_directory_entry}) {
        const support::Owned<BIO, BIO_free> memory(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
        Operations operations;
        BIO_set_callback_ex(memory.get(), count);
        BIO_set_callback_arg(memory.get(), reinterpret_cast<char*>(&operations));
        EXPECT_EQ(read(memory.get()), 3);
        BIO_set_callback_ex(memory.get(), nullptr);
        EXPECT_THAT(operations, ElementsAre(Pair(BIO_CB_GETS, Gt(0))));

        int from_file = 0;
        read_file_lines(path, [&](BIO* lines) { from_file = read(lines); });
        EXPECT_EQ(from_file, 3);
    }
}

/// The lines that OpenSSL's PEM reader takes of a source: it asks for 256 bytes at a time.
std::vector<std::string> lines_of(BIO* lines) {
    std::vector<std::string> taken;
    std::array<char, 256> line{};
    while (BIO_gets(lines, line.data(), static_cast<int>(line.size())) > 0) {
        taken.emplace_back(line.data());
    }
    return taken;
}

// The roots of `--ca-certificate` are read into memory at start, and then read as a file of them is: line by line as
// `fgets` gives them, in pieces of 255 bytes, and up to a NUL. Where a line begins with one, it ends the file.
TEST(ReadTextLines, GiveTheLinesOfAFileThatHoldsTheText) {
    using namespace std::string_literals;
    using Lines = std::vector<std::string>;
    const std::string piece(255, 'x');
    const std::vector<std::pair<std::string, Lines>> cases{
        {"", {}},
        {"no end of line", {"no end of line"}},
        {"one\ntwo\n", {"one\n", "two\n"}},
        {piece + piece + "xx\nafter\n", {piece, piece, "xx\n", "after\n"}},
        {"a NUL\0 cuts a line\nafter\n"s, {"a NUL", "after\n"}},
        {"before\n\0 ends it\nafter\n"s, {"before\n"}},
    };
    const support::TemporaryDirectory directory;
    const std::string path = directory.path() + "/roots.pem";
    for (const auto& [text, lines] : cases) {
        support::write_all(support::Descriptor::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600).get(), text);
        Lines from_file{"not read"};
        Lines from_text{"not read"};
        read_file_lines(path, [&](BIO* source) { from_file = lines_of(source); });
        read_text_lines(text, [&](BIO* source) { from_text = lines_of(source); });
        EXPECT_EQ(from_file, lines) << text;
        EXPECT_EQ(from_text, lines) << text;
    }
}

} // namespace
} // namespace http
