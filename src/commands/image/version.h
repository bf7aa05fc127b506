#pragma once

#include "commands/cli_data.h"
#include "commands/image/version_create.h"

#include <variant>

namespace mirkelvm {
namespace image::version {

struct UploadArgs {
    std::optional<ObjectId> org;
    std::string file;
};

// The three commands below accept `org` and do not use it. Only `list` uses `image`.

struct ListArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> image;
};

struct ShowArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> image;
    ObjectId id;
};

struct DeleteArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> image;
    ObjectId id;
};

} // namespace image::version

using ImageVersionCommand =
    std::variant<image::version::CreateArgs, image::version::UploadArgs, image::version::ListArgs,
                 image::version::ShowArgs, image::version::DeleteArgs>;

void run_image_version_command(const ImageVersionCommand& command, const CliData& data);

/// Sends a version to the console, under its own image, and prints the identifier that it gets there.
void upload_version(const CliData& data, const mirkel_core::ImageVersion& record);

} // namespace mirkelvm
