/*
 * Parses YAML with libyaml and builds one Value tree. The read loop takes events one by one and
 * hands them to take, which drives the TreeBuilder and stores a copy of each anchored value. An
 * alias adds another copy of that value to the tree. Copies of both sorts draw on one allowance
 * that is never refilled, and a copy placed by an alias is also held to the nesting limit.
 */
#include "document/tree_builder.h"
#include "document/yaml.h"
#include "support/owned.h"

#include <yaml.h>

#include <algorithm>
#include <map>

namespace document {
namespace {

/// The memory that copies for anchors and aliases may take: ample for sharing, far too little for a bomb.
std::size_t copy_allowance(std::size_t text_size) {
    // That is 8 MiB plus 32 bytes for each byte of input: a text of 1000 bytes may use 8,420,608.
    return (std::size_t{8} << 20) + 32 * text_size;
}

Position position_of(const yaml_mark_t& mark) {
    // libyaml counts lines and columns from 0, Position from 1.
    return {static_cast<std::uint32_t>(mark.line + 1), static_cast<std::uint32_t>(mark.column + 1)};
}

std::string_view text_of(const yaml_char_t* text) {
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

Value scalar_of(const yaml_event_t& event) {
    const auto& scalar = event.data.scalar;
    const std::string_view text = support::as_chars({scalar.value, scalar.length});
    // Quoted and block scalars are strings whatever they look like, and so is a plain one tagged
    // as a string or with a lone exclamation mark. Other tags are ignored.
    const bool is_string =
        scalar.style != YAML_PLAIN_SCALAR_STYLE || text_of(scalar.tag) == YAML_STR_TAG || text_of(scalar.tag) == "!";
    Value value = is_string ? Value::of_string(text) : resolve_plain_scalar(text);
    value.position = position_of(event.start_mark);
    return value;
}

class YamlReader {
public:
    explicit YamlReader(std::string_view text) : text_(text), allowance_(copy_allowance(text.size())) {
        if (yaml_parser_initialize(&parser_) == 0) {
            throw std::bad_alloc();
        }
        // The parser keeps a pointer to the text and makes no copy, so the text must outlive the
        // reader. An empty view may hold a null pointer, hence the literal.
        yaml_parser_set_input_string(&parser_, support::as_bytes(text.empty() ? "" : text).data(), text.size());
    }

    // The parser owns buffers that a copied reader would free a second time.
    YamlReader(const YamlReader&) = delete;
    YamlReader& operator=(const YamlReader&) = delete;
    ~YamlReader() { yaml_parser_delete(&parser_); }

    Value read() {
        while (true) {
            yaml_event_t event;
            if (yaml_parser_parse(&parser_, &event) == 0) {
                throw syntax_error();
            }
            // Frees the event at the end of each round, also when take throws.
            const support::Owned<yaml_event_t, yaml_event_delete> owned(&event);
            if (event.type != YAML_STREAM_END_EVENT) {
                take(event);
            } else if (std::optional<Value>& root = tree_.root()) {
                return std::move(*root);
            } else {
                throw ReadError("the text holds no document", position_of(event.start_mark));
            }
        }
    }

private:
    void take(const yaml_event_t& event) {
        const Position position = position_of(event.start_mark);
        switch (event.type) {
        case YAML_DOCUMENT_START_EVENT:
            // A second document would otherwise replace the first root without notice.
            if (tree_.root()) {
                throw ReadError("the text holds more than one document", position);
            }
            break;
        case YAML_SCALAR_EVENT:
            remember(std::string(text_of(event.data.scalar.anchor)), tree_.add(scalar_of(event)));
            break;
        case YAML_SEQUENCE_START_EVENT:
            tree_.open(Value::Kind::Array, position);
            open_anchors_.emplace_back(text_of(event.data.sequence_start.anchor));
            break;
        case YAML_MAPPING_START_EVENT:
            tree_.open(Value::Kind::Object, position);
            open_anchors_.emplace_back(text_of(event.data.mapping_start.anchor));
            break;
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
            // An anchor becomes known only when its container closes, so an alias cannot reach the
            // container it stands in. The stack of anchors grows and shrinks with the builder's
            // levels.
            remember(open_anchors_.back(), tree_.close());
            open_anchors_.pop_back();
            break;
        case YAML_ALIAS_EVENT:
            expand(std::string(text_of(event.data.alias.anchor)), position);
            break;
        default:
            break;
        }
    }

    void remember(const std::string& anchor, const Value& value) {
        if (!anchor.empty()) {
            charge_for_copy(value, 0, value.position);
            // An anchor may be defined again; later aliases then get the newer value.
            anchors_.insert_or_assign(anchor, value);
        }
    }

    void expand(const std::string& alias, Position position) {
        const auto anchor = anchors_.find(alias);
        if (anchor == anchors_.end()) {
            throw ReadError(fmt::format("unknown anchor `{}`", alias), position);
        }
        // The charge comes before the copy, so a refused one is never made. The number of open
        // containers is the starting depth, because add does not check the nesting inside what it
        // is given.
        charge_for_copy(anchor->second, open_anchors_.size(), position);
        // The copy keeps the positions of the anchored original, so later faults in it point there
        // and not at the alias.
        tree_.add(anchor->second);
    }

    // Aliases inside an anchored value are already expanded, so the full size is counted. A list
    // of nine aliases to a list of nine scalars holds 1 + 9 * 10 = 91 values, and each of them is
    // charged.
    void charge_for_copy(const Value& value, std::size_t depth, Position position) {
        const std::size_t cost = sizeof value + value.text.size();
        // Comparing before subtracting keeps the unsigned allowance from wrapping round.
        if (cost > allowance_) {
            throw ReadError("repetition limit exceeded", position);
        }
        allowance_ -= cost;
        check_depth(depth, position);
        for (const Value& item : value.items) {
            charge_for_copy(item, depth + 1, position);
        }
        for (const Member& member : value.members) {
            charge_for_copy(member.key, depth + 1, position);
            charge_for_copy(member.value, depth + 1, position);
        }
    }

    ReadError syntax_error() const {
        std::string message = parser_.problem != nullptr ? parser_.problem : "out of memory";
        if (parser_.context != nullptr) {
            message = fmt::format("{} {}", message, parser_.context);
        }
        if (parser_.error != YAML_READER_ERROR) {
            return {message, position_of(parser_.problem_mark)};
        }
        // A fault of the encoding comes with an offset only.
        Position position;
        std::ranges::for_each(text_.substr(0, parser_.problem_offset), [&](char c) { position.pass(c); });
        return {message, position};
    }

    std::string_view text_;
    std::size_t allowance_;
    yaml_parser_t parser_{};
    TreeBuilder tree_;
    /// One for each open sequence or mapping; empty if it has none.
    std::vector<std::string> open_anchors_;
    std::map<std::string, Value> anchors_;
};

} // namespace

Value parse_yaml(std::string_view text) {
    return YamlReader(text).read();
}

} // namespace document
