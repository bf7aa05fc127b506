/*
 * Defines three families of errors: events that disagree with an approval list, logs that cannot
 * be read, and a general one that wraps both. The type arguments of a case are the values it
 * carries, and they correspond in number and order to the placeholders of its message. A change to
 * one side needs the same change to the other.
 */
#pragma once

// The vocabulary of IMA appraisal. Building an image meets only `ImaError::InvalidPath`.

#include "core/ima/log.h"
#include "core/path_error.h"
#include "support/error.h"

namespace mma {

/// Why an event does not agree with an approval list.
struct EventRecordError : support::EnumError<EventRecordError> {
    using EnumError::EnumError;

    // The cases of this family carry the whole event record, so that the message can show which
    // entry was at fault.
    static constexpr Case<EventRecord> LogViolation{"LogViolation", "IMA log violation found in event record: {}."};
    static constexpr Case<EventRecord> TemplateDataDigestMismatch{
        "TemplateDataDigestMismatch",
        "The template data digest does not match the calculated template data digest: {}."};
    // Concerns a file that the list does not name; `DigestMismatch` is for a digest that differs
    // from the approved one.
    static constexpr Case<EventRecord> FileNotInApprovalList{
        "FileNotInApprovalList", "The file in the event record is not in the approval list: {}."};
    static constexpr Case<EventRecord> DigestMismatch{
        "DigestMismatch", "The digest for the event record does not match the approval list: {}."};
    // The digests of an event may be SHA-1, while `ImaApprovalList` holds SHA-256 ones only, so
    // the two can differ in kind as well as in value.
    static constexpr Case<EventRecord> TemplateHashFunctionMismatch{
        "TemplateHashFunctionMismatch",
        "The template hash function does not match the hash function in the approval list: {}."};
};

/// Why a measurement log cannot be read.
struct ImaDeserializationError : support::EnumError<ImaDeserializationError> {
    using EnumError::EnumError;

    static constexpr Case<std::string> UnsupportedHashAlgorithm{"UnsupportedHashAlgorithm",
                                                                "Invalid or unsupported hash algorithm detected: {}."};
    static constexpr Case<std::string> UnsupportedTemplate{"UnsupportedTemplate",
                                                           "Invalid or unsupported template detected: {}."};
    // Carries the failure as text, so a handler cannot tell the causes apart by type.
    static constexpr Case<std::string> Io{"Io", "IO error encountered while deserializing IMA log: {}."};
    static constexpr Case<std::string> Utf8Conversion{"Utf8Conversion", "Error converting {} to UTF-8 encoded string."};
    // The expected length comes first and the found one second. Both have the same type, so the
    // compiler will not notice a swap.
    static constexpr Case<std::uint32_t, std::uint32_t> TemplateLength{"TemplateLength",
                                                                       "Expected template length of {} but found {}"};
    static constexpr Case<> EndOfFile{"EndOfFile", "Unexpectedly reached end of file"};
};

struct ImaError : support::EnumError<ImaError> {
    using EnumError::EnumError;

    static constexpr Case<> ApprovalListNotFound{"ApprovalListNotFound", "IMA approval list not found"};
    static constexpr Case<ImaDeserializationError> Deserialization{"Deserialization", "IMA deserialization error: {}"};
    // Within this struct the name means the case and hides the type `mma::EventRecord`.
    static constexpr Case<EventRecordError> EventRecord{"EventRecord", "IMA event record error: {}"};
    // Wraps the error that `ImaApprovalList::add_file_hash` throws for a path it refuses.
    static constexpr Case<mirkel_core::PathValidationError> InvalidPath{"InvalidPath", "Invalid IMA path detected: {}"};
    static constexpr Case<std::string> DigestCalculation{"DigestCalculation",
                                                         "Error while calculating the expected digest: {}"};
};

} // namespace mma
