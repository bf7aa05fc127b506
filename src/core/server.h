/*
 * Holds the record of one server: who owns it, how it is reached, its alerts and its deployments.
 * `create` starts it with identity and name only, and the rest is filled in later.
 */
#pragma once

#include "core/alert.h"
#include "core/deployment.h"
#include "core/hostname.h"
#include "core/ip_address.h"
#include "core/object_id.h"

#include <optional>
#include <vector>

namespace mirkel_core {

struct Server {
    ObjectId _id;
    ObjectId organization;
    Hostname name;
    // Separate from `name`, though of the same type: the name is required, this may be absent.
    std::optional<Hostname> hostname{};
    std::optional<Ipv4Address> ipv4{};
    std::optional<Ipv6Address> ipv6{};
    std::vector<Alert> alerts{};
    std::optional<Deployment> deployment{};
    std::optional<Deployment> rollback{};

    /// A record with a fresh identifier.
    static Server create(ObjectId organization, Hostname name) {
        // Fills the first three members by position, so their order matters; the first two share a
        // type and could be swapped unnoticed. The remaining members start empty.
        return {ObjectId::generate(), organization, std::move(name)};
    }

    void set_hostname(Hostname value) { hostname = std::move(value); }

    static auto describe() {
        using namespace document;
        return record("Server", required("_id", &Server::_id), required("organization", &Server::organization),
                      required("name", &Server::name), optional("hostname", &Server::hostname),
                      optional("ipv4", &Server::ipv4), optional("ipv6", &Server::ipv6),
                      defaulted("alerts", &Server::alerts), optional("deployment", &Server::deployment),
                      optional("rollback", &Server::rollback))
            .refusing_unknown_keys();
    }
};

} // namespace mirkel_core
