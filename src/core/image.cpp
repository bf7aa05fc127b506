/*
 * Creates images and their versions, checking the name before a record is returned. Image names
 * and version names go through the same check, each with its own limits and errors from a constant
 * rule.
 */
#include "core/image.h"

#include "support/text.h"

namespace mirkel_core {
namespace {

// Holds the cases to throw along with the limits, so that one `check` can report errors specific
// to each kind of name.
struct NameRule {
    std::size_t longest;
    /// What may stand beside letters and digits.
    std::string_view punctuation;
    ImageError::Case<std::size_t> too_long;
    ImageError::Case<> empty;
    ImageError::Case<> invalid;

    void check(std::string_view text) const {
        // An overlong name is reported by its length in bytes, whatever characters it holds.
        if (text.size() > longest) {
            throw ImageError(too_long, text.size());
        }
        if (text.empty()) {
            throw ImageError(empty);
        }
        if (!support::is_alphanumeric_or(text, punctuation)) {
            throw ImageError(invalid);
        }
    }
};

constexpr NameRule image_names{100, " -._", ImageError::NameTooLong, ImageError::NameEmpty,
                               ImageError::NameContainsInvalidCharacters};
// Stricter than image names: `1.0-rc` passes, but `1.0_rc` and `1.0 rc` are refused.
constexpr NameRule version_names{64, "-.", ImageError::VersionNameTooLong, ImageError::VersionEmpty,
                                 ImageError::VersionContainsInvalidCharacters};

} // namespace

ImageName ImageName::from_str(std::string_view text) {
    image_names.check(text);
    return ImageName(text);
}

Image Image::create(ObjectId organization, std::string_view name) {
    return {ObjectId::generate(), organization, ImageName::from_str(name)};
}

ImageVersion ImageVersion::create(ObjectId image, std::string_view version, ImaApprovalList ima_approval_list,
                                  KalvoImageVersionData kalvo_approval_list) {
    // Throws before an identifier is generated or the approval lists are moved from.
    version_names.check(version);
    return {ObjectId::generate(), image, std::string(version), std::move(ima_approval_list),
            std::move(kalvo_approval_list)};
}

} // namespace mirkel_core
