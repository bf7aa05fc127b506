/*
 * Defines images, their versions and the errors for bad names. An image points to its organization
 * and a version points to its image by identifier, so the records are stored separately. The
 * `create` functions check names and give out identifiers, while `describe` maps the members to
 * document keys.
 */
#pragma once

#include "core/ima/approval.h"
#include "core/kalvo/version.h"
#include "core/object_id.h"
#include "document/record.h"

#include <string>

namespace mirkel_core {

// Image names and version names have separate cases for the same three faults, so the caller can
// tell which of the two was refused.
struct ImageError : support::EnumError<ImageError> {
    using EnumError::EnumError;

    static constexpr Case<> NameContainsInvalidCharacters{"NameContainsInvalidCharacters",
                                                          "name contains invalid characters"};
    static constexpr Case<> NameEmpty{"NameEmpty", "name is empty string"};
    // Carries the length that was found, in bytes, not the limit.
    static constexpr Case<std::size_t> NameTooLong{"NameTooLong", "name is too long: {}"};
    static constexpr Case<> VersionContainsInvalidCharacters{"VersionContainsInvalidCharacters",
                                                             "version contains invalid characters"};
    static constexpr Case<> VersionEmpty{"VersionEmpty", "version name is empty string"};
    static constexpr Case<std::size_t> VersionNameTooLong{"VersionNameTooLong", "version name is too long: {}"};
};

class ImageName {
public:
    /// Throws `ImageError`.
    static ImageName from_str(std::string_view text);
    const std::string& to_string() const { return text_; }

private:
    // Takes the text unchecked, so it is private and `from_str` calls it after the check.
    explicit ImageName(std::string_view text) : text_(text) {}

    std::string text_;
};

struct Image {
    ObjectId _id;
    // Kept as given: `create` does not look up whether such an organization exists.
    ObjectId organization;
    ImageName name;

    /// A record with a fresh identifier. Throws `ImageError`.
    static Image create(ObjectId organization, std::string_view name);

    // A key that is not listed here makes reading fail, so a new member needs its entry before
    // documents may contain it.
    static auto describe() {
        using namespace document;
        return record("Image", required("_id", &Image::_id), required("organization", &Image::organization),
                      required("name", &Image::name))
            .refusing_unknown_keys();
    }
};

/// One built and measured state of an image.
struct ImageVersion {
    ObjectId _id;
    // The identifier of the `Image` that this is a version of, likewise not looked up.
    ObjectId image;
    /// Checked by `create`; taken as it is from a record.
    std::string version;
    // Both approval lists are required keys, so a version without one of them cannot be read even
    // if that list would be empty.
    ImaApprovalList ima_approval_list;
    KalvoImageVersionData kalvo_approval_list;

    /// A record with a fresh identifier. Throws `ImageError`.
    static ImageVersion create(ObjectId image, std::string_view version, ImaApprovalList ima_approval_list,
                               KalvoImageVersionData kalvo_approval_list);

    static auto describe() {
        using namespace document;
        return record("ImageVersion", required("_id", &ImageVersion::_id), required("image", &ImageVersion::image),
                      required("version", &ImageVersion::version),
                      required("ima_approval_list", &ImageVersion::ima_approval_list),
                      required("kalvo_approval_list", &ImageVersion::kalvo_approval_list));
    }
};

} // namespace mirkel_core
