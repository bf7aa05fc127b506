#include "commands/organization.h"

#include "commands/output.h"
#include "support/log.h"

namespace mirkelvm {
namespace {

using namespace organization;

constexpr support::Logger logger("mirkelvm::commands::organization");

void run(const ListArgs& /*args*/, const CliData& data) {
    const auto api = data.api();
    logger.child("list").debug("listing organizations");
    Table table{"Organization ID", "Organization Name"};
    for (const auto& [id, name] : api.list_organizations()) {
        table.add_row(id, name);
    }
    table.print();
}

void run(const ShowArgs& args, CliData& data) {
    const auto api = data.api();
    const ObjectId id = ObjectId::parse_str(args.id);
    logger.child("show").debug("showing organization {}", id);
    const auto found = api.get_organization(id);
    print_record(found, "Organization not found.");
    if (found) {
        data.organization_context = {found->name.to_string(), found->_id};
        data.image_context.reset();
    }
}

} // namespace

void run_organization_command(const OrganizationCommand& command, CliData& data) {
    std::visit([&](const auto& args) { run(args, data); }, command);
}

} // namespace mirkelvm
