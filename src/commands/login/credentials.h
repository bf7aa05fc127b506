#pragma once

// `HOME/.mirkel/credentials.json` carries a sign-in from one one-shot run to the next.

#include "commands/cli_data.h"
#include "document/record.h"

#include <string>

namespace mirkelvm {

/// A user's profile at the authorization service.
struct UserInfo {
    mirkel_core::Name<mirkel_core::SubjectNameValidator> sub;
    std::string nickname;
    std::string name;
    std::string email;

    SubjectInfo to_subject() const { return {.sub = sub, .name = name, .nickname = nickname, .email = email}; }

    static auto describe() {
        using namespace document;
        return record("UserInfo", required("sub", &UserInfo::sub), required("nickname", &UserInfo::nickname),
                      required("name", &UserInfo::name), required("email", &UserInfo::email));
    }
};

struct CredentialsCache {
    UserInfo user;
    std::string access_token;

    static auto describe() {
        using namespace document;
        return record("CredentialsCache", required("user", &CredentialsCache::user),
                      required("access_token", &CredentialsCache::access_token));
    }
};

/// Replaces the file in one step, so that a failure leaves the former sign-in. Only its owner can ever read it: the
/// owner of the file it replaces, or else of the directory, which must exist.
void save_credentials_cache(const CredentialsCache& credentials);

/// Signs in from the file. Without a usable one the user stays signed out; it throws only if no client can be built.
void update_client_from_credentials_cache(CliData& data);

/// Replaces the client by one that sends the token.
void update_cli_client_with_access_token(CliData& data, const std::string& access_token);

} // namespace mirkelvm
