#pragma once

#include "template/tree.h"

#include <optional>
#include <vector>

namespace templating {

/// Computes expressions. It holds the variables, and an allowance of work that ends a runaway template.
class Evaluator {
public:
    explicit Evaluator(const Object& context);

    /// Throws `TemplateError`.
    Value evaluate(const Expression& expression);

    /// Variables that are set between these two are forgotten afterwards.
    void enter_scope() { scopes_.emplace_back(); }
    void leave_scope() { scopes_.pop_back(); }
    void set(const std::string& name, Value value) { scopes_.back().set(name, std::move(value)); }

    /// Pays for a step and so much more work. Throws `TemplateError` when the allowance is spent, and `Interrupted`
    /// when a signal asks to stop.
    void spend(std::size_t work, std::size_t line);

private:
    Value compute(const Expression& expression);
    Value combine(const Expression& expression, List operands);

    /// Like `evaluate`, but a missing variable or member gives nothing.
    std::optional<Value> look_up(const Expression& expression);
    std::optional<Value> find_variable(const std::string& name) const;

    const Object& context_;
    std::vector<Object> scopes_{1};
    std::size_t left_;
    std::size_t next_look_;
};

} // namespace templating
