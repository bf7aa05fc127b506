#include "commands/image/image.h"

#include "commands/output.h"
#include "support/log.h"

namespace mirkelvm {
namespace {

using namespace image;
using mirkel_core::Image;

constexpr support::Logger logger("mirkelvm::commands::image");

void run(const CreateArgs& args, const CliData& data) {
    const auto api = data.api();
    const Image record = Image::create(data.resolve_organization(args.org), args.name);
    logger.child("create").debug("creating image '{}'", args.name);
    print_line(fmt::format("Image '{}' created with ID {}.", args.name, api.create_image(record)));
}

void run(const ListArgs& args, const CliData& data) {
    const auto api = data.api();
    const ObjectId organization = data.resolve_organization(args.org);
    logger.child("list").debug("listing images for organization {}", organization);
    Table table{"Organization ID", "Image ID", "Image Name"};
    for (const Image& record : api.list_images(organization)) {
        table.add_row(record.organization, record._id, record.name);
    }
    table.print();
}

void run(const ShowArgs& args, CliData& data) {
    const auto api = data.api();
    const ObjectId id = data.resolve_image(args.id);
    logger.child("show").debug("showing image {}", id);
    const auto found = api.get_image(id);
    print_record(found, "Image not found.");
    if (found) {
        data.image_context = {found->name.to_string(), found->_id};
    }
}

void run(const DeleteArgs& args, CliData& data) {
    const auto api = data.api();
    const ObjectId id = data.resolve_image(args.id);
    logger.child("delete").debug("deleting image {}", id);
    if (api.delete_image(id)) {
        print_line("Image successfully deleted.");
        data.image_context.reset();
    } else {
        print_line("Image not deleted.");
    }
}

void run(const ImageVersionCommand& command, const CliData& data) {
    run_image_version_command(command, data);
}

} // namespace

void run_image_command(const ImageCommand& command, CliData& data) {
    std::visit([&](const auto& args) { run(args, data); }, command);
}

} // namespace mirkelvm
