#pragma once

namespace mirkelvm {

/// `toolchain` has one subcommand, which takes nothing.
enum class ToolchainCommand { Install };

/// Downloads the latest toolchain, unpacks it under `HOME/.mirkel/toolchains` and points `current` at it. The former
/// toolchain stays active unless all of that succeeds.
void run_toolchain_command(ToolchainCommand command);

} // namespace mirkelvm
