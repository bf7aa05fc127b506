#pragma once

// What is fixed when the program is built. cmake/Settings.cmake generates the values.

#include <string_view>

namespace mirkelvm::settings {

extern const std::string_view version;

extern const std::string_view console_host;
extern const std::string_view auth_host;
extern const std::string_view download_host;
extern const std::string_view appraiser_host;

/// The public identifier of this program at the authorization service.
extern const std::string_view client_id;

/// The only roots that the sign-in exchange trusts, as PEM.
extern const std::string_view oauth_roots;

} // namespace mirkelvm::settings
