/*
 * Answers the automation socket's queries for named instrument state as JSON text. A name holding
 * '[' goes to waveJson, which reads "Wave[i]" or "Wave[first:last]" and prints one sample or a
 * JSON array. Any other name is looked up case-insensitively in a table of getters built by
 * KORVAN_STATE. Each getter passes one Instrument field through the json overload that matches the
 * field's type. instrumentStateNames lists the same table's keys in the table's order.
 */
#include "core/state_query.h"

#include <charconv>
#include <functional>

#include "automation/json.h"
#include "services/text_encoding.h"

namespace korvan::app {

namespace {

// Gives the shortest text that reads back as the same double; "null" comes only when to_chars
// reports an error, which a 32-character buffer leaves only for texts longer than that.
std::string json(double v) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : "null";
}
std::string json(std::int32_t v) {
    return std::to_string(v);
}
std::string json(std::int16_t v) {
    return std::to_string(v);
}
// std::to_string receives the value promoted to int, so 0..255 print as digits, not as a
// character.
std::string json(std::uint8_t v) {
    return std::to_string(v);
}
// The float is widened first, so the text is the double's shortest form: 0.1f prints as
// 0.10000000149011612.
std::string json(float v) {
    return json(static_cast<double>(v));
}
std::string json(bool v) {
    return v ? "true" : "false";
}

// Names and texts may hold bytes that are not UTF-8 (a file name from a
// foreign disk): the socket's own quoting replaces them, so a reply parses.
std::string json(const std::string& v) {
    return automation::json::quote(v);
}

using Getter = std::function<std::string(const Instrument&)>;

// #name turns the field name into both the query key and the member access, so key and field
// cannot drift apart. The json overload is chosen at compile time from the field's declared type.
#define KORVAN_STATE(name)                                      \
    {                                                           \
#name, [](const Instrument& s) { return json(s.name); } \
    }

const std::vector<std::pair<std::string, Getter>>& scalarGetters() {
    // A function-local static is built once, on the first call, and is then shared by every
    // lookup; the C++ standard makes that first initialisation thread-safe. Lookup walks the list
    // linearly, and instrumentStateNames reports the same order.
    static const std::vector<std::pair<std::string, Getter>> getters{
        KORVAN_STATE(Method),
        KORVAN_STATE(Velocity),
        KORVAN_STATE(LScope),
        KORVAN_STATE(RangeIndex),
        KORVAN_STATE(PulseCode),
        KORVAN_STATE(Gain),
        KORVAN_STATE(TrigDelay),
        KORVAN_STATE(SampleInterval),
        KORVAN_STATE(MemDepth),
        KORVAN_STATE(TrigPos),
        KORVAN_STATE(TrigSource),
        KORVAN_STATE(ZoomRate1),
        KORVAN_STATE(ZoomRate2),
        KORVAN_STATE(AcCh1),
        KORVAN_STATE(AcCh2),
        KORVAN_STATE(GndCh1),
        KORVAN_STATE(GndCh2),
        KORVAN_STATE(DevIndex),
        KORVAN_STATE(FileLoaded),
        KORVAN_STATE(TestDate),
        KORVAN_STATE(FaultDistance),
        KORVAN_STATE(WaveBShown),
        KORVAN_STATE(OutCableLen),
        KORVAN_STATE(OutCable5Coef),
        KORVAN_STATE(OutCable30Coef),
        KORVAN_STATE(OutCable50Coef),
        KORVAN_STATE(OutCableCoef),
        KORVAN_STATE(MouseCursorMode),
        KORVAN_STATE(HelpFile),
        KORVAN_STATE(WorkSelect),
        KORVAN_STATE(MenuTime),
        KORVAN_STATE(WaitingTrig),
        KORVAN_STATE(NewData),
        KORVAN_STATE(ArcOnset),
        KORVAN_STATE(GridShown),
        KORVAN_STATE(sWidth),
        KORVAN_STATE(Xmove),
        KORVAN_STATE(T1),
        KORVAN_STATE(T2),
        KORVAN_STATE(DeltT),
        KORVAN_STATE(baseformstatus),
        KORVAN_STATE(oldLScope),
        KORVAN_STATE(oldSamRate),
        KORVAN_STATE(oldfault),
        KORVAN_STATE(oldsWidth),
        KORVAN_STATE(oldV),
        KORVAN_STATE(oldtestdate),
        KORVAN_STATE(TraceBaseline),
        KORVAN_STATE(WaveBOffset),
        KORVAN_STATE(OverlayOn),
        KORVAN_STATE(OverlayShift),
        KORVAN_STATE(MoveStep),
        KORVAN_STATE(Line1Old),
        KORVAN_STATE(Line2Old),
        KORVAN_STATE(StartCursorOn),
        KORVAN_STATE(EndCursorOn),
        KORVAN_STATE(CursorsShown),
        KORVAN_STATE(CursorMinX),
        KORVAN_STATE(MarkerLevel),
        KORVAN_STATE(MarkerGrab),
        KORVAN_STATE(MethodStep),
        KORVAN_STATE(WaveBStep),
        KORVAN_STATE(VertMode),
        KORVAN_STATE(StartCursorStep),
        KORVAN_STATE(EndCursorStep),
        KORVAN_STATE(TrigModePresses),
        KORVAN_STATE(DiffReady),
        KORVAN_STATE(LowVoltCount),
        KORVAN_STATE(ConfirmCancelled),
        KORVAN_STATE(ExportMode),
        KORVAN_STATE(DeletePending),
        KORVAN_STATE(FileCount),
        KORVAN_STATE(datafilename),
        KORVAN_STATE(SaveFileName),
        KORVAN_STATE(SpareText),
        KORVAN_STATE(SpareFlag),
        KORVAN_STATE(SpareWord),
        KORVAN_STATE(FileColumns),
    };
    return getters;
}

#undef KORVAN_STATE

// Returns a pointer into s itself, so it lives as long as the Instrument does; any name other than
// the three gives nullptr.
const Instrument::Wave* waveNamed(const Instrument& s, std::string_view name) {
    if (services::equalsIgnoringAsciiCase(name, "WaveA")) return &s.WaveA;
    if (services::equalsIgnoringAsciiCase(name, "WaveB")) return &s.WaveB;
    if (services::equalsIgnoringAsciiCase(name, "WaveRaw")) return &s.WaveRaw;
    return nullptr;
}

// Digits only, no sign, no blanks.
std::optional<std::size_t> index(std::string_view text) {
    // from_chars into an unsigned type accepts neither a sign nor blanks, and a value too large
    // for size_t gives an error, so each of these returns nothing.
    std::size_t v = 0;
    if (text.empty()) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<std::string> waveJson(const Instrument& s, std::string_view name) {
    const auto open = name.find('[');
    // The caller only sends names holding '[', so back() always has an element here.
    if (open == std::string_view::npos || name.back() != ']') return std::nullopt;
    const Instrument::Wave* wave = waveNamed(s, name.substr(0, open));
    if (wave == nullptr) return std::nullopt;
    // Drops the brackets: for "WaveA[0:16]", open is 5 and the size is 11, so inside is substr(6,
    // 4) = "0:16". "WaveA[]" leaves an empty inside, which index refuses.
    const std::string_view inside = name.substr(open + 1, name.size() - open - 2);
    const auto colon = inside.find(':');
    if (colon == std::string_view::npos) {
        const auto i = index(inside);
        if (!i || *i >= wave->size()) return std::nullopt;
        return json((*wave)[*i]);
    }
    const auto first = index(inside.substr(0, colon));
    const auto last = index(inside.substr(colon + 1));
    // The range is half-open, so last may equal the wave's size. first == last is allowed and
    // yields "[]".
    if (!first || !last || *first > *last || *last > wave->size()) return std::nullopt;
    std::string out = "[";
    for (std::size_t i = *first; i < *last; ++i) {
        if (i != *first) out += ',';
        out += std::to_string((*wave)[i]);
    }
    return out + "]";
}

}  // namespace

std::optional<std::string> instrumentStateJson(const Instrument& state, const std::string& name) {
    // Any '[' routes to wave parsing, since no scalar key holds one; a bad wave query never falls
    // back to a scalar.
    if (name.find('[') != std::string::npos) return waveJson(state, name);
    for (const auto& [key, getter] : scalarGetters())
        if (services::equalsIgnoringAsciiCase(key, name)) return getter(state);
    return std::nullopt;
}

std::vector<std::string> instrumentStateNames() {
    std::vector<std::string> names;
    for (const auto& entry : scalarGetters()) names.push_back(entry.first);
    return names;
}

}  // namespace korvan::app
