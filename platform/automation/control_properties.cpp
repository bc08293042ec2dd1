/*
 * Maps the property names a `get` request can read to functions that render a control's current
 * value as JSON text. One static table pairs each lowercase name with a reader. A reader returns
 * nullopt when the control's kind lacks that property, which readProperty reports as
 * NotApplicable, while a name missing from the table becomes UnknownProperty. Readers for
 * kind-specific properties check ControlKind before casting down to the concrete class.
 */
#include "automation/control_properties.h"

#include <algorithm>
#include <array>
#include <functional>

#include "automation/json.h"
#include "form/file_list.h"
#include "form/line_object.h"
#include "form/surface.h"
#include "form/timer.h"
#include "services/text_encoding.h"

namespace korvan::automation {

namespace {

using form::Control;
using form::ControlKind;
using Reader = std::function<std::optional<std::string>(const Control&)>;

// Casts only after the kind check, so a null result means the control is not a line object.
const form::LineObject* asLine(const Control& c) {
    return c.kind() == ControlKind::Line ? static_cast<const form::LineObject*>(&c) : nullptr;
}
const form::FileList* asFileList(const Control& c) {
    return c.kind() == ControlKind::FileList ? static_cast<const form::FileList*>(&c) : nullptr;
}

// A reader that applies only to line objects, for the end points.
Reader lineValue(double (form::LineObject::*get)() const) {
    // The member-function pointer is captured by value, so this one helper builds the readers for
    // x1, y1, x2 and y2; the doubles go through json::number(double), which prints whole values
    // without a fraction.
    return [get](const Control& c) -> std::optional<std::string> {
        const auto* line = asLine(c);
        if (line == nullptr) return std::nullopt;
        return json::number((line->*get)());
    };
}

// `name` is compared with a key that is already lowercased, so an entry spelt with capitals could
// never match.
struct Property {
    std::string_view name;
    Reader read;
};

const std::array<Property, 21>& properties() {
    // Built once, on the first call, as a function-local static; the array length must equal the
    // number of entries listed, 21 here. Readers for properties every control has return a plain
    // string, which converts to an engaged optional.
    static const std::array<Property, 21> table{{
        {"caption", [](const Control& c) { return json::quote(c.caption()); }},
        {"text", [](const Control& c) { return json::quote(c.text()); }},
        {"tooltip", [](const Control& c) { return json::quote(c.toolTip()); }},
        {"tag", [](const Control& c) { return json::quote(c.tag()); }},
        {"visible", [](const Control& c) { return json::flag(c.visible()); }},
        {"enabled", [](const Control& c) { return json::flag(c.enabled()); }},
        {"backcolor", [](const Control& c) { return json::quote(c.backColor().hex()); }},
        {"forecolor", [](const Control& c) { return json::quote(c.foreColor().hex()); }},
        {"left", [](const Control& c) { return json::number(static_cast<long long>(c.left())); }},
        {"top", [](const Control& c) { return json::number(static_cast<long long>(c.top())); }},
        {"width", [](const Control& c) { return json::number(static_cast<long long>(c.width())); }},
        {"height",
         [](const Control& c) { return json::number(static_cast<long long>(c.height())); }},
        {"x1", lineValue(&form::LineObject::x1)},
        {"y1", lineValue(&form::LineObject::y1)},
        {"x2", lineValue(&form::LineObject::x2)},
        {"y2", lineValue(&form::LineObject::y2)},
        {"listcount",
         [](const Control& c) -> std::optional<std::string> {
             const auto* list = asFileList(c);
             if (list == nullptr) return std::nullopt;
             return json::number(static_cast<long long>(list->listCount()));
         }},
        {"listindex",
         [](const Control& c) -> std::optional<std::string> {
             const auto* list = asFileList(c);
             if (list == nullptr) return std::nullopt;
             return json::number(static_cast<long long>(list->listIndex()));
         }},
        {"list",
         [](const Control& c) -> std::optional<std::string> {
             const auto* list = asFileList(c);
             if (list == nullptr) return std::nullopt;
             return json::stringArray(list->entries());
         }},
        {"drawn",
         [](const Control& c) -> std::optional<std::string> {
             // Reports how many segments the surface holds, not what they are.
             if (c.kind() != ControlKind::Surface) return std::nullopt;
             const auto& surface = static_cast<const form::Surface&>(c);
             return json::number(static_cast<long long>(surface.segments().size()));
         }},
        {"interval",
         [](const Control& c) -> std::optional<std::string> {
             if (c.kind() != ControlKind::Timer) return std::nullopt;
             return json::number(
                 static_cast<long long>(static_cast<const form::Timer&>(c).interval()));
         }},
    }};
    return table;
}

}  // namespace

PropertyValue readProperty(const Control& control, std::string_view property) {
    // For example "BackColor" becomes "backcolor" before the lookup; the search is linear and
    // stops at the first entry with that name.
    const std::string key = services::lowerAscii(property);
    for (const Property& p : properties()) {
        if (p.name != key) continue;
        // On both error paths the returned json stays empty.
        if (auto value = p.read(control)) return {std::move(*value)};
        return {{}, PropertyError::NotApplicable};
    }
    return {{}, PropertyError::UnknownProperty};
}

}  // namespace korvan::automation
