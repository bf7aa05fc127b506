#pragma once

#include "engine/os/command.h"

#include <string>

namespace mirkelvm {

/// What a partition holds, and what each tool calls that.
struct PartitionType {
    std::string_view name;
    std::string_view display_name;
    /// The words for `mount` and for `parted`. Empty for a type that this platform cannot make.
    std::string_view mount_word;
    std::string_view parted_word;

    static const PartitionType Efi;
    static const PartitionType FreeBsdUfs;
    static const PartitionType Ext4;

    bool is_supported() const { return !mount_word.empty(); }
    std::string_view to_string() const { return display_name; }
    std::string debug() const { return std::string(name); }
    bool operator==(const PartitionType&) const = default;
};

inline constexpr PartitionType PartitionType::Efi{"Efi", "efi", "vfat", "fat32"};
inline constexpr PartitionType PartitionType::FreeBsdUfs{"FreeBsdUfs", "freebsd-ufs", "", ""};
inline constexpr PartitionType PartitionType::Ext4{"Ext4", "ext4", "ext4", "ext4"};

struct MountError : support::EnumError<MountError> {
    using EnumError::EnumError;

    static constexpr Case<CommandError> ExecutionError{"ExecutionError", "error executing mount command: {}"};
    static constexpr Case<> DeviceNotSet{"DeviceNotSet", "partition has not set device name"};
    static constexpr Case<PartitionType> PartitionTypeNotSupported{
        "PartitionTypeNotSupported", "partition type is not supported on this platform: {}"};
};

namespace os::linux {

/// Throws `MountError`.
void mount(const PartitionType& type, const std::string& device, const std::string& dir);

/// Throws `CommandError`.
void unmount(const std::string& dir);

} // namespace os::linux
} // namespace mirkelvm
