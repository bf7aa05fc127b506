#pragma once

#include "document/value.h"

#include <optional>
#include <vector>

namespace document {

/// Throws for a value inside too many others. Because of this bound, code that walks a tree may recurse.
void check_depth(std::size_t depth, Position position);

/// Assembles a tree from the events of a parser.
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
