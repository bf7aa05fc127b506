/*
 * Defines a role as a name with three sets of permission bits. Each set is a `Permissions` over
 * its own flags type, which supplies the number of defined bits and the name used in refusals. The
 * three sets are thus distinct types and cannot be passed for one another.
 */
#pragma once

#include "core/name.h"
#include "document/record.h"

#include <cstdint>

namespace mirkel_core {

/// A set of the flags that `Flags` defines. Only the console knows what each one means.
template <class Flags>
class Permissions {
public:
    // Refuses a number with any bit set at or above `count`. With a count of 5, 31 shifts to 0 and
    // passes, while 32 shifts to 1 and is refused. The count must stay below 64, or the shift is
    // undefined.
    explicit Permissions(std::uint64_t bits) : bits_(bits) {
        if (bits >> Flags::count != 0) {
            support::fail("{} cannot be converted to {}", bits, Flags::name);
        }
    }

    // Goes through the constructor, so a stored number with undefined bits is refused on reading
    // too.
    static Permissions decode(const document::Value& value) {
        return Permissions(document::decode<std::uint64_t>(value));
    }

    document::Value encode() const { return document::encode(bits_); }

private:
    std::uint64_t bits_;
};

// Eleven bits allow values up to 2047; 2048 gives "2048 cannot be converted to
// OrganizationPermissions".
struct OrganizationFlags {
    static constexpr std::string_view name = "OrganizationPermissions";
    static constexpr unsigned count = 11;
};

struct ImageFlags {
    static constexpr std::string_view name = "ImagePermissions";
    static constexpr unsigned count = 7;
};

struct ServerFlags {
    static constexpr std::string_view name = "ServerPermissions";
    static constexpr unsigned count = 5;
};

using OrganizationPermissions = Permissions<OrganizationFlags>;
using ImagePermissions = Permissions<ImageFlags>;
using ServerPermissions = Permissions<ServerFlags>;

struct Role {
    Name<RoleNameValidator> name;
    OrganizationPermissions organization_permissions;
    ImagePermissions image_permissions;
    ServerPermissions server_permissions;

    static auto describe() {
        using namespace document;
        return record("Role", required("name", &Role::name),
                      required("organization_permissions", &Role::organization_permissions),
                      required("image_permissions", &Role::image_permissions),
                      required("server_permissions", &Role::server_permissions))
            .refusing_unknown_keys();
    }
};

} // namespace mirkel_core
