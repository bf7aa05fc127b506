/*
 * Builds a Value tree from a flat run of open, add and close calls. Open containers wait on a
 * stack, and a closed one is added to its parent like a scalar. Each close needs an open level.
 */
#include "document/tree_builder.h"

namespace document {

void check_depth(std::size_t depth, Position position) {
    constexpr std::size_t deepest_nesting = 128;
    // Level 128 passes and 129 throws.
    if (depth > deepest_nesting) {
        throw ReadError("recursion limit exceeded", position);
    }
}

void TreeBuilder::open(Value::Kind kind, Position position) {
    check_depth(levels_.size() + 1, position);
    levels_.push_back({{.kind = kind, .position = position}, std::nullopt});
}

const Value& TreeBuilder::close() {
    Value container = std::move(levels_.back().container);
    levels_.pop_back();
    return add(std::move(container));
}

const Value& TreeBuilder::add(Value value) {
    if (levels_.empty()) {
        return root_.emplace(std::move(value));
    }
    auto& [container, key] = levels_.back();
    if (container.kind == Value::Kind::Array) {
        return container.items.emplace_back(std::move(value));
    }
    if (!key) {
        return key.emplace(std::move(value));
    }
    container.members.push_back({std::move(*key), std::move(value)});
    // Moving from an optional leaves it engaged, so without the reset the next key would be stored
    // as a value.
    key.reset();
    return container.members.back().value;
}

} // namespace document
