#pragma once

#include "support/format.h"

#include <cerrno>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

namespace support {

/// The base of every failure. Its display text is what the user reads; its debug text shows its structure.
class Error : public std::exception {
public:
    /// A plain message, whose debug text is the message in quotes.
    explicit Error(std::string_view message);
    Error(std::string_view message, std::string debug);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& to_string() const { return message_; }
    const std::string& debug() const { return debug_; }

private:
    std::string message_;
    std::string debug_;
};

/// A failed system call: "No such file or directory (os error 2)".
class SystemError : public Error {
public:
    explicit SystemError(int code);
    int code() const { return code_; }

private:
    int code_;
};

/// The base of an error enumeration. `Self` lists its cases as constants: data, name and display text in one line.
template <class Self>
class EnumError : public Error {
public:
    template <class... Data>
    struct Case {
        std::string_view name;
        std::string_view text;
    };

    template <class... Data>
    explicit EnumError(const Case<Data...>& kind, const std::type_identity_t<Data>&... data)
        : Error(fmt::format(fmt::runtime(kind.text), data...), debug_tuple(kind.name, {debug_text(data)...})),
          kind_(kind.name) {}

    /// The name of the case.
    std::string_view kind() const { return kind_; }

private:
    std::string_view kind_;
};

/// Throws a plain message.
template <class... Args>
[[noreturn]] void fail(fmt::format_string<Args...> format, Args&&... args) {
    throw Error(fmt::format(format, std::forward<Args>(args)...));
}

/// Passes on the result of a system call, or throws `errno` if it is negative.
template <std::signed_integral Result>
Result check(Result result) {
    if (result < 0) {
        throw SystemError(errno);
    }
    return result;
}

/// Runs `step` and rewords its failure: `args` fill the first placeholders, the failure's text the last one.
template <class Step, class... Args>
decltype(auto) with_context(Step&& step, std::string_view format, const Args&... args) {
    try {
        return std::forward<Step>(step)();
    } catch (const Error& cause) {
        throw Error(fmt::format(fmt::runtime(format), args..., cause));
    }
}

} // namespace support
