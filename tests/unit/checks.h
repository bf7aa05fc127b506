#pragma once

#include "document/json.h"
#include "support/error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

inline const std::string accepted = "(accepted)";

/// The display text of the error that `step` throws.
std::string error_of(auto step) {
    try {
        step();
    } catch (const support::Error& error) {
        return error.to_string();
    }
    return accepted;
}

struct Row {
    std::string input;
    std::string expected;
};

/// Each input must give exactly the expected text: as the result of `convert`, or as its error.
void expect_outcomes(auto convert, std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        std::string result;
        const std::string error = error_of([&] { result = convert(row.input); });
        EXPECT_EQ(error == accepted ? result : error, row.expected) << "for " << row.input.substr(0, 200);
    }
}

/// `read` must refuse each input with a message that holds the expected text.
void expect_refusals(auto read, std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        EXPECT_THAT(error_of([&] { read(row.input); }), testing::HasSubstr(row.expected))
            << "for " << row.input.substr(0, 200);
    }
}

/// Reads a record and writes it again.
template <class T>
std::string rewrite(const std::string& json) {
    return document::to_json(document::from_json<T>(json));
}

inline std::string repeat(std::string_view text, std::size_t count) {
    std::string result;
    for (std::size_t i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}
