#pragma once

#include "commands/cli_data.h"
#include "commands/image/version.h"

#include <variant>

namespace mirkelvm {
namespace image {

struct CreateArgs {
    std::optional<ObjectId> org;
    std::string name;
};

struct ListArgs {
    std::optional<ObjectId> org;
};

// An identifier alone names an image. The two commands below accept `org` and do not use it.

struct ShowArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> id;
};

struct DeleteArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> id;
};

} // namespace image

using ImageCommand =
    std::variant<image::CreateArgs, image::ListArgs, image::ShowArgs, image::DeleteArgs, ImageVersionCommand>;

void run_image_command(const ImageCommand& command, CliData& data);

} // namespace mirkelvm
