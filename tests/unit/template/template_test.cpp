/*
 * Checks the template engine from the outside: a case pairs a template's source with the output it
 * should give or the message it should fail with. Sources go through render or
 * render_with_much_data, which differ only in their variables, and both end in render_with, which
 * parses, renders and collects the pieces. Their contexts are built on first use and then shared
 * as constants, so a template's own `set` has to leave them unchanged for the cases that follow.
 */
#include "checks.h"
#include "support/interrupt.h"
#include "template/template.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace templating {
namespace {

using namespace std::chrono_literals;

/// The first MiB of the output: a runaway may write gigabytes before it is stopped.
std::string render_with(const Context& context, const std::string& source) {
    std::string output;
    Template(source).render(context, [&](std::string_view piece) {
        // The count passed to substr is the room left: with 1,048,570 bytes held, 6 more are
        // taken. The inner min keeps the unsigned subtraction from wrapping, and once the limit is
        // reached the count is 0, so rendering goes on while the string stops growing.
        output += piece.substr(0, (std::size_t{1} << 20) - std::min(output.size(), std::size_t{1} << 20));
    });
    return output;
}

std::string render(const std::string& source) {
    // `big` is 2^64 - 1, more than a signed 64-bit integer can hold. `name` is 5 characters but 6
    // bytes, which tells counting by character from counting by byte.
    static const Value context = Value::from_document(document::parse_json(R"({
        "name": "<W\u00e9b>", "port": 8080, "half": 0.5, "on": true, "nothing": null, "big": 18446744073709551615,
        "hosts": ["a", "b", "c"], "grid": [[1, 2], [3, 4]], "limits": {"z": 1, "a b": {"max": -2}}
    })"));
    return render_with(*context.object(), source);
}

// The \xFF byte is not valid UTF-8 and still has to pass through. `name[2]` gives the whole
// two-byte character, and `hosts[-1]` counts from the end. In the raw literal the template itself
// sees the backslashes, and the `}}` inside quotes must not close the tag.
TEST(Template, PrintsValuesAndKeepsTextByteForByte) {
    expect_outcomes(
        render,
        {
            {"{ a }} %}\r\n\xFF{{ name }}\n", "{ a }} %}\r\n\xFF<W\u00E9b>\n"},
            {"{{ port }} {{ half }} {{ on }} [{{ nothing }}] {{ big }}", "8080 0.5 true [] 18446744073709551615"},
            {"{{ hosts.0 }}{{ hosts[-1] }}{{ grid.1.0 }}{{ limits['a b'].max }}{{ name[2] }}", "ac3-2\u00E9"},
            {R"({{ "}}\n" ~ '\'' }}{{ {'a': {'b': 1.0}}.a.b }})", "}}\n'1.0"},
            {"{{ [1, 'a', none, {'k': true}] }}", R"([1,"a",null,{"k":true}])"},
            {"a{# {{ x }} #}b {#- c -#} d", "abd"},
            {"a \n{{- 1 -}}\n b {%- if on -%} c {%- endif %} d", "a1bc d"},
            {"{% raw %}{{ x }}{% if %}{% endraw %}|{%- raw -%} y {%- endraw -%} |", "{{ x }}{% if %}|y|"},
        });
}

