#pragma once

// The terms in which grammar.cpp declares the commands.

#include "cli/command.h"
#include "support/text.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mirkelvm::syntax {

enum class Arity { Flag, Optional, Required, Repeated };

struct OptionText {
    /// "--org", or "-n,--name".
    std::string names;
    std::string help;
    std::optional<std::string> default_value{};

    std::string long_name() const;
    /// The long name in capitals: "APPRAISER_PORT".
    std::string value_name() const;
    /// As messages show the option: "--org <ORG>".
    std::string to_string() const;
};

struct OptionSyntax {
    OptionText text;
    Arity arity;
};

/// The values that an option was given, in order. A flag has one for each time that it stands.
using Values = std::vector<std::string>;

template <class T>
T parse_value(const std::string& text) {
    if constexpr (std::same_as<T, std::string>) {
        return text;
    } else if constexpr (std::unsigned_integral<T>) {
        return support::parse_decimal<T>(text);
    } else if constexpr (std::same_as<T, ObjectId>) {
        return ObjectId::parse_str(text);
    } else {
        return T::from_str(text);
    }
}

/// An option that fills a member of type `T`. The type decides its arity: `bool` is a flag, `std::optional` may be
/// left out, `Values` may be repeated, and any other is required unless it has a default.
template <class T>
struct Option {
    Option(std::string names, std::string help, std::optional<std::string> default_value = std::nullopt)
        : text{std::move(names), std::move(help), std::move(default_value)} {}

    static constexpr bool is_optional = requires(T member) { member.has_value(); };

    OptionSyntax syntax() const {
        if (std::same_as<T, bool>) {
            return {text, Arity::Flag};
        }
        if (std::same_as<T, Values>) {
            return {text, Arity::Repeated};
        }
        return {text, is_optional || text.default_value ? Arity::Optional : Arity::Required};
    }

    T read(const Values& values) const {
        if constexpr (std::same_as<T, bool>) {
            return !values.empty();
        } else if constexpr (std::same_as<T, Values>) {
            return values;
        } else if constexpr (is_optional) {
            return values.empty() ? T() : parse<typename T::value_type>(values.front());
        } else {
            return parse<T>(values.empty() ? text.default_value.value_or("") : values.front());
        }
    }

    OptionText text;

private:
    template <class Result>
    Result parse(const std::string& value) const {
        return support::with_context([&] { return parse_value<Result>(value); }, "invalid value '{}' for '{}': {}",
                                     value, text);
    }
};

/// A command word. It has subcommands, of which one must follow, or else it makes a `Command`.
struct Syntax {
    std::string word;
    std::string about;
    std::vector<Syntax> subcommands{};
    std::vector<OptionSyntax> options{};
    /// Takes the values of `options`, in their order.
    std::function<Command(const std::vector<Values>&)> make{};
};

Syntax group(std::string word, std::string about, std::same_as<Syntax> auto... subcommands) {
    return {std::move(word), std::move(about), {std::move(subcommands)...}};
}

/// A command without options.
Syntax plain(std::string word, std::string about, Command command);

/// A command with an option for each member of `Args`, in the order of the members.
template <class Args, class... T>
Syntax command(const std::string& word, const Option<T>&... options) {
    return {
        .word = word,
        .about = "",
        .options = {options.syntax()...},
        .make = [=](const std::vector<Values>& values) -> Command {
            auto next = values.begin();
            return Args{options.read(*next++)...};
        },
    };
}

} // namespace mirkelvm::syntax
