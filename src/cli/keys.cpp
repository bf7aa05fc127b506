#include "cli/keys.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <string>

namespace mirkelvm {
namespace {

enum class Edit { None, Left, Right, WordLeft, WordRight, Home, End, Delete };

/// A sequence that grows longer than this is no key that edits.
constexpr std::size_t longest_parameters = 8;

/// The numbers of "n;m", where a missing one is 1.
std::pair<unsigned, unsigned> numbers_of(const std::wstring& parameters) {
    std::array<unsigned, 2> numbers{};
    std::size_t index = 0;
    for (const wchar_t c : parameters) {
        if (c == L';') {
            ++index;
        } else if (index < numbers.size() && c >= L'0' && c <= L'9') {
            numbers[index] = numbers[index] * 10 + static_cast<unsigned>(c - L'0');
        }
    }
    return {std::max(numbers[0], 1U), std::max(numbers[1], 1U)};
}

/// What a key does, from what its sequence holds after `ESC [` or `ESC O`. The second number is 1 plus the
/// modifiers: 1 for Shift, 2 for Alt, 4 for Ctrl and 8 for Meta.
Edit edit_of(const std::wstring& parameters, wchar_t final) {
    const auto [key, modifiers] = numbers_of(parameters);
    const bool by_word = ((modifiers - 1) & 0b1110) != 0;
    switch (final) {
    case L'C':
        return by_word ? Edit::WordRight : Edit::Right;
    case L'D':
        return by_word ? Edit::WordLeft : Edit::Left;
    case L'H':
        return Edit::Home;
    case L'F':
        return Edit::End;
    case L'~': // the first number names the key
        switch (key) {
        case 1:
        case 7:
            return Edit::Home;
        case 4:
        case 8:
            return Edit::End;
        case 3:
            return Edit::Delete;
        default:
            return Edit::None;
        }
    default:
        return Edit::None; // Up and Down too: the shell keeps no history
    }
}

/// Where the cursor goes to pass the blanks and then the word before or after it.
std::ptrdiff_t word_step(const LineInfoW& line, int direction) {
    const wchar_t* cursor = line.cursor;
    const auto next = [&] { return direction < 0 ? cursor[-1] : *cursor; };
    const auto can_move = [&] { return direction < 0 ? cursor > line.buffer : cursor < line.lastchar; };
    while (can_move() && std::iswspace(next())) {
        cursor += direction;
    }
    while (can_move() && !std::iswspace(next())) {
        cursor += direction;
    }
    return cursor - line.cursor;
}

unsigned char apply(EditLine* editor, Edit edit) {
    const LineInfoW& line = *el_wline(editor);
    switch (edit) {
    case Edit::None:
        return CC_NORM;
    case Edit::Left:
        el_cursor(editor, -1);
        return CC_CURSOR;
    case Edit::Right:
        el_cursor(editor, 1);
        return CC_CURSOR;
    case Edit::WordLeft:
        el_cursor(editor, static_cast<int>(word_step(line, -1)));
        return CC_CURSOR;
    case Edit::WordRight:
        el_cursor(editor, static_cast<int>(word_step(line, 1)));
        return CC_CURSOR;
    case Edit::Home:
        el_cursor(editor, static_cast<int>(line.buffer - line.cursor));
        return CC_CURSOR;
    case Edit::End:
        el_cursor(editor, static_cast<int>(line.lastchar - line.cursor));
        return CC_CURSOR;
    case Edit::Delete:
        if (line.cursor == line.lastchar) {
            return CC_NORM;
        }
        el_cursor(editor, 1);
        el_deletestr(editor, 1);
        return CC_REFRESH;
    }
    return CC_NORM;
}

/// Reads the rest of a sequence that `ESC [` or `ESC O` began: parameter and intermediate bytes, then a final one.
unsigned char finish_sequence(EditLine* editor, int /*introducer*/) {
    std::wstring parameters;
    wchar_t c = 0;
    for (bool first = true;; first = false) {
        if (el_wgetc(editor, &c) != 1) {
            return CC_EOF;
        }
        if (first && c == L'[') { // the Linux console's F1 to F5
            return el_wgetc(editor, &c) == 1 ? CC_NORM : CC_EOF;
        }
        if (c < 0x20 || c > 0x3f) {
            break;
        }
        if (parameters.size() <= longest_parameters) {
            parameters += c;
        }
    }
    if (c < 0x40 || c > 0x7e) {
        // Not a key's sequence: what broke it off is typed as it would have been.
        const wchar_t typed[] = {c, L'\0'};
        el_wpush(editor, typed);
        return CC_NORM;
    }
    return apply(editor, parameters.size() > longest_parameters ? Edit::None : edit_of(parameters, c));
}

} // namespace

void bind_keys(EditLine* editor) {
    el_set(editor, EL_BIND, "^I", "ed-insert", nullptr);
    // The wide form keeps the names where they are; the narrow one copies them and never frees the copies.
    el_wset(editor, EL_ADDFN, L"mirkelvm-sequence", L"Edit by a key that sends an escape sequence", finish_sequence);
    // These replace the editor's own bindings of longer sequences that begin so, such as the arrows.
    el_set(editor, EL_BIND, "\\e[", "mirkelvm-sequence", nullptr);
    el_set(editor, EL_BIND, "\\eO", "mirkelvm-sequence", nullptr);
}

} // namespace mirkelvm
