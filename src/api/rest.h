#pragma once

#include "core/image.h"
#include "core/organization.h"
#include "core/server.h"
#include "http/client.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mirkel_api {

using mirkel_core::Alert;
using mirkel_core::Deployment;
using mirkel_core::Image;
using mirkel_core::ImageVersion;
using mirkel_core::ObjectId;
using mirkel_core::Organization;
using mirkel_core::Server;

/// The REST API of the Mirkel Console. Each operation is one request, is never retried, and throws `ApiError`.
/// A `create` or `add` gives the identifier that the console assigned; a `delete` tells whether it did delete.
class RestApi {
public:
    RestApi(std::string base_url, http::Client client) : base_url_(std::move(base_url)), client_(std::move(client)) {}

    std::vector<std::pair<ObjectId, std::string>> list_organizations() const;
    std::optional<Organization> get_organization(ObjectId id) const;

    ObjectId create_image(const Image& image) const;
    std::vector<Image> list_images(ObjectId organization) const;
    std::optional<Image> get_image(ObjectId id) const;
    bool delete_image(ObjectId id) const;

    ObjectId create_image_version(const ImageVersion& version) const;
    std::vector<ImageVersion> list_image_versions(ObjectId image) const;
    std::optional<ImageVersion> get_image_version(ObjectId id) const;
    bool delete_image_version(ObjectId id) const;

    ObjectId create_server(const Server& server) const;
    std::vector<Server> list_servers(ObjectId organization) const;
    std::optional<Server> get_server(ObjectId id) const;
    bool delete_server(ObjectId id) const;

    /// Gives the server as it now is.
    Server add_alert(ObjectId server, const Alert& alert) const;
    std::vector<Alert> list_alerts(ObjectId server) const;
    /// Gives the alert that was removed.
    Alert delete_alert(ObjectId server, std::uint64_t index) const;
    void clear_alerts(ObjectId server) const;

    ObjectId add_deployment(ObjectId server, const Deployment& deployment) const;
    std::vector<Deployment> list_deployments(ObjectId server) const;
    std::optional<Deployment> get_deployment(ObjectId server, ObjectId id) const;
    bool delete_deployment(ObjectId server, ObjectId id) const;

private:
    http::Response get(const std::string& path) const;
    http::Response post(const std::string& path, const auto& record) const;
    http::Response remove(const std::string& path) const;
    http::Response send(http::Request request) const;

    std::string base_url_;
    http::Client client_;
};

} // namespace mirkel_api
