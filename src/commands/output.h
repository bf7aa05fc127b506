#pragma once

// The results of commands, on standard output.

#include "document/json.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace mirkelvm {

/// Writes `text` and a line feed at once. A reader that has gone away (`| head -1`) is no error.
void print_line(std::string_view text);

template <class T>
void print_record(const T& record) {
    print_line(document::to_json(record, document::Layout::Pretty));
}

/// Prints a record that the console may not have, or else `not_found`.
template <class T>
void print_record(const std::optional<T>& record, std::string_view not_found) {
    record ? print_record(*record) : print_line(not_found);
}

/// Columns of identifiers, whose titles end in " ID", and at most one last column of names.
class Table {
public:
    Table(std::initializer_list<std::string_view> titles);

    void add_row(const auto&... fields) {
        std::string_view separator = "\n";
        ((text_ += fmt::format("{}{}", std::exchange(separator, " "), fields)), ...);
    }

    void print() const { print_line(text_); }

private:
    std::string text_;
};

} // namespace mirkelvm
