#include "document/yaml.h"

#include "support/pattern.h"

#include <yaml.h>

namespace document {
namespace {

using Kind = Value::Kind;

/// Whether a reader of YAML 1.2 or of YAML 1.1 would take the bare text for something else than a string.
bool needs_quotes(const std::string& text) {
    static const support::Pattern older_forms(R"((?i)y|n|yes|no|on|off|[-+]?[\d_:]+)");
    return resolve_plain_scalar(text).kind != Kind::String || older_forms.matches_whole(text);
}

class YamlWriter {
public:
    YamlWriter() {
        if (yaml_emitter_initialize(&emitter_) == 0) {
            throw std::bad_alloc();
        }
        yaml_emitter_set_output(&emitter_, append, &text_);
        yaml_emitter_set_unicode(&emitter_, 1);
        yaml_emitter_set_width(&emitter_, -1);
    }

    YamlWriter(const YamlWriter&) = delete;
    YamlWriter& operator=(const YamlWriter&) = delete;
    ~YamlWriter() { yaml_emitter_delete(&emitter_); }

    std::string write_document(const Value& value) {
        emit(yaml_stream_start_event_initialize, YAML_UTF8_ENCODING);
        emit(yaml_document_start_event_initialize, nullptr, nullptr, nullptr, implicit);
        write(value);
        emit(yaml_document_end_event_initialize, implicit);
        emit(yaml_stream_end_event_initialize);
        return text_;
    }

private:
    /// Leaves out a marker or a tag.
    static constexpr int implicit = 1;

    static int append(void* text, unsigned char* bytes, std::size_t size) noexcept {
        static_cast<std::string*>(text)->append(support::as_chars({bytes, size}));
        return 1;
    }

    void emit(auto initialize, auto... arguments) {
        yaml_event_t event;
        if (initialize(&event, arguments...) == 0 || yaml_emitter_emit(&emitter_, &event) == 0) {
            support::fail("{}", emitter_.problem != nullptr ? emitter_.problem : "a string is not valid UTF-8");
        }
    }

    void write(const Value& value) {
        if (value.kind == Kind::Array) {
            emit(yaml_sequence_start_event_initialize, nullptr, nullptr, implicit, YAML_BLOCK_SEQUENCE_STYLE);
            for (const Value& item : value.items) {
                write(item);
            }
            emit(yaml_sequence_end_event_initialize);
        } else if (value.kind == Kind::Object) {
            emit(yaml_mapping_start_event_initialize, nullptr, nullptr, implicit, YAML_BLOCK_MAPPING_STYLE);
            for (const Member& member : value.members) {
                write(member.key);
                write(member.value);
            }
            emit(yaml_mapping_end_event_initialize);
        } else {
            const bool quoted = value.kind == Kind::String && needs_quotes(value.text);
            emit(yaml_scalar_event_initialize, nullptr, nullptr, support::as_bytes(value.text).data(),
                 static_cast<int>(value.text.size()), implicit, implicit,
                 quoted ? YAML_SINGLE_QUOTED_SCALAR_STYLE : YAML_ANY_SCALAR_STYLE);
        }
    }

    yaml_emitter_t emitter_{};
    std::string text_;
};

} // namespace

std::string write_yaml(const Value& value) {
    return YamlWriter().write_document(value);
}

} // namespace document
