/*
 * Names the ways in which an appraisal can fail, with a message format for each. The types given
 * to a `Case` are those of the values that fill its `{}` places, in that order, so types and
 * format have to change together.
 */
#pragma once

#include "core/file_hash.h"
#include "support/error.h"

namespace mirkel_core {

/// The vocabulary of Kalvo appraisal. Building an image meets only `InvalidCharacters` and `InvalidPath`.
struct KalvoError : support::EnumError<KalvoError> {
    using EnumError::EnumError;

    static constexpr Case<> ApprovalListNotFound{"ApprovalListNotFound",
                                                 "appraisal called but the target does not have an approval list"};
    // Both values have one type, so a swap would compile: the count goes first, then the size. A
    // count of 3 with a map of 2 reads "the count is 3 but the size of the map is 2".
    static constexpr Case<std::size_t, std::size_t> MismatchedCount{"MismatchedCount",
                                                                    "the count is {} but the size of the map is {}"};
    // The digest from the approval list goes before the measured one. Both have the same type, so
    // the compiler does not catch a reversal.
    static constexpr Case<ObjectType, Sha256Digest, Sha256Digest> HashMismatch{
        "HashMismatch", "approval list entry for {} is {} but measurement is {}"};
    static constexpr Case<> HmacFailure{"HmacFailure", "HMAC verification failed"};
    static constexpr Case<Sha256Digest> ExecutableHeap{"ExecutableHeap", "executable heap: {}"};
    static constexpr Case<Sha256Digest> ExecutableStack{"ExecutableStack", "executable stack: {}"};
    static constexpr Case<Sha256Digest> ExecutableAnonymousRegion{"ExecutableAnonymousRegion",
                                                                  "executable anonymous region: {}"};
    // Carries no value, so the message does not show the string; `InvalidPath` does quote its
    // path.
    static constexpr Case<> InvalidCharacters{"InvalidCharacters", "invalid characters found in string"};
    static constexpr Case<std::string, ObjectHash> InvalidCodeRegion{"InvalidCodeRegion",
                                                                     "invalid code region found in process {}: {}"};
    static constexpr Case<std::string> InvalidPath{"InvalidPath", "path is invalid: {}"};
    static constexpr Case<std::string, std::string, Sha256Digest> SharedLibraryInStaticExecutable{
        "SharedLibraryInStaticExecutable", "shared library found in static process {}: {} {}"};
    static constexpr Case<> InvalidSignature{"InvalidSignature", "invalid signature"};
    static constexpr Case<std::string> InvalidElfFile{"InvalidElfFile", "invalid ELF file: {}"};
    static constexpr Case<> MultipleVdsoRegions{"MultipleVdsoRegions", "multiple VDSO regions found"};
    static constexpr Case<> NoVerificationKey{"NoVerificationKey", "no verification key found"};
};

} // namespace mirkel_core
