#include "template/evaluator.h"

#include "template/error.h"
#include "template/filters.h"
#include "template/operators.h"

#include "support/interrupt.h"

#include <algorithm>

namespace templating {
namespace {

using Kind = Expression::Kind;

/// What a step costs, in the units of value.h.
constexpr std::size_t cost_of_a_step = 64;

/// The work that a render may do, some four seconds' worth. Whoever waits for a render can end it with Ctrl-C, so the
/// bound serves a build that nobody watches: it must stop a runaway, whose work doubles with each loop nested over two
/// items or each text doubled, and refuse nothing that ends in a few seconds, such as a loop over ten thousand items
/// that searches them all in each pass (under half a second). One fixed bound does both, whatever the size of the
/// text and of the variables, and a template that renders on one host renders on all.
constexpr std::size_t allowance = std::size_t{1} << 32;

/// About a millisecond of work, the most that passes between two looks for an interrupt.
constexpr std::size_t work_between_looks = std::size_t{1} << 20;

/// How a message names a variable or a member: "server.ports.0".
std::string spelling_of(const Expression& expression) {
    switch (expression.kind) {
    case Kind::Variable:
        return expression.name;
    case Kind::Literal:
        return expression.literal.to_string();
    case Kind::Member:
        return expression.operands[1].kind == Kind::Literal
                   ? spelling_of(expression.operands[0]) + "." + spelling_of(expression.operands[1])
                   : spelling_of(expression.operands[0]) + "[" + spelling_of(expression.operands[1]) + "]";
    default:
        return "(...)";
    }
}

Value make_object(const List& keys_and_values) {
    Object object;
    for (std::size_t i = 0; i < keys_and_values.size(); i += 2) {
        const std::string* key = keys_and_values[i].string();
        if (key == nullptr) {
            support::fail("a key must be a string, not {}", keys_and_values[i].type_name());
        }
        object.set(*key, keys_and_values[i + 1]);
    }
    return Value(std::move(object));
}

/// About how much work an operation does. A list or an object that is written out shares its items, so it builds a
/// value for each and copies the keys.
std::size_t work_of(const Expression& expression, const List& operands) {
    if (expression.kind == Kind::Filter) {
        return filter_work(expression.name, operands);
    }
    if (expression.kind == Kind::Operator) {
        return operator_work(expression.name, operands);
    }
    std::size_t bytes = operands.size() * sizeof(Value);
    for (std::size_t key = 0; expression.kind == Kind::Object && key < operands.size(); key += 2) {
        bytes += operands[key].size();
    }
    return bytes;
}

} // namespace

Evaluator::Evaluator(const Object& context)
    : context_(context), left_(allowance), next_look_(allowance - work_between_looks) {}

void Evaluator::spend(std::size_t work, std::size_t line) {
    if (work + cost_of_a_step > left_) {
        throw TemplateError("the template does too much work", line);
    }
    left_ -= work + cost_of_a_step;
    if (left_ < next_look_) {
        support::throw_if_interrupted();
        next_look_ = left_ - std::min(left_, work_between_looks);
    }
}

Value Evaluator::evaluate(const Expression& expression) {
    spend(0, expression.line);
    try {
        return compute(expression);
    } catch (const TemplateError&) {
        throw;
    } catch (const support::Interrupted&) {
        throw;
    } catch (const support::Error& error) {
        throw TemplateError(error.to_string(), expression.line);
    }
}

Value Evaluator::compute(const Expression& expression) {
    const std::vector<Expression>& parts = expression.operands;
    List operands;
    switch (expression.kind) {
    case Kind::Literal:
        return expression.literal;
    case Kind::Variable:
    case Kind::Member:
        if (std::optional<Value> value = look_up(expression)) {
            return std::move(*value);
        }
        support::fail("variable `{}` is not defined", spelling_of(expression));
    case Kind::IsDefined:
        return Value(look_up(parts[0]).has_value());
    case Kind::Not:
        return Value(!evaluate(parts[0]).is_true());
    case Kind::And:
    case Kind::Or: {
        Value left = evaluate(parts[0]);
        return left.is_true() == (expression.kind == Kind::Or) ? std::move(left) : evaluate(parts[1]);
    }
    case Kind::Filter:
        if (expression.name == default_filter) {
            std::optional<Value> input = look_up(parts[0]);
            if (!input) {
                return parts.size() > 1 ? evaluate(parts[1]) : Value(std::string());
            }
            operands.push_back(std::move(*input));
        }
        break;
    default:
        break;
    }
    while (operands.size() < parts.size()) {
        operands.push_back(evaluate(parts[operands.size()]));
    }
    return combine(expression, std::move(operands));
}

Value Evaluator::combine(const Expression& expression, List operands) {
    spend(work_of(expression, operands), expression.line);
    Value result;
    if (expression.kind == Kind::Filter) {
        result = apply_filter(expression.name, operands);
    } else if (expression.kind == Kind::Operator) {
        result = apply_operator(expression.name, operands);
    } else {
        result = expression.kind == Kind::List ? Value(std::move(operands)) : make_object(operands);
    }

    check_size(result.size());
    if (result.depth() > deepest_nesting) {
        support::fail("the value is nested too deeply");
    }
    return result;
}

std::optional<Value> Evaluator::look_up(const Expression& expression) {
    if (expression.kind == Kind::Variable) {
        return find_variable(expression.name);
    }
    if (expression.kind != Kind::Member) {
        return evaluate(expression);
    }
    const std::optional<Value> container = look_up(expression.operands[0]);
    if (!container) {
        return std::nullopt;
    }
    if (const std::string* text = container->string()) {
        // Its characters are counted to find one.
        spend(text->size(), expression.line);
    }
    return find_member(*container, evaluate(expression.operands[1]));
}

std::optional<Value> Evaluator::find_variable(const std::string& name) const {
    const Value* value = nullptr;
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend() && value == nullptr; ++scope) {
        value = scope->find(name);
    }
    value = value != nullptr ? value : context_.find(name);
    return value != nullptr ? std::optional(*value) : std::nullopt;
}

} // namespace templating