// Division gives a fraction even for 4 / 2, and a remainder takes the sign of the divisor: -7 = -3
// * 3 + 2 gives 2, and 7.5 = -4 * -2 - 0.5 gives -0.5. `or` and `and` yield an operand and not a
// boolean, and `on or missing` passes only if the right side is skipped. Null counts as defined,
// and `default` replaces a defined 0 only when its second argument is true.
TEST(Template, Computes) {
    expect_outcomes(
        render,
        {
            {"{{ 1 + 2 * 3 - -4 }} {{ (1 + 2) * half }} {{ 4 / 2 }} {{ -7 % 3 }} {{ 7.5 % -2 }}", "11 1.5 2.0 2 -0.5"},
            {"{{ 'a' + 'b' }} {{ 'p' ~ 2 * 3 }} {{ (hosts + [1]) | length }}", "ab p6 4"},
            {"{{ 1 == 1.0 }} {{ '1' != 1 }} {{ 2 <= 2 }} {{ 2 > 2 }} {{ 'a' < 'b' }} {{ grid.0 == [1, 2] }}",
             "true true true false true true"},
            {"{{ 'b' in hosts }} {{ 'z' not in limits }} {{ 'W' in name }} {{ not 1 in grid }}",
             "true false true true"},
            {"{{ '' or 'x' }} {{ on and 0 }} {{ on or missing }} {{ not [] and not {} }}", "x 0 true true"},
            {"{{ a.b.c is defined }} {{ hosts.3 is not defined }} {{ nothing is defined }}", "false true true"},
            {"{{ a.b | default(1) }}{{ 0 | default(1) }}{{ 0 | default(2, true) }}{{ a | default }}", "102"},
            {"{{ name | upper }}{{ ' \u00C9 ' | lower | trim }}{{ name | length }}{{ limits | length }}",
             "<W\u00C9B>\u00E952"},
            {"{{ hosts | join(', ') | replace(', ', '+') }} {{ grid.0 | join }}", "a+b+c 12"},
        });
}

// In the last case each pass starts again from the outer `port` of 1 and prints 2, and the outer
// value is still 1 after the loop, hence 2221.
TEST(Template, BranchesAndLoops) {
    expect_outcomes(
        render,
        {
            {"{% for n in [1, 2, 3] %}{% if n == 1 %}a{% elif n == 2 %}b{% else %}c{% endif %}{% endfor %}", "abc"},
            {"{% for h in 'xy' %}{{ loop.index }}{{ loop.index0 }}{{ loop.first }}{{ loop.last }} {% endfor %}",
             "10truefalse 21falsetrue "},
            {"{% for r in grid %}{% for n in r %}{{ n }}{% endfor %}:{{ loop.index }} {% endfor %}", "12:1 34:2 "},
            {"{% for k, v in limits | items %}{{ k }}={{ v is defined }};{% endfor %}", "z=true;a b=true;"},
            {"{% set port = 1 %}{% for h in hosts %}{% set port = port + 1 %}{{ port }}{% endfor %}{{ port }}", "2221"},
        });
}

TEST(Template, NamesTheLineOfAFault) {
    expect_outcomes(render,
                    {
                        {"a\n{# b\n#}{{ limits.y }}", "variable `limits.y` is not defined at line 3"},
                        {"{% if missing %}{% endif %}", "variable `missing` is not defined at line 1"},
                        {"\n{{ 1 / 0 }}", "division by zero at line 2"},
                        {"{{ 1 % 0.0 }}", "division by zero at line 1"},
                        {"{{ big * big * big }}", "integer overflow at line 1"},
                        {"{{ name - 1 }}", "`-` cannot be applied to a string and a number at line 1"},
                        {"{% for x in port %}{% endfor %}", "a number has no elements at line 1"},
                        {"{% for a, b in hosts %}{% endfor %}", "expected 2 values but found 1 at line 1"},
                        {"{% if false %}{{ name | title }}{% endif %}", "unknown filter `title` at line 1"},
                        {"{{ name | replace('a') }}", "wrong number of arguments for `replace` at line 1"},
                        {"\n{% include 'x' %}", "expected `if`, `for`, `set` or `raw` but found `include` at line 2"},
                        {"{{ range(3) }}", "expected the end of the tag but found `(` at line 1"},
                        {"{% for x in hosts %}\n", "missing `endfor` at line 2"},
                        {"{{ name\n\n", "missing `}}` at line 1"},
                        {"{{ 'a }}", "the string is not closed at line 1"},
                        {"{% raw %}", "`raw` is not closed at line 1"},
                        {"{# ", "the comment is not closed at line 1"},
                    });
}

