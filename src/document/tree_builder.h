#pragma once

#include "document/value.h"

#include <optional>
#include <vector>

namespace document {

/// Assembles a tree from the events of a parser. It bounds the nesting, so code that walks a tree may recurse.
class TreeBuilder {
public:
    /// Begins an array or object, which takes the values that follow: in an object, keys and values by turns.
    void open(Value::Kind kind, Position position);

    /// Ends the innermost array or object. The reference holds until the next call.
    const Value& close();

    /// Adds a scalar. The reference holds until the next call.
    const Value& add(Value value);

    /// The whole tree, once its outermost value has ended.
    std::optional<Value>& root() { return root_; }

private:
    struct Level {
        Value container;
        std::optional<Value> key;
    };

    std::vector<Level> levels_;
    std::optional<Value> root_;
};

} // namespace document
