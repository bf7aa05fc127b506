#pragma once

#include "api/rest.h"
#include "core/name.h"
#include "core/object_id.h"
#include "http/client.h"

#include <optional>
#include <string>

namespace mirkelvm {

using mirkel_core::ObjectId;

/// The signed-in user.
struct SubjectInfo {
    mirkel_core::Name<mirkel_core::SubjectNameValidator> sub;
    std::optional<std::string> name;
    std::optional<std::string> nickname;
    std::optional<std::string> email;
};

/// A record that later commands take when their option is left out.
struct Context {
    std::string name;
    ObjectId id;
};

/// The state of the running program.
struct CliData {
    /// The PEM text of `--ca-certificate`.
    std::optional<std::string> root_certificate;
    std::string base_url;
    http::Client client;
    bool interactive = false;

    std::optional<SubjectInfo> subject{};
    std::optional<Context> organization_context{};
    std::optional<Context> image_context{};
    std::optional<Context> server_context{};

    /// The subject identifier of the signed-in user. Fails with "Not logged in".
    const std::string& get_subject() const;

    /// The check that uploads and builds make before they read anything.
    void require_login() const;

    /// The console, for a signed-in user. Fails like `get_subject`.
    mirkel_api::RestApi api() const;

    // Each gives the option if there is one, else what the context holds, else fails.
    ObjectId resolve_organization(const std::optional<ObjectId>& option) const;
    ObjectId resolve_image(const std::optional<ObjectId>& option) const;
    ObjectId resolve_server(const std::optional<ObjectId>& option) const;
};

/// `user@organization:image-server`, less what is absent.
std::string get_prompt(const CliData& data);

} // namespace mirkelvm
