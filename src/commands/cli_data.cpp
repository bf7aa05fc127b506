#include "commands/cli_data.h"

namespace mirkelvm {
namespace {

ObjectId resolve(const std::optional<ObjectId>& option, const std::optional<Context>& context, std::string_view what) {
    if (option) {
        return *option;
    }
    if (!context) {
        support::fail("No {} specified.", what);
    }
    return context->id;
}

std::string prompt_part(char separator, const std::optional<Context>& context) {
    return context ? separator + context->name : "";
}

} // namespace

const std::string& CliData::get_subject() const {
    if (!subject) {
        support::fail("Not logged in");
    }
    return subject->sub.to_string();
}

void CliData::require_login() const {
    if (!subject) {
        support::fail("You must login before making this call.");
    }
}

mirkel_api::RestApi CliData::api() const {
    get_subject();
    return {base_url, client};
}

ObjectId CliData::resolve_organization(const std::optional<ObjectId>& option) const {
    return resolve(option, organization_context, "organization");
}

ObjectId CliData::resolve_image(const std::optional<ObjectId>& option) const {
    return resolve(option, image_context, "image");
}

ObjectId CliData::resolve_server(const std::optional<ObjectId>& option) const {
    return resolve(option, server_context, "server");
}

std::string get_prompt(const CliData& data) {
    const std::string user =
        data.subject ? data.subject->nickname.value_or(data.subject->name.value_or(data.get_subject())) : "mirkelvm";
    return user + prompt_part('@', data.organization_context) + prompt_part(':', data.image_context) +
           prompt_part('-', data.server_context);
}

} // namespace mirkelvm
