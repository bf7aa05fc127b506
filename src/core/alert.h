#pragma once

#include "core/email.h"

#include <vector>

namespace mirkel_core {

/// Whom to tell about a server. E-mail is the only kind: `{"email": [addresses]}`.
struct Alert {
    std::vector<EmailAddress> email;

    static Alert decode(const document::Value& value);
    document::Value encode() const;
};

} // namespace mirkel_core
