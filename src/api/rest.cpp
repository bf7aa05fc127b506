#include "api/rest.h"

#include "api/envelope.h"

namespace mirkel_api {
namespace {

using fmt::format;
using http::Method;

template <class T>
T data_of(http::Response response) {
    return extract_data(handle_response<T>(std::move(response)));
}

template <class T>
std::optional<T> optional_data_of(http::Response response) {
    return extract_optional_data(handle_response<T>(std::move(response)));
}

} // namespace

http::Response RestApi::send(http::Request request) const {
    try {
        return client_.send(std::move(request));
    } catch (const http::HttpError& error) {
        throw send_error(error);
    }
}

http::Response RestApi::get(const std::string& path) const {
    return send({Method::Get, base_url_ + path});
}

http::Response RestApi::post(const std::string& path, const auto& record) const {
    return send({Method::Post, base_url_ + path, {"Content-Type: application/json"}, document::to_json(record)});
}

http::Response RestApi::remove(const std::string& path) const {
    return send({Method::Delete, base_url_ + path});
}

std::vector<std::pair<ObjectId, std::string>> RestApi::list_organizations() const {
    return data_of<std::vector<std::pair<ObjectId, std::string>>>(get("/org"));
}

std::optional<Organization> RestApi::get_organization(ObjectId id) const {
    return optional_data_of<Organization>(get(format("/org/{}", id)));
}

ObjectId RestApi::create_image(const Image& image) const {
    return data_of<ObjectId>(post(format("/org/{}/image", image.organization), image));
}

std::vector<Image> RestApi::list_images(ObjectId organization) const {
    return data_of<std::vector<Image>>(get(format("/org/{}/image", organization)));
}

std::optional<Image> RestApi::get_image(ObjectId id) const {
    return optional_data_of<Image>(get(format("/image/{}", id)));
}

bool RestApi::delete_image(ObjectId id) const {
    return data_of<bool>(remove(format("/image/{}", id)));
}

ObjectId RestApi::create_image_version(const ImageVersion& version) const {
    return data_of<ObjectId>(post(format("/image/{}/version", version.image), version));
}

std::vector<ImageVersion> RestApi::list_image_versions(ObjectId image) const {
    return data_of<std::vector<ImageVersion>>(get(format("/image/{}/version", image)));
}

std::optional<ImageVersion> RestApi::get_image_version(ObjectId id) const {
    return optional_data_of<ImageVersion>(get(format("/image-version/{}", id)));
}

bool RestApi::delete_image_version(ObjectId id) const {
    return data_of<bool>(remove(format("/image-version/{}", id)));
}

ObjectId RestApi::create_server(const Server& server) const {
    return data_of<ObjectId>(post(format("/org/{}/server", server.organization), server));
}

std::vector<Server> RestApi::list_servers(ObjectId organization) const {
    return data_of<std::vector<Server>>(get(format("/org/{}/server", organization)));
}

std::optional<Server> RestApi::get_server(ObjectId id) const {
    return optional_data_of<Server>(get(format("/server/{}", id)));
}

bool RestApi::delete_server(ObjectId id) const {
    return data_of<bool>(remove(format("/server/{}", id)));
}

Server RestApi::add_alert(ObjectId server, const Alert& alert) const {
    return data_of<Server>(post(format("/server/{}/alert", server), alert));
}

std::vector<Alert> RestApi::list_alerts(ObjectId server) const {
    return data_of<std::vector<Alert>>(get(format("/server/{}/alert", server)));
}

Alert RestApi::delete_alert(ObjectId server, std::uint64_t index) const {
    return data_of<Alert>(remove(format("/server/{}/alert/{}", server, index)));
}

void RestApi::clear_alerts(ObjectId server) const {
    optional_data_of<Nothing>(remove(format("/server/{}/alert", server)));
}

ObjectId RestApi::add_deployment(ObjectId server, const Deployment& deployment) const {
    return data_of<ObjectId>(post(format("/server/{}/deployment", server), deployment));
}

std::vector<Deployment> RestApi::list_deployments(ObjectId server) const {
    return data_of<std::vector<Deployment>>(get(format("/server/{}/deployment", server)));
}

std::optional<Deployment> RestApi::get_deployment(ObjectId server, ObjectId id) const {
    return optional_data_of<Deployment>(get(format("/server/{}/deployment/{}", server, id)));
}

bool RestApi::delete_deployment(ObjectId server, ObjectId id) const {
    return data_of<bool>(remove(format("/server/{}/deployment/{}", server, id)));
}

} // namespace mirkel_api