/// Renders with `members`, an object of 10,000 members from "m0": 0 on, `keys`, their names, and `text`, a MiB.
std::string render_with_much_data(const std::string& source) {
    // The text holds no '#', so a search for one has to read the whole MiB.
    static const Context context = [] {
        Object members;
        List keys;
        for (Integer i = 0; i < 10'000; ++i) {
            members.set(fmt::format("m{}", i), Value(i));
            keys.emplace_back(fmt::format("m{}", i));
        }
        Context variables;
        variables.set("members", Value(std::move(members)));
        variables.set("keys", Value(std::move(keys)));
        variables.set("text", Value(std::string(std::size_t{1} << 20, 'a')));
        return variables;
    }();
    return render_with(context, source);
}

// Each accepted loop reads all the keys, or the MiB, in every pass, and ends in well under a second. The refused ones
// would run for days.
TEST(Template, RefusesOnlyTheWorkOfARunaway) {
    const std::string each = repeat(".", 10'000);
    const std::string search = "{% if '#' in text %}{% endif %}";
    // The 40 nested loops of two passes would run the search 2^40 times. The search prints
    // nothing, so a limit on output alone would not stop it.
    const std::string doubling = repeat("{% for i in [1, 2] %}", 40) + search + repeat("{% endfor %}", 40);
    expect_outcomes(
        render_with_much_data,
        {
            {"{% for k in keys %}{% if k in keys %}.{% endif %}{% endfor %}", each},
            {"{% for k in members %}{% if k in members and members | length == 10000 %}.{% endif %}{% endfor %}", each},
            {"{% for k, v in members | items %}{% if members[k] == v and [k, members] | length == 2 %}.{% endif %}"
             "{% endfor %}",
             each},
            {"{% for k in keys %}{% if {k: members}[k][keys[-1]] == 9999 %}.{% endif %}{% endfor %}", each},
            {"{% for k in keys %}{% if '#' not in text %}.{% endif %}{% endfor %}", each},
            {"{% for k in keys %}{% for l in keys %}" + search + "{% endfor %}{% endfor %}",
             "the template does too much work at line 1"},
            {doubling, "the template does too much work at line 1"},
        });
}

// The expected texts are only parts of the messages. The `[name]` case nests the value, one level
// per tag, while the source stays flat. In the last case 20 doublings make 6 bytes into about 6
// MiB, which must still be accepted, so that the refusal comes from printing it in 3^64 passes.
TEST(Template, StopsARunaway) {
    expect_refusals(render, {
                                {"{{ " + repeat("(", 5000) + " }}", "nested too deeply"},
                                {"{{ " + repeat("not ", 5000) + " }}", "nested too deeply"},
                                {"{{ 1" + repeat("+1", 5000) + " }}", "nested too deeply"},
                                {repeat("{% if on %}", 5000), "nested too deeply"},
                                {repeat("{% set name = [name] %}", 5000), "nested too deeply"},
                                {repeat("{% set name = [name, name] %}", 64), "too large"},
                                {repeat("{% set name = name ~ name %}", 64), "too large"},
                                {repeat("{% set name = name ~ name %}", 20) + repeat("{% for x in hosts %}", 64) +
                                     "{{ name }}" + repeat("{% endfor %}", 64),
                                 "too much work"},
                            });
}

TEST(Template, EndsSoonAfterAnInterrupt) {
    // This has to come before the thread starts, since an uncaught SIGINT ends the whole test
    // process.
    support::catch_interrupts();
    std::atomic<std::chrono::steady_clock::time_point> sent;
    std::jthread interrupting([&] {
        // The pause lets rendering get under way, so that the signal arrives in the middle of it.
        std::this_thread::sleep_for(200ms);
        // Stored before the signal is sent, so the main thread finds the time set once the
        // interrupt has stopped the rendering.
        sent = std::chrono::steady_clock::now();
        ::kill(::getpid(), SIGINT);
    });
    const std::string runaway = repeat("{% for i in [1, 2] %}", 40) + "{{ i }}" + repeat("{% endfor %}", 40);
    EXPECT_EQ(error_of([&] { render(runaway); }), "interrupted by SIGINT");
    EXPECT_LT(std::chrono::steady_clock::now() - sent.load(), 1s);
    // Joining first makes sure the sender has finished before the interrupt is cleared, so none is
    // left over for a later test.
    interrupting.join();
    support::clear_interrupt();
}

} // namespace
} // namespace templating
