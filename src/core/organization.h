/*
 * Describes an organization as a record: its owner, its roles by name, and the role name held by
 * each member.
 */
#pragma once

#include "core/name.h"
#include "core/object_id.h"
#include "core/role.h"

#include <map>

namespace mirkel_core {

struct Organization {
    ObjectId _id;
    Name<SubjectNameValidator> owner;
    Name<OrganizationNameValidator> name;
    // `Role` stores its name as well, so a rename concerns both the key and the value.
    std::map<Name<RoleNameValidator>, Role> roles;
    // Holds role names, not copies of roles, so changing a role in `roles` needs no change here.
    std::map<Name<SubjectNameValidator>, Name<RoleNameValidator>> members;

    static auto describe() {
        using namespace document;
        return record("Organization", required("_id", &Organization::_id), required("owner", &Organization::owner),
                      required("name", &Organization::name), required("roles", &Organization::roles),
                      required("members", &Organization::members))
            .refusing_unknown_keys();
    }
};

} // namespace mirkel_core
