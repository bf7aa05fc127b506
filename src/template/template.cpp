/*
 * Renders a parsed template by walking its statements and passing the text to a sink in pieces.
 * `Renderer` visits each statement with the matching `run`, asks the evaluator for values, and
 * collects text in `pending_`. Work is charged to the evaluator through `spend` along the way.
 * After the walk a last `flush` delivers what remains.
 */
#include "template/template.h"

#include "template/evaluator.h"
#include "template/parser.h"

namespace templating {
namespace {

constexpr std::size_t output_buffer_size = std::size_t{64} << 10;

// `index` counts from zero here but from one in the template: for 0 of 3, `index` is 1, `index0`
// is 0, `first` is true and `last` is false.
Value loop_state(std::size_t index, std::size_t count) {
    Object loop;
    loop.set("index", Value(Integer{index + 1}));
    loop.set("index0", Value(Integer{index}));
    loop.set("first", Value(index == 0));
    loop.set("last", Value(index + 1 == count));
    return Value(std::move(loop));
}

class Renderer {
public:
    Renderer(const Context& context, const support::Sink& sink) : evaluator_(context), sink_(sink) {}

    void render(const Block& block) {
        for (const Statement& statement : block) {
            // A new kind of statement needs its own `run`, or this does not compile.
            std::visit([this](const auto& content) { run(content); }, statement.content);
        }
    }

    // Runs when the buffer is full and once at the end, where `pending_` may be empty. If
    // rendering throws, pieces flushed earlier have already reached the sink.
    void flush() {
        sink_(pending_);
        pending_.clear();
    }

private:
    void run(const Text& text) { write(text.bytes, text.line); }
    void run(const Output& output) { write(evaluator_.evaluate(output.value).to_string(), output.value.line); }
    void run(const Set& set) { evaluator_.set(set.name, evaluator_.evaluate(set.value)); }

    // Conditions after the first true one are not evaluated. Without an `else`, `otherwise` is an
    // empty block and nothing is written.
    void run(const If& choice) {
        for (const Branch& branch : choice.branches) {
            if (evaluator_.evaluate(branch.condition).is_true()) {
                render(branch.body);
                return;
            }
        }
        render(choice.otherwise);
    }

    void run(const For& loop) {
        const std::size_t line = loop.sequence.line;
        const Value sequence = evaluator_.evaluate(loop.sequence);
        // The loop takes a value for each item of a list, and copies the keys of an object or the characters of a text.
        evaluator_.spend(sequence.own_size(), line);
        const List elements = elements_of(sequence, line);
        for (std::size_t index = 0; index < elements.size(); ++index) {
            // One name takes the element whole; several unpack it. With two names, `["a", 1]`
            // gives both its items, and the string `ab` gives `a` and `b`.
            const List values = loop.names.size() == 1 ? List{elements[index]} : elements_of(elements[index], line);
            if (values.size() != loop.names.size()) {
                throw TemplateError(fmt::format("expected {} values but found {}", loop.names.size(), values.size()),
                                    line);
            }
            Value state = loop_state(index, elements.size());
            evaluator_.spend(state.size() * values.size(), line);

            // Each turn has a scope of its own. An error skips `leave_scope`, but it also ends the
            // rendering and the evaluator with it.
            evaluator_.enter_scope();
            evaluator_.set("loop", std::move(state));
            for (std::size_t i = 0; i < values.size(); ++i) {
                evaluator_.set(loop.names[i], values[i]);
            }
            render(loop.body);
            evaluator_.leave_scope();
        }
    }

    static List elements_of(const Value& value, std::size_t line) {
        // `Value::elements` knows nothing of lines, so its error gets the line here.
        return support::with_context([&] { return value.elements(); }, "{1} at line {0}", line);
    }

    void write(std::string_view text, std::size_t line) {
        evaluator_.spend(text.size(), line);
        pending_ += text;
        if (pending_.size() >= output_buffer_size) {
            flush();
        }
    }

    Evaluator evaluator_;
    // Only a reference, so the sink must outlive the renderer.
    const support::Sink& sink_;
    std::string pending_;
};

} // namespace

Template::Template(std::string_view source) : body_(parse_template(source)) {}

void Template::render(const Context& context, const support::Sink& sink) const {
    // Made anew for each call, so one template can be rendered repeatedly without variables or
    // text carried over.
    Renderer renderer(context, sink);
    renderer.render(body_);
    renderer.flush();
}

} // namespace templating
