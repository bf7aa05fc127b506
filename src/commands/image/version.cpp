#include "commands/image/version.h"

#include "commands/build/steps.h"
#include "commands/output.h"
#include "support/files.h"
#include "support/log.h"

namespace mirkelvm {
namespace {

using namespace image::version;
using mirkel_core::ImageVersion;

constexpr support::Logger logger("mirkelvm::commands::image::version");

void run(const CreateArgs& args, const CliData& data) {
    build::as_root(logger, [&] { create(args, data); });
}

void run(const UploadArgs& args, const CliData& data) {
    data.require_login();
    const auto record = document::from_json<ImageVersion>(support::read_text_file(args.file));
    data.resolve_organization(args.org); // demanded, though no part of the request
    upload_version(data, record);
}

void run(const ListArgs& args, const CliData& data) {
    const auto api = data.api();
    const ObjectId image = data.resolve_image(args.image);
    logger.child("list").debug("listing image versions for image {}", image);
    Table table{"Image ID", "Version ID", "Version Name"};
    for (const ImageVersion& record : api.list_image_versions(image)) {
        table.add_row(record.image, record._id, record.version);
    }
    table.print();
}

void run(const ShowArgs& args, const CliData& data) {
    const auto api = data.api();
    logger.child("show").debug("showing image version {}", args.id);
    print_record(api.get_image_version(args.id), "Image version not found.");
}

void run(const DeleteArgs& args, const CliData& data) {
    const auto api = data.api();
    logger.child("delete").debug("deleting image version {}", args.id);
    print_line(api.delete_image_version(args.id) ? "Image version deleted."
                                                 : "Image version not deleted. Is the ID correct?");
}

} // namespace

void run_image_version_command(const ImageVersionCommand& command, const CliData& data) {
    std::visit([&](const auto& args) { run(args, data); }, command);
}

void upload_version(const CliData& data, const ImageVersion& record) {
    print_line(data.api().create_image_version(record).to_string());
}

} // namespace mirkelvm
